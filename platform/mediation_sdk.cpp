/*
 * Plays the part of an ad mediation SDK inside the process: loads, shows, banners and rewards are
 * simulated by timers and reported to registered listeners. A request changes the single shared
 * State and queues timed work through After; a driver component's Update runs that work when it
 * falls due, and the work calls the listeners. Rewards take another path: a worker thread reports
 * them and hands follow-up work back through a main-thread lane. Only the listener list has a
 * lock, so calls that change the rest of the state belong on the main thread. A full-screen ad has
 * to be loaded before it is shown, and one load serves one show attempt.
 */
#include "platform/mediation_sdk.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/console/debug_console.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/main_thread_queue.h"
#include "platform/ad_screen.h"

namespace platform {

namespace {

// Indexed by the format's numeric value and searched by ParseFormat, so the order must follow the
// MediationFormat enum. Swapping two entries would make console input and behaviour lists act on
// the wrong format.
constexpr std::array<std::string_view, kMediationFormatCount> kFormatNames = {"app_open", "interstitial", "rewarded",
                                                                               "banner"};
// Format texts that listeners receive in the ad info, in the same enum order as the names above.
// Console and behaviour-list parsing does not accept them.
constexpr std::array<std::string_view, kMediationFormatCount> kFormatTexts = {"APPOPEN", "INTER", "REWARDED", "BANNER"};
// The position is the SdkBehaviour value in both directions: ParseBehaviour casts the index it
// finds back to the enum, so a new behaviour needs its name at the matching place.
constexpr std::array<std::string_view, 7> kBehaviourNames = {
    "fill", "no_fill", "load_error", "display_failure", "slow_load", "close_before_reward", "reward_twice"};
constexpr std::string_view kNetwork = "SimulatedNetwork";

size_t Index(MediationFormat format) { return static_cast<size_t>(format); }

// One thread that runs posted work in order, as the SDK's own thread does.
class Worker {
public:
    // Stopping does not drop work: Loop returns only once the queue is empty, so tasks already
    // posted still run before the join finishes. The lock is released before joining because Loop
    // needs it to get out of its wait.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            // The thread starts with the first task. Checking and starting under the lock means
            // two simultaneous first posts still create one thread; the new thread waits in Loop
            // until this lock is released.
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_all();
    }
    // Blocks until the queue is empty and no task is running. A task must not call this on its own
    // worker, since busy_ stays true until that task returns and the wait would not end.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Being awake with an empty queue means stop_ was set. With work still queued the loop
            // carries on, which is how shutdown drains the queue.
            if (queue_.empty()) return;
            std::function<void()> work = std::move(queue_.front());
            queue_.pop_front();
            // Set before the lock is released, so WaitIdle cannot take the emptied queue for
            // idleness while the last task is still running. Running unlocked lets a task post
            // more work.
            busy_ = true;
            lock.unlock();
            try {
                work();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("[SimulatedAds] worker task failed: ") + e.what());
            }
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
    bool busy_ = false;
    bool stop_ = false;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

// Load state of one format. There is a single slot per format, so loading a second unit replaces a
// ready ad of the first, and the ready flag counts only for the unit stored here.
struct FormatState {
    std::string unitId;
    bool loading = false;
    bool ready = false;
    SdkBehaviour behaviour = SdkBehaviour::Fill;
};

struct BannerState {
    bool created = false;
    std::string unitId;
    BannerPosition position = BannerPosition::BottomCenter;
    bool transparent = false;
    float width = 0.f;  // 0: the screen width
    // What the game asked for, kept apart from whether a load has succeeded. The strip is drawn
    // when both hold, whichever comes first: ShowBanner covers the loaded case and
    // FinishBannerLoad the waiting one.
    bool wanted = false;
    bool loaded = false;
};

// One delayed task. Tasks with equal due times run by order: two due at 5.0 with orders 7 and 8
// run 7 first. The generation marks which Reset period the task belongs to.
struct Timed {
    double due = 0.0;
    uint64_t order = 0;
    uint64_t generation = 0;
    std::function<void()> work;
};

struct State;
State& S();

struct State {
    std::mutex listenerLock;
    std::vector<std::weak_ptr<MediationListener>> listeners;
    // Work handed to the main thread runs in this lane of the frame's one drain.
    engine::MainThreadQueue::Lane posted = engine::MainThreadQueue::CreateLane("MediationSdk");

    // An empty optional means the game has not given an answer, which readers can tell apart from
    // an explicit false.
    std::optional<bool> consent;
    std::optional<bool> ageRestricted;
    std::string sdkKey;
    bool initStarted = false;
    bool initialized = false;
    std::array<FormatState, kMediationFormatCount> formats;
    BannerState banner;
    // The full-screen format on screen, or one whose simulated display failure is still to be
    // reported. Banners do not set it, so they do not block full-screen ads.
    std::optional<MediationFormat> showing;
    MediationSdk::Timings timings;
    std::vector<Timed> timed;
    uint64_t nextOrder = 0;
    uint64_t generation = 1;  // bumped by Reset so stale events die
    engine::Ref<engine::GameObject> driver;
    // The thread that first used the SDK (the main thread); the driver is made only there.
    std::thread::id mainThread = std::this_thread::get_id();

    // Posted work waits while the driver is gone, as the SDK's events do.
    State() {
        // The gate looks up S() when it is evaluated. Calling S() directly in this constructor
        // would re-enter the initialization of the same static object.
        engine::MainThreadQueue::SetGate(posted, [] { return S().driver.Live(); });
    }
};

State& S() {
    static State state;
    return state;
}

// Drops expired listeners and returns strong references to the others. These keep each listener
// alive during its callback, and since the lock ends here, a callback can call AddListener without
// deadlocking.
std::vector<std::shared_ptr<MediationListener>> LiveListeners() {
    State& s = S();
    std::lock_guard lock(s.listenerLock);
    std::vector<std::shared_ptr<MediationListener>> live;
    std::erase_if(s.listeners, [&](const std::weak_ptr<MediationListener>& w) {
        auto l = w.lock();
        if (!l) return true;
        live.push_back(std::move(l));
        return false;
    });
    return live;
}

// Calls fn for a snapshot of the listeners on the current thread, so a listener added during the
// round is first reached by the next Notify. Code running on the worker therefore calls listeners
// on the worker.
template <class F>
void Notify(F&& fn) {
    for (const auto& l : LiveListeners()) fn(*l);
}

// Queues work for a later Update, on unscaled time. It touches the task list and counters without
// a lock, so other threads have to go through PostToMainAfter.
void After(double seconds, std::function<void()> work) {
    State& s = S();
    s.timed.push_back({engine::Time::UnscaledTime() + seconds, s.nextOrder++, s.generation, std::move(work)});
}

MediationAdInfo Info(MediationFormat format, const std::string& unitId, double revenue = 0.0) {
    return {unitId, std::string(kFormatTexts[Index(format)]), std::string(kNetwork), revenue};
}

MediationError ErrorFor(SdkBehaviour behaviour) {
    if (behaviour == SdkBehaviour::NoFill) return {204, "NO_FILL", "No Fill"};
    return {-1009, "NETWORK_ERROR", "The network is not reachable (simulated)"};
}

void ShowBannerStrip() {
    BannerState& b = S().banner;
    AdScreen::ShowBanner(b.position == BannerPosition::TopCenter, "Test banner  " + b.unitId, b.transparent);
}

void LoadBanner();

// Ends one banner load and schedules the next after success and failure alike, so the cycle keeps
// going. A failure leaves loaded as it was, so a banner from an earlier load stays usable. The
// behaviour is read here, so changing it during the load changes the outcome.
void FinishBannerLoad(uint64_t generation) {
    State& s = S();
    if (generation != s.generation || !s.banner.created) return;
    BannerState& b = s.banner;
    const SdkBehaviour behaviour = s.formats[Index(MediationFormat::Banner)].behaviour;
    if (behaviour == SdkBehaviour::NoFill || behaviour == SdkBehaviour::LoadError) {
        const MediationError error = ErrorFor(behaviour);
        // Copied because a listener may call CreateBanner with another unit during the callback,
        // which would change b.unitId under the listeners still to be told.
        const std::string unit = b.unitId;
        Notify([&](MediationListener& l) { l.OnAdLoadFailed(MediationFormat::Banner, unit, error); });
    } else {
        b.loaded = true;
        if (b.wanted) ShowBannerStrip();
        const MediationAdInfo info = Info(MediationFormat::Banner, b.unitId, s.timings.revenue[Index(MediationFormat::Banner)]);
        Notify([&](MediationListener& l) { l.OnAdLoaded(MediationFormat::Banner, info); });
        Notify([&](MediationListener& l) { l.OnAdRevenuePaid(MediationFormat::Banner, info); });
    }
    // Banners refresh (and retry) by themselves.
    After(s.timings.bannerRefreshSeconds, [] { LoadBanner(); });
}

// Starts a load and is also the refresh step. The refresh task carries no generation of its own;
// after Reset, created is false and the cycle ends here until CreateBanner starts a new one.
void LoadBanner() {
    State& s = S();
    if (!s.banner.created) return;
    const uint64_t generation = s.generation;
    const bool slow = s.formats[Index(MediationFormat::Banner)].behaviour == SdkBehaviour::SlowLoad;
    After(slow ? s.timings.slowLoadSeconds : s.timings.loadSeconds, [generation] { FinishBannerLoad(generation); });
}

void DisplayFailed(MediationFormat format, const std::string& unitId, MediationError error) {
    const MediationAdInfo info = Info(format, unitId);
    // Cleared before the listeners hear of the failure, so one of them can show another ad from
    // inside the callback.
    S().showing.reset();
    Notify([&](MediationListener& l) { l.OnAdDisplayFailed(format, info, error); });
}

void ReportReward(const MediationAdInfo& info, int times) {
    MediationSdk::RunOnWorker([info, times] {
        for (int i = 0; i < times; ++i) Notify([&](MediationListener& l) { l.OnRewardReceived(info); });
    });
}

class MediationSdkDriver final : public engine::Component {
protected:
    void Update() override { MediationSdk::Update(); }
};

}  // namespace

std::string_view FormatName(MediationFormat format) { return kFormatNames[Index(format)]; }

// Matches the whole text and is case-sensitive: "rewarded" gives Rewarded, while "Rewarded" or an
// empty text gives nullopt.
std::optional<MediationFormat> ParseFormat(std::string_view text) {
    for (size_t i = 0; i < kFormatNames.size(); ++i)
        if (kFormatNames[i] == text) return static_cast<MediationFormat>(i);
    return std::nullopt;
}

std::string_view BehaviourName(SdkBehaviour behaviour) { return kBehaviourNames[static_cast<size_t>(behaviour)]; }

std::optional<SdkBehaviour> ParseBehaviour(std::string_view text) {
    for (size_t i = 0; i < kBehaviourNames.size(); ++i)
        if (kBehaviourNames[i] == text) return static_cast<SdkBehaviour>(i);
    return std::nullopt;
}

// Keeps only a weak reference, so the caller has to hold the listener for as long as it wants
// events. Adding the same listener twice makes it receive each event twice.
void MediationSdk::AddListener(const std::shared_ptr<MediationListener>& listener) {
    if (!listener) return;
    State& s = S();
    std::lock_guard lock(s.listenerLock);
    s.listeners.push_back(listener);
}

void MediationSdk::SetHasUserConsent(bool consent) { S().consent = consent; }
std::optional<bool> MediationSdk::HasUserConsent() { return S().consent; }
void MediationSdk::SetIsAgeRestrictedUser(bool restricted) { S().ageRestricted = restricted; }
std::optional<bool> MediationSdk::IsAgeRestrictedUser() { return S().ageRestricted; }
void MediationSdk::SetSdkKey(std::string key) { S().sdkKey = std::move(key); }
bool MediationSdk::IsInitialized() { return S().initialized; }

void MediationSdk::InitializeSdk() {
    State& s = S();
    // Later calls do nothing and bring no second callback, even while the first start is still
    // waiting for its delay.
    if (s.initStarted) return;
    s.initStarted = true;
    EnsureDriver();
    if (s.sdkKey.empty()) engine::Log::Warning("[SimulatedAds] starting without an SDK key");
    const uint64_t generation = s.generation;
    After(s.timings.initSeconds, [generation] {
        if (generation != S().generation) return;
        S().initialized = true;
        Notify([](MediationListener& l) { l.OnSdkInitialized(); });
    });
}

// Starts a simulated load for a full-screen format; banners load through CreateBanner. A load in
// progress blocks another for that format whichever unit is asked for, and a unit that is already
// ready is left alone. Neither case sends a callback.
void MediationSdk::LoadAd(MediationFormat format, const std::string& adUnitId) {
    State& s = S();
    if (format == MediationFormat::Banner) return;
    FormatState& f = s.formats[Index(format)];
    if (f.loading) return;
    if (f.ready && f.unitId == adUnitId) return;
    EnsureDriver();
    f.unitId = adUnitId;
    f.loading = true;
    f.ready = false;
    const uint64_t generation = s.generation;
    // The behaviour is read now for the delay and again on completion for the result. Switching
    // from slow_load to no_fill in between gives a slow load that fails.
    const double delay = f.behaviour == SdkBehaviour::SlowLoad ? s.timings.slowLoadSeconds : s.timings.loadSeconds;
    After(delay, [format, adUnitId, generation] {
        State& st = S();
        if (generation != st.generation) return;
        FormatState& fs = st.formats[Index(format)];
        // Cleared before the callbacks so a listener can retry with LoadAd from OnAdLoadFailed.
        fs.loading = false;
        if (fs.behaviour == SdkBehaviour::NoFill || fs.behaviour == SdkBehaviour::LoadError) {
            const MediationError error = ErrorFor(fs.behaviour);
            Notify([&](MediationListener& l) { l.OnAdLoadFailed(format, adUnitId, error); });
            return;
        }
        fs.ready = true;
        const MediationAdInfo info = Info(format, adUnitId);
        Notify([&](MediationListener& l) { l.OnAdLoaded(format, info); });
    });
}

// For full-screen formats the unit must match and no full-screen ad may be showing, so a loaded ad
// reads as not ready while another is open. For banners only the loaded flag counts and the unit
// is ignored.
bool MediationSdk::IsAdReady(MediationFormat format, const std::string& adUnitId) {
    if (format == MediationFormat::Banner) return S().banner.loaded;
    const FormatState& f = S().formats[Index(format)];
    return f.ready && f.unitId == adUnitId && !S().showing;
}

// Uses up the loaded ad and opens it on AdScreen. Failures are queued with zero delay, so
// OnAdDisplayFailed arrives from Update rather than inside this call.
void MediationSdk::ShowAd(MediationFormat format, const std::string& adUnitId) {
    State& s = S();
    if (format == MediationFormat::Banner) return;
    EnsureDriver();
    FormatState& f = s.formats[Index(format)];
    const uint64_t generation = s.generation;
    if (s.showing || !f.ready || f.unitId != adUnitId) {
        const MediationError error = s.showing ? MediationError{-23, "FULLSCREEN_AD_ALREADY_SHOWING", "Another ad is showing"}
                                               : MediationError{-24, "NO_AD_LOADED", "No ad is loaded for " + adUnitId};
        After(0.0, [format, adUnitId, error, generation] {
            if (generation == S().generation) Notify([&](MediationListener& l) {
                    l.OnAdDisplayFailed(format, Info(format, adUnitId), error);
                });
        });
        return;
    }
    // The load is spent before the outcome is known, so a display failure also needs a new LoadAd
    // before the next attempt.
    f.ready = false;
    if (f.behaviour == SdkBehaviour::DisplayFailure) {
        After(0.0, [format, adUnitId, generation] {
            if (generation == S().generation)
                DisplayFailed(format, adUnitId, {-4205, "AD_DISPLAY_FAILED", "The ad could not be shown (simulated)"});
        });
        // Holds the screen until the queued failure runs. A second ShowAd before then is told that
        // another ad is showing.
        s.showing = format;
        return;
    }
    s.showing = format;
    // Copied for the callbacks, so a mode change while the ad is open does not alter how this ad
    // ends.
    const SdkBehaviour behaviour = f.behaviour;
    const MediationAdInfo info = Info(format, adUnitId);
    AdScreen::FullScreen ad;
    ad.network = std::string(kNetwork);
    ad.closeEarly = true;
    // Set when the countdown ran out: a rewarded ad closed after that has earned its reward.
    auto completed = std::make_shared<bool>(false);
    if (format == MediationFormat::Rewarded) {
        ad.title = "Rewarded ad";
        ad.seconds = s.timings.rewardedSeconds;
        ad.doneText = "Reward earned - close the ad";
        ad.onCountdownDone = [completed] { *completed = true; };
    } else {
        ad.title = format == MediationFormat::AppOpen ? "App-open ad" : "Interstitial ad";
        ad.seconds = format == MediationFormat::AppOpen ? s.timings.appOpenSeconds : s.timings.interstitialSeconds;
    }
    // Three endings. A completed rewarded ad reports its reward on the worker and then posts
    // hidden, so listeners see the reward first. Closed early, or in another format, it is hidden
    // at once without a reward. With CloseBeforeReward it is hidden first and the reward follows,
    // whether or not the countdown finished.
    ad.onClose = [format, info, behaviour, completed, generation] {
        S().showing.reset();
        auto hidden = [format, info, generation] {
            if (generation == S().generation) Notify([&](MediationListener& l) { l.OnAdHidden(format, info); });
        };
        if (format == MediationFormat::Rewarded && *completed && behaviour != SdkBehaviour::CloseBeforeReward) {
            // The reward is reported on the SDK's thread as the ad closes, before it is hidden.
            const int times = behaviour == SdkBehaviour::RewardTwice ? 2 : 1;
            MediationSdk::RunOnWorker([info, times, hidden] {
                for (int i = 0; i < times; ++i) Notify([&](MediationListener& l) { l.OnRewardReceived(info); });
                // Posted from inside the worker task so that OnAdHidden reaches the main thread
                // only after the reward calls have returned.
                MediationSdk::PostToMain(hidden);
            });
            return;
        }
        hidden();
        // A misbehaving network reports the reward after the player left the ad.
        if (format == MediationFormat::Rewarded && behaviour == SdkBehaviour::CloseBeforeReward) ReportReward(info, 1);
    };
    ad.onLearnMore = [format, info] { Notify([&](MediationListener& l) { l.OnAdClicked(format, info); }); };
    // Read before the ad is moved into AdScreen, because the early close below still needs the
    // length.
    const double seconds = ad.seconds;
    AdScreen::Open(std::move(ad));
    if (format == MediationFormat::Rewarded && behaviour == SdkBehaviour::CloseBeforeReward) {
        // Closes halfway through the countdown: with rewardedSeconds at 10 the ad closes after 5,
        // before completed can be set.
        After(seconds / 2, [generation] {
            if (generation == S().generation) AdScreen::Close();
        });
    }
    // Only the revenue event carries the amount; the displayed, clicked and hidden events use
    // info, whose revenue is 0.
    MediationAdInfo paid = info;
    paid.revenue = s.timings.revenue[Index(format)];
    Notify([&](MediationListener& l) { l.OnAdDisplayed(format, info); });
    Notify([&](MediationListener& l) { l.OnAdRevenuePaid(format, paid); });
}

bool MediationSdk::IsShowingAd() { return S().showing.has_value(); }

// A repeated call changes the unit and position but starts no load, since the first call's refresh
// cycle is still running and a second would double the requests. A visible strip takes the new
// values when it is next drawn.
void MediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    State& s = S();
    EnsureDriver();
    const bool first = !s.banner.created;
    s.banner.created = true;
    s.banner.unitId = adUnitId;
    s.banner.position = position;
    if (first) LoadBanner();
}

void MediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, bool transparent) {
    S().banner.transparent = transparent;
}
void MediationSdk::SetBannerWidth(const std::string& adUnitId, float width) { S().banner.width = width; }

// Before the first load finishes this only records the wish, and FinishBannerLoad draws the strip
// later. A unit other than the created one is ignored.
void MediationSdk::ShowBanner(const std::string& adUnitId) {
    BannerState& b = S().banner;
    if (!b.created || b.unitId != adUnitId) return;
    b.wanted = true;
    if (b.loaded) ShowBannerStrip();
}

void MediationSdk::HideBanner(const std::string& adUnitId) {
    BannerState& b = S().banner;
    if (!b.created || b.unitId != adUnitId) return;
    // Clearing the wish keeps the next refresh from drawing the strip again; loading itself
    // continues while it is hidden.
    b.wanted = false;
    AdScreen::HideBanner();
}

bool MediationSdk::IsBannerShown() { return AdScreen::IsBannerShown() && S().banner.wanted; }
float MediationSdk::BannerWidth() { return S().banner.width; }
bool MediationSdk::BannerTransparent() { return S().banner.transparent; }
std::optional<BannerPosition> MediationSdk::BannerPlacement() {
    if (!S().banner.created) return std::nullopt;
    return S().banner.position;
}

void MediationSdk::SetBehaviour(MediationFormat format, SdkBehaviour behaviour) {
    S().formats[Index(format)].behaviour = behaviour;
}

SdkBehaviour MediationSdk::Behaviour(MediationFormat format) { return S().formats[Index(format)].behaviour; }

// Parses the whole list before applying it, so a bad entry returns false and leaves the behaviours
// unchanged. Entries apply from left to right: "all=fill,rewarded=no_fill" ends with rewarded on
// no_fill and the rest on fill. Empty entries are skipped, and an empty list succeeds.
bool MediationSdk::ApplyBehaviours(std::string_view list, std::string& error) {
    std::vector<std::pair<std::vector<MediationFormat>, SdkBehaviour>> parsed;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "expected format=behaviour, got \"" + std::string(item) + "\"";
            return false;
        }
        const std::string_view formatText = item.substr(0, eq);
        const auto behaviour = ParseBehaviour(item.substr(eq + 1));
        if (!behaviour) {
            error = "unknown ad behaviour \"" + std::string(item.substr(eq + 1)) + "\"";
            return false;
        }
        std::vector<MediationFormat> formats;
        if (formatText == "all") {
            for (int i = 0; i < kMediationFormatCount; ++i) formats.push_back(static_cast<MediationFormat>(i));
        } else if (auto format = ParseFormat(formatText)) {
            formats.push_back(*format);
        } else {
            error = "unknown ad format \"" + std::string(formatText) + "\"";
            return false;
        }
        parsed.emplace_back(std::move(formats), *behaviour);
    }
    for (const auto& [formats, behaviour] : parsed)
        for (MediationFormat f : formats) SetBehaviour(f, behaviour);
    return true;
}

MediationSdk::Timings& MediationSdk::GetTimings() { return S().timings; }

// One step of the simulation, called each frame by the driver. The ad screen goes first, so
// zero-delay work queued by its callbacks can still run in this step.
void MediationSdk::Update() {
    State& s = S();
    AdScreen::Update();

    const double now = engine::Time::UnscaledTime();
    // Due tasks are gathered before they run because a task may call After, which grows s.timed
    // and would upset a walk over it. Work added by a task waits for the next Update.
    std::vector<Timed> due;
    std::erase_if(s.timed, [&](Timed& t) {
        if (t.generation != s.generation) return true;
        if (t.due > now) return false;
        due.push_back(std::move(t));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // A task that calls Reset cannot remove the tasks already gathered here, which is why the
    // tasks also compare generations or check the state themselves.
    for (Timed& t : due) t.work();
}

// Creates the object whose Update drives the timers, unless it is alive, and keeps it across scene
// loads. Without it timed events stand still until a later call recreates it.
void MediationSdk::EnsureDriver() {
    State& s = S();
    if (s.driver.Live()) return;
    engine::GameObject& go = engine::GameObject::Create("MediationSdk");
    engine::DontDestroyOnLoad(go);
    go.AddComponent<MediationSdkDriver>();
    s.driver = &go;
}

void MediationSdk::PostToMain(std::function<void()> work) {
    if (!work) return;
    State& s = S();
    // Other threads must not create game objects, so their work waits in the gated lane until the
    // main thread has made a driver.
    if (std::this_thread::get_id() == s.mainThread) EnsureDriver();
    engine::MainThreadQueue::Post(std::move(work), s.posted);
}

// The delay starts when the main thread picks up the posted step, not at this call. This keeps
// After, which has no lock, on the main thread.
void MediationSdk::PostToMainAfter(double seconds, std::function<void()> work) {
    if (!work) return;
    PostToMain([seconds, work = std::move(work)]() mutable { After(seconds, std::move(work)); });
}

void MediationSdk::RunOnWorker(std::function<void()> work) { TheWorker().Post(std::move(work)); }
void MediationSdk::WaitWorkerIdle() { TheWorker().WaitIdle(); }

void MediationSdk::RegisterConsoleCommand() {
    engine::DebugConsole::Register(
        "ads_mode", "ads_mode <app_open|interstitial|rewarded|banner|all> <fill|no_fill|load_error|display_failure|"
                    "slow_load|close_before_reward|reward_twice>",
        [](const std::vector<std::string>& args) {
            // With fewer than two arguments the command lists the current behaviour of each format
            // instead of changing one.
            if (args.size() < 2) {
                for (int i = 0; i < kMediationFormatCount; ++i) {
                    const auto f = static_cast<MediationFormat>(i);
                    engine::DebugConsole::Print(std::string(FormatName(f)) + " " + std::string(BehaviourName(Behaviour(f))));
                }
                return;
            }
            std::string error;
            if (!ApplyBehaviours(args[0] + "=" + args[1], error)) {
                engine::DebugConsole::Print("ads_mode: " + error);
                return;
            }
            engine::DebugConsole::Print("ads_mode: " + args[0] + " now " + args[1]);
        });
}

void MediationSdk::Reset() {
    // Comes first so that a running task cannot notify listeners or post to the lane after they
    // are cleared. It also means Reset must not be called from a worker task.
    WaitWorkerIdle();
    State& s = S();
    {
        std::lock_guard lock(s.listenerLock);
        s.listeners.clear();
    }
    engine::MainThreadQueue::ClearLane(s.posted);
    AdScreen::Dismiss();
    if (engine::GameObject* banner = AdScreen::BannerObject()) engine::Destroy(*banner);
    if (engine::GameObject* driver = s.driver.Get()) engine::Destroy(*driver);
    s.driver = {};
    s.consent.reset();
    s.ageRestricted.reset();
    s.sdkKey.clear();
    s.initStarted = false;
    s.initialized = false;
    s.formats = {};
    s.banner = {};
    s.showing.reset();
    s.timings = {};
    s.timed.clear();
    // The thread calling Reset becomes the one allowed to create the driver from then on.
    s.mainThread = std::this_thread::get_id();
    ++s.generation;
}

}  // namespace platform
