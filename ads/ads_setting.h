#pragma once
// The ads settings asset "Rizor/AdsSetting" and its static holder.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace Rizor {

// Fields in the asset's order, with the defaults of a newly made asset.
struct AdsInfoSetting {
    std::string bannerId;
    std::string interstitialId;
    std::string rewardId;
    std::string appOpenId;
    float interstitialAdsCd = 30.f;
    float forceAdsCd = 60.f;
    float freshmanInterAdsCd = 90.f;
    bool needAppOpenAdsProtection = false;
    float appOpenAdsProtectionCd = 5.f;
    int appOpenAdsStartLevel = 15;
    int interstitialAdsStartLevel = 5;
    int interstitialAdsSecondLevel = 15;
    int bannerAdsStartLevel = 6;
    bool preinstalled = false;
    bool preinstalledSp = false;
    bool adsStartModel = false;  // false: start gates count the level; true: minutes of play
    bool noRewardAd = false;
    bool topBanner = false;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
};

// Static holder of the asset. Main thread only.
class RizorAdsBase {
public:
    static constexpr std::string_view kResourcePath = "Rizor/AdsSetting";

    // The loaded asset, loading it on first use; null when it could not be loaded
    // ("Error Rizor Setting" + the reason is logged, and the next use tries again).
    static const AdsInfoSetting* Setting();
    static void SetSetting(std::optional<AdsInfoSetting> setting);
    // Loads kResourcePath into the holder.
    static void Init();

private:
    static std::optional<AdsInfoSetting>& Slot();
};

}  // namespace Rizor
