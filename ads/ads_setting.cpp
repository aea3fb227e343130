/*
 * Converts the ad settings to and from JSON and keeps one shared copy of them. A read through
 * Setting() fills an empty slot by way of Init, which loads the resource, reads it into a fresh
 * object and stores that last. SetSetting writes the same slot directly, and a slot that already
 * holds a value is returned without loading.
 */
#include "ads/ads_setting.h"

#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace Rizor {

engine::Json AdsInfoSetting::ToJson() const {
    engine::Json j = engine::Json::object();
    engine::JsonWrite(j, "bannerId", bannerId);
    engine::JsonWrite(j, "interstitialId", interstitialId);
    engine::JsonWrite(j, "rewardId", rewardId);
    engine::JsonWrite(j, "appOpenId", appOpenId);
    engine::JsonWrite(j, "interstitialAdsCd", interstitialAdsCd);
    engine::JsonWrite(j, "forceAdsCd", forceAdsCd);
    engine::JsonWrite(j, "freshmanInterAdsCd", freshmanInterAdsCd);
    engine::JsonWrite(j, "needAppOpenAdsProtection", needAppOpenAdsProtection);
    engine::JsonWrite(j, "appOpenAdsProtectionCd", appOpenAdsProtectionCd);
    engine::JsonWrite(j, "appOpenAdsStartLevel", appOpenAdsStartLevel);
    engine::JsonWrite(j, "interstitialAdsStartLevel", interstitialAdsStartLevel);
    engine::JsonWrite(j, "interstitialAdsSecondLevel", interstitialAdsSecondLevel);
    engine::JsonWrite(j, "bannerAdsStartLevel", bannerAdsStartLevel);
    engine::JsonWrite(j, "preinstalled", preinstalled);
    engine::JsonWrite(j, "preinstalledSp", preinstalledSp);
    engine::JsonWrite(j, "adsStartModel", adsStartModel);
    engine::JsonWrite(j, "noRewardAd", noRewardAd);
    engine::JsonWrite(j, "topBanner", topBanner);
    return j;
}

// The keys must stay the same as in ToJson, or a setting written there would not read back here;
// Init reads the asset through these names too.
void AdsInfoSetting::FromJson(const engine::Json& j) {
    engine::JsonRead(j, "bannerId", bannerId);
    engine::JsonRead(j, "interstitialId", interstitialId);
    engine::JsonRead(j, "rewardId", rewardId);
    engine::JsonRead(j, "appOpenId", appOpenId);
    engine::JsonRead(j, "interstitialAdsCd", interstitialAdsCd);
    engine::JsonRead(j, "forceAdsCd", forceAdsCd);
    engine::JsonRead(j, "freshmanInterAdsCd", freshmanInterAdsCd);
    engine::JsonRead(j, "needAppOpenAdsProtection", needAppOpenAdsProtection);
    engine::JsonRead(j, "appOpenAdsProtectionCd", appOpenAdsProtectionCd);
    engine::JsonRead(j, "appOpenAdsStartLevel", appOpenAdsStartLevel);
    engine::JsonRead(j, "interstitialAdsStartLevel", interstitialAdsStartLevel);
    engine::JsonRead(j, "interstitialAdsSecondLevel", interstitialAdsSecondLevel);
    engine::JsonRead(j, "bannerAdsStartLevel", bannerAdsStartLevel);
    engine::JsonRead(j, "preinstalled", preinstalled);
    engine::JsonRead(j, "preinstalledSp", preinstalledSp);
    engine::JsonRead(j, "adsStartModel", adsStartModel);
    engine::JsonRead(j, "noRewardAd", noRewardAd);
    engine::JsonRead(j, "topBanner", topBanner);
}

// The static is built on the first call, so code running during static initialisation in another
// source file can already use it. An empty optional means nothing is loaded.
std::optional<AdsInfoSetting>& RizorAdsBase::Slot() {
    static std::optional<AdsInfoSetting> setting;
    return setting;
}

const AdsInfoSetting* RizorAdsBase::Setting() {
    if (!Slot()) Init();
    // The pointer leads into the slot itself, so a caller must not keep it past a SetSetting that
    // empties the holder.
    return Slot() ? &*Slot() : nullptr;
}

// Passing nullopt empties the holder, which makes the next Setting() load the resource again.
void RizorAdsBase::SetSetting(std::optional<AdsInfoSetting> setting) { Slot() = std::move(setting); }

void RizorAdsBase::Init() {
    std::optional<engine::Json> json = engine::Resources::LoadJson(kResourcePath);
    if (!json) {
        engine::Log::Error("Error Rizor Setting" + std::string("resource ") + std::string(kResourcePath) +
                           " could not be loaded");
        return;
    }
    if (!json->is_object()) {
        engine::Log::Error("Error Rizor Setting" + std::string("resource ") + std::string(kResourcePath) +
                           " is not a JSON object");
        return;
    }
    // Starting from a new object means a reload takes nothing over from the setting held before.
    // The slot is written last, so the early returns above leave it as it was.
    AdsInfoSetting setting;
    setting.FromJson(*json);
    Slot() = std::move(setting);
}

}  // namespace Rizor
