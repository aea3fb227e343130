#pragma once
// Stand-in for the ad-mediation SDK: rewarded, interstitial, app-open and banner ads.
//
// It answers the way a mediation SDK does, including failures: a load finishes after a
// short real-time delay (filled, no fill or an error); a shown full-screen ad opens the SDK's
// own screen (platform/ad_screen.h) with a countdown on unscaled time, a close button and a
// "learn more" button; the banner is a strip at the top or bottom; every paid impression
// carries a revenue; the reward of a rewarded ad whose countdown ran out is reported from a
// worker thread of its own as the player closes it, before the ad is reported hidden.
//
// Behaviour per format is chosen by SetBehaviour (the program's option and the console
// command "ads_mode" use it): fill, no fill, load error, display failure, slow load, closed
// before the reward (the ad closes half-way and a late reward follows the close) and reward
// reported twice.
//
// Threads. Calls from the game are main-thread calls. Events reach the listeners on the main
// thread, from Update (run once per frame by the SDK's own persistent driver object), except
// OnRewardReceived, which arrives on the SDK's worker thread. PostToMain may be called from
// any thread; the posted work runs at the frame loop's main-thread drain
// (engine/task/main_thread_queue.h) while the driver object is live.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class MediationFormat : int { AppOpen = 0, Interstitial = 1, Rewarded = 2, Banner = 3 };
inline constexpr int kMediationFormatCount = 4;

enum class SdkBehaviour : int {
    Fill = 0,
    NoFill,
    LoadError,
    DisplayFailure,
    SlowLoad,
    CloseBeforeReward,
    RewardTwice,
};

// "app_open", "interstitial", "rewarded", "banner".
std::string_view FormatName(MediationFormat format);
std::optional<MediationFormat> ParseFormat(std::string_view text);
// "fill", "no_fill", "load_error", "display_failure", "slow_load", "close_before_reward",
// "reward_twice".
std::string_view BehaviourName(SdkBehaviour behaviour);
std::optional<SdkBehaviour> ParseBehaviour(std::string_view text);

// What the SDK reports about one ad.
struct MediationAdInfo {
    std::string adUnitId;
    std::string adFormat;     // the SDK's format text: "APPOPEN", "INTER", "REWARDED", "BANNER"
    std::string networkName;  // the network that filled it
    double revenue = 0.0;     // US dollars, for revenue-paid events
};

struct MediationError {
    int code = 0;
    std::string codeName;  // "NO_FILL", "NETWORK_ERROR", "AD_DISPLAY_FAILED", "NO_AD_LOADED"
    std::string message;
};

// Receives the SDK's events; every method does nothing by default.
class MediationListener {
public:
    virtual ~MediationListener() = default;
    virtual void OnSdkInitialized() {}
    virtual void OnAdLoaded(MediationFormat format, const MediationAdInfo& info) {}
    virtual void OnAdLoadFailed(MediationFormat format, const std::string& adUnitId, const MediationError& error) {}
    virtual void OnAdDisplayed(MediationFormat format, const MediationAdInfo& info) {}
    virtual void OnAdDisplayFailed(MediationFormat format, const MediationAdInfo& info, const MediationError& error) {}
    virtual void OnAdClicked(MediationFormat format, const MediationAdInfo& info) {}
    virtual void OnAdHidden(MediationFormat format, const MediationAdInfo& info) {}
    virtual void OnAdRevenuePaid(MediationFormat format, const MediationAdInfo& info) {}
    // On the SDK's worker thread.
    virtual void OnRewardReceived(const MediationAdInfo& info) {}
    virtual void OnBannerExpanded(const MediationAdInfo& info) {}
    virtual void OnBannerCollapsed(const MediationAdInfo& info) {}
};

enum class BannerPosition { TopCenter, BottomCenter };

class MediationSdk {
public:
    // Real-time lengths (seconds) and the revenue of each paid impression.
    struct Timings {
        double initSeconds = 0.3;
        double loadSeconds = 0.6;
        double slowLoadSeconds = 8.0;
        double rewardedSeconds = 5.0;
        double interstitialSeconds = 3.0;
        double appOpenSeconds = 3.0;
        double bannerRefreshSeconds = 30.0;
        double revenue[kMediationFormatCount] = {0.002, 0.004, 0.012, 0.0005};
    };

    // Listeners are held weakly: one that is gone is skipped and dropped.
    static void AddListener(const std::shared_ptr<MediationListener>& listener);

    static void SetHasUserConsent(bool consent);
    static std::optional<bool> HasUserConsent();
    static void SetIsAgeRestrictedUser(bool restricted);
    static std::optional<bool> IsAgeRestrictedUser();
    static void SetSdkKey(std::string key);
    static bool IsInitialized();
    // Starts the SDK; OnSdkInitialized follows after initSeconds. A second call does nothing.
    static void InitializeSdk();

    static void LoadAd(MediationFormat format, const std::string& adUnitId);
    static bool IsAdReady(MediationFormat format, const std::string& adUnitId);
    // Shows the loaded full-screen ad (display failure when none is loaded).
    static void ShowAd(MediationFormat format, const std::string& adUnitId);
    // True while a full-screen ad is on screen.
    static bool IsShowingAd();

    // The banner: created hidden, loads at once and refreshes itself.
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, bool transparent);
    static void SetBannerWidth(const std::string& adUnitId, float width);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static bool IsBannerShown();
    static float BannerWidth();
    static bool BannerTransparent();
    static std::optional<BannerPosition> BannerPlacement();

    static void SetBehaviour(MediationFormat format, SdkBehaviour behaviour);
    static SdkBehaviour Behaviour(MediationFormat format);
    // "rewarded=no_fill,interstitial=slow_load" or "all=fill"; false with a reason on error.
    static bool ApplyBehaviours(std::string_view list, std::string& error);
    static Timings& GetTimings();

    // Runs due events and the shown ad's countdown; once per frame, on the main thread.
    static void Update();
    // Makes sure the persistent driver object that calls Update each frame exists.
    static void EnsureDriver();
    // Any thread: work for the main thread, run by the frame's main-thread drain.
    static void PostToMain(std::function<void()> work);
    // Any thread: work for the main thread once `seconds` of real time have passed.
    static void PostToMainAfter(double seconds, std::function<void()> work);
    // Work for the SDK's worker thread (rewards); WaitWorkerIdle returns once all ran.
    static void RunOnWorker(std::function<void()> work);
    static void WaitWorkerIdle();

    // The console command "ads_mode <format|all> <behaviour>" (and "ads_mode" alone lists them).
    static void RegisterConsoleCommand();

    // Forgets every ad, listener, flag and pending event; behaviours back to fill (tests).
    static void Reset();
};

}  // namespace platform
