#pragma once
// OPPO tracking and the advertising-id lookup.
//
// Reports level progress and ad revenue to OPPO's "com.oplus.track.TrackUtils" through the
// Java bridge, each with the package name and the advertising id. The id is looked up once
// per process by a timed routine (one frame, then up to three attempts two seconds of game
// time apart); reports made before the routine has ended are dropped with
// "OPPO Analytics not initialized".
//
// Privacy (mended): the advertising id is never written to the log (log lines show it
// masked), and reports carry the all-zero fallback id instead of the real one while the
// player limits ad tracking or has not given consent (key-value "Consent" is not 1).
//
// Threads: the ad-bridge provider reports impressions on the Java thread that delivers them,
// so the reports may run on any thread: the state they read is written under a lock (and
// the initialised flag is atomic). The routine and the setters run on the main thread.
//
// A component on a persistent object "OppoGameAnalyticsManager" that Instance() makes on first
// use (a scene may hold one too; a second copy destroys its own object). Its per-frame step
// advances the advertising-id routine. Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/object.h"
#include "engine/object/component.h"

class OppoGameAnalyticsManager final : public engine::Component {
public:
    enum class AdSDK : int { Max = 0, Admob = 1, OPPO = 2, Other = 3 };
    enum class AdFormat : int { Interstitial = 0, Rewarded = 1, Banner = 2, AppOpen = 3, Native = 4 };
    enum class Currency : int { USD = 0, USD_Cent = 1, Micro_USD = 2 };

    static constexpr std::string_view kFallbackGAID = "00000000-0000-0000-0000-000000000000";
    // A cached id equal to this counts as no id (a build setting; any GUID text).
    static constexpr std::string_view kPlaceholderGAID = "a1b2c3d4-0000-4000-8000-0000000000ff";
    static constexpr std::string_view kLogPrefix = "[OPPO Analytics] ";
    static constexpr int kMaxAttempts = 3;
    static constexpr float kRetrySeconds = 2.f;

    // The single manager; the first use creates and starts it.
    static OppoGameAnalyticsManager& Instance();
    static bool Exists();
    // Destroys the manager's object now and forgets it (tests).
    static void ResetForTests();

    bool IsInitialized() const { return isInitialized.load(); }
    std::string GAID() const;
    std::string PackageName() const;
    bool IsLimitAdTracking() const;
    // The id a report carries now: the fallback while tracking is limited or without consent.
    std::string ReportedGAID() const;

    void TrackAdExposeRevenue(AdSDK adSdk, AdFormat adFormat, std::string_view adPlacement, int revenue,
                              Currency currency);
    void TrackGameLevelStart(std::string_view level);
    void TrackGameLevelStart(int level) { TrackGameLevelStart(std::to_string(level)); }
    void TrackGameLevelSuccessful(std::string_view level);
    void TrackGameLevelSuccessful(int level) { TrackGameLevelSuccessful(std::to_string(level)); }
    void TrackGameLevelFailed(std::string_view level);
    void TrackGameLevelFailed(int level) { TrackGameLevelFailed(std::to_string(level)); }
    void TrackAdmobAdRevenue(AdFormat adFormat, std::string_view adPlacement, int microUsdRevenue);
    void SetPackageName(std::string name);

    bool IsRoutineDone() const { return state_ == RoutineState::Done; }

    // One lookup (GetGAID): cached id, else the store's service, else the fallback.
    void GetGAID();
    bool TryGetRealGoogleAdID();

    // Texts sent for the enumerations.
    static std::string SdkText(AdSDK sdk);
    static std::string FormatText(AdFormat format);
    static std::string CurrencyText(Currency currency);
    // How an id appears in the log: the fallback and "" as they are, anything else masked.
    static std::string MaskId(std::string_view id);

    // Replaces the lookup the routine runs (tests script failures with it); null restores GetGAID.
    void SetLookupForTests(std::function<void()> lookup) { lookup_ = std::move(lookup); }

    std::atomic<bool> enableDebugLogs{true};

protected:
    // Registers this manager (or removes a second copy) and starts it.
    void Awake() override;
    // The advertising-id routine's per-frame step.
    void Update() override;

private:
    void StartManager();
    void RunAttempt();
    void Debug(std::string_view message) const;
    void Error(std::string_view message) const;
    void TrackLevel(std::string_view method, std::string_view what, std::string_view level);

    enum class RoutineState { NotStarted, WaitFrame, Attempt, Wait, Done };

    // Written on the main thread under lock_; read under it off the main thread.
    mutable std::mutex lock_;
    std::string packageName;
    std::atomic<bool> isInitialized{false};
    std::string cachedGAID;
    bool limitAdTracking = false;
    void SetCachedGAID(std::string id, bool limited);

    RoutineState state_ = RoutineState::NotStarted;
    int64_t startFrame_ = 0;
    int attempt_ = 0;
    float waitLeft_ = 0.f;
    std::function<void()> lookup_;
    static inline engine::Ref<OppoGameAnalyticsManager> _instance;
};
