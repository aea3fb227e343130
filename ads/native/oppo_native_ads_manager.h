#pragma once
// The native banner's manager: loads an ad through the core, hands it to the banner view
// as a letter, shows the view, fires the impression trackers once the banner is really
// on screen, opens the click address and fires the click trackers, and reports through
// five events and letters.
//
// A show hands its ad to the view first and uses it up, even when the banner cannot show
// it; impressions are fired once per ad and only while the banner is visible; the click
// letter is sent once per banner object.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/native/oppo_native_ads_core.h"
#include "engine/base/listeners.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"

namespace OppoAds {

struct OppoAdsInfo {};
using OppoAdsInfoPtr = std::shared_ptr<const OppoAdsInfo>;

struct OppoAdsErrorInfo {
    std::string errorInof;
    OppoAdsErrorInfo() = default;
    OppoAdsErrorInfo(std::string text) : errorInof(std::move(text)) {}  // NOLINT
    OppoAdsErrorInfo(const char* text) : errorInof(text ? text : "") {}  // NOLINT
    operator const std::string&() const { return errorInof; }  // NOLINT
};

// A multicast event: handlers run in the order they were added.
template <class... Args>
using NativeAdsEvent = engine::Listeners<Args...>;

using AdsAction = std::function<void()>;

class OppoNativeAds;

class OppoNativeAdsManager {
public:
    static constexpr std::string_view kTemplate = "Profabs/NativeAds";
    static constexpr int kEventDelayMs = 2000;

    static OppoNativeAdsManager& Instance();

    engine::Task<bool> Init();
    engine::Task<> LoadNativeAds();
    engine::Task<> ProLoadNativeAds(std::shared_ptr<AdsData> data, int delay);
    engine::Task<bool> ShowNativeAds(std::shared_ptr<AdsData> data);
    void ShowNativeAds();
    void SendNativeBanner(const std::string& title, SpritePtr sprite, const std::string& url, JsonNodePtr adm);
    engine::GameObject* CreatNaticeAds(engine::GameObject* parent);
    void SetCustomNativeAds(engine::GameObject* nativeAds);
    // Reads the given answer text (the local test load) instead of asking the exchange.
    engine::Task<bool> TestLoadLoaclData(std::string answer);
    engine::Task<> TestLoadLoacldata2(std::string answer);

    int OnNativeAdsLoaded(std::function<void(std::string, OppoAdsInfoPtr)> handler);
    int OnNativeAdsLoadFailed(std::function<void(std::string, OppoAdsErrorInfo, OppoAdsInfoPtr)> handler);
    int OnNativeAdsDisplayed(std::function<void(std::string, OppoAdsInfoPtr)> handler);
    int OnNativeAdsDisplayFailed(std::function<void(std::string, OppoAdsErrorInfo, OppoAdsInfoPtr)> handler);
    int OnNativeAdsClicked(std::function<void(std::string, OppoAdsInfoPtr)> handler);
    void RemoveHandler(int id);

    engine::GameObject* NativeAdsObject() const { return nativeAds.Get(); }
    bool IsLoaded() const { return isLoaded; }
    bool IsInitialised() const { return initialised_; }
    // Back to the state before Init, letters unregistered (tests). Loads, shows and delayed
    // events begun before the reset end without touching the new state.
    void Reset();

    // For code that follows the banner; the game itself listens to none of them.
    NativeAdsEvent<std::string, OppoAdsInfoPtr> onNativeAdsLoaded;
    NativeAdsEvent<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr> onNativeAdsLoadFailed;
    NativeAdsEvent<std::string, OppoAdsInfoPtr> onNativeAdsDisplayed;
    NativeAdsEvent<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr> onNativeAdsDisplayFailed;
    NativeAdsEvent<std::string, OppoAdsInfoPtr> onNativeAdsClicked;

private:
    engine::Task<bool> LoadNativeAds_();
    engine::Task<bool> ProLoadNativeAds_(std::shared_ptr<AdsData> data);
    bool BannerVisible() const;
    void DisplayFailed(const std::string& why);
    // Whether a task begun in that generation was overtaken by a reset.
    bool Stale(uint64_t generation) const { return generation != generation_; }

    engine::Ref<engine::GameObject> nativeAds;
    JsonNodePtr ss;
    bool isLoaded = false;
    int oldAdFlag = 0;
    bool initialised_ = false;
    engine::ObjectId clickLetterSentFor_{};
    AdCallback banner_;
    // Raised by each reset; the manager's tasks carry the one they began in.
    uint64_t generation_ = 0;
};

// Fires the trackers one after another with GET; the start of each answer goes to DovLog
// with the prefix (an address that is not short http(s) is skipped).
engine::Task<> FireTrackers(std::vector<std::string> trackers, std::string resultPrefix, std::string urlSeparator);
// The most trackers of one kind an ad fires.
inline constexpr size_t kMaxTrackers = 8;
// The address texts of a markup array (native.imptrackers, native.link.clicktrackers):
// the first kMaxTrackers usable ones; the rest are dropped with a log line.
std::vector<std::string> TrackerList(const JsonNodePtr& adm, bool clicks);

}  // namespace OppoAds
