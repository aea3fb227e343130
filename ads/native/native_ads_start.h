#pragma once
// The native-ads start-up component: the one place that starts the native-ads stack, and
// what opens the pump of its letters.
//
// Ten seconds after it starts it asks the tracking class for the device's region, reports
// it, and, when the region is admitted and a bid endpoint is set, wires the log, starts the
// manager (which starts the core), makes the banner and its refresh loop and the battle's
// icon ad. With no endpoint (the default) or another region the stack stays off. From its
// first frame on, the frame loop's main-thread drain delivers the letters (simple_mail.h).

#include <memory>
#include <string>
#include <vector>

#include "ads/native/oppo_native_ads_core.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"

namespace OppoAds {

// Test: the native-ads start-up component.
class Test final : public engine::Component {
public:
    static constexpr int kStartDelayMs = 10000;
    static constexpr int kBannerRefreshMs = 30000;

    engine::Ref<engine::GameObject> canvas;  // set in the scene; not read
    std::vector<std::string> regions = {"IN", "ID", "MY", "PH", "TW", "RU", "TH", "VN"};
    bool isshow = false;
    std::shared_ptr<AdsData> data = std::make_shared<AdsData>();
    bool isLoading = false;
    int oldStep = 0;
    // The click-tracking test address (NativeAdsSettings::ClickTestUrl), taken at start;
    // empty while its settings are not given.
    std::string url;
    // Whether the start makes the banner and the icon ad (tests of the start alone turn it off).
    bool createViews = true;

    void InitAdsPageM();
    void RefreashBannerLoop(std::shared_ptr<AdsData> adsData);
    engine::Task<> LoadAds();
    engine::Task<> Load();
    // One GET of url, its answer to the log (an entry point for a scene's test button).
    engine::Task<> GetHttps();
    void ShowAds() {}

    // The start sequence (run by Start; tests await it).
    engine::Task<bool> StartSequence();
    bool Started() const { return started_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<> InitAdsPage();
    bool started_ = false;
    std::vector<std::string> plainLetters_;
    std::vector<std::string> boolLetters_;
};

// Registers the banner template "Profabs/NativeAds" (its look "UI/NativeAds" with the view
// on its first child) unless it is registered already.
void RegisterNativeAdsTemplates();

// Puts the start-up component on a persistent object "NativeAds" (once).
Test& EnsureNativeAdsStart();

}  // namespace OppoAds
