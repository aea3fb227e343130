/*
 * Runs app-open, interstitial, rewarded and banner ads through the mediation SDK. InitSDK sets
 * consent and ids, subscribes a listener and starts the SDK; its ready notice then requests the
 * ads, and later events come back through the listener to log, pause or resume the game, and load
 * again. Normal interstitials wait for a cooldown timer that other ads also restart, while forced
 * ones run on a countdown routine of their own. A reward is paid only while a shown rewarded ad is
 * still open for it, because its report can come from another thread.
 */
#include "ads/max_ads_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "ads/debug_manager.h"
#include "ads/global_properties.h"
#include "ads/revad_interface.h"
#include "ads/threaded_callback.h"
#include "ads/ui_ads.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/analytics.h"

using platform::MediationAdInfo;
using platform::MediationError;
using platform::MediationFormat;
using platform::MediationSdk;

// Forwards the SDK's events to its provider while the provider lives. The reward arrives on
// the SDK's worker, so the link is guarded and cut under the lock when the provider goes.
class MAXAdsManager::Listener final : public platform::MediationListener {
public:
    explicit Listener(MAXAdsManager& owner) : owner_(&owner) {}
    // Waits for a reward call in progress to finish, since that call holds the same lock. Once
    // this returns, no reward can reach the provider. Calling it twice does no harm.
    void Cut() {
        std::lock_guard guard(lock_);
        owner_ = nullptr;
    }

    void OnSdkInitialized() override {
        if (MAXAdsManager* o = Owner()) o->OnSdkInitialized();
    }
    void OnAdLoaded(MediationFormat f, const MediationAdInfo& i) override {
        if (MAXAdsManager* o = Owner()) o->OnAdLoaded(f, i);
    }
    void OnAdLoadFailed(MediationFormat f, const std::string& u, const MediationError& e) override {
        if (MAXAdsManager* o = Owner()) o->OnAdLoadFailed(f, u, e);
    }
    void OnAdDisplayed(MediationFormat f, const MediationAdInfo& i) override {
        if (MAXAdsManager* o = Owner()) o->OnAdDisplayed(f, i);
    }
    void OnAdDisplayFailed(MediationFormat f, const MediationAdInfo& i, const MediationError& e) override {
        if (MAXAdsManager* o = Owner()) o->OnAdDisplayFailed(f, i, e);
    }
    void OnAdClicked(MediationFormat f, const MediationAdInfo& i) override {
        if (MAXAdsManager* o = Owner()) o->OnAdClicked(f, i);
    }
    void OnAdHidden(MediationFormat f, const MediationAdInfo& i) override {
        if (MAXAdsManager* o = Owner()) o->OnAdHidden(f, i);
    }
    void OnAdRevenuePaid(MediationFormat f, const MediationAdInfo& i) override {
        if (MAXAdsManager* o = Owner()) o->OnAdRevenuePaid(f, i);
    }
    void OnRewardReceived(const MediationAdInfo&) override {
        // Held for the whole call, not just for reading the pointer, so the provider cannot be
        // destroyed halfway through. ProcessGetReward must therefore never call Cut, which would
        // block on this lock.
        std::lock_guard guard(lock_);
        if (owner_) owner_->ProcessGetReward(BaseAdsManager::rewardType.load());
    }

private:
    // Main-thread events: the provider can only go on the main thread, between events.
    MAXAdsManager* Owner() {
        // Covers the pointer read only; the handler runs after the lock is released.
        std::lock_guard guard(lock_);
        return owner_;
    }
    std::mutex lock_;
    MAXAdsManager* owner_;
};

namespace {

const char* FormatParam(MediationFormat format) {
    switch (format) {
        case MediationFormat::AppOpen: return "app_open";
        case MediationFormat::Interstitial: return "interstitial";
        case MediationFormat::Rewarded: return "rewarded";
        case MediationFormat::Banner: return "banner";
    }
    return "unknown";
}

std::string ErrorText(const MediationError& error) { return error.message.empty() ? "Unknown" : error.message; }

}  // namespace

MAXAdsManager::MAXAdsManager() : SDK_KEY_STR(GlobalProperties::maxSdkKey) {}

MAXAdsManager::~MAXAdsManager() {
    // Repeats the cut of OnDestroy for a provider that is destroyed without it.
    if (listener_) listener_->Cut();
}

MAXAdsManager::ConsentFlags MAXAdsManager::ConsentFor(int stored) {
    // Only a stored 1 gives consent and also clears the age restriction. Any other value,
    // including the default 0 for a missing key, reports no consent and leaves the age setting
    // untouched.
    if (stored == 1) return {true, true};
    return {false, false};
}

float MAXAdsManager::RetryDelaySeconds(int attempt) {
    // The wait doubles with each attempt: 1 gives 2 seconds, 3 gives 8, and from 6 on it stays at
    // 64. A negative attempt counts as 0 and gives 1 second.
    return std::pow(2.f, static_cast<float>(std::min(6, std::max(0, attempt))));
}

// Without the preinstalled setting every ad passes. Otherwise the same start value is read either
// as minutes of GameTime, so that 3 needs 180, or as the lowest level.
bool MAXAdsManager::PassesStartGate(int startValue) const {
    if (!AdsInfoSetting.preinstalled) return true;
    if (AdsInfoSetting.adsStartModel) return GameTime >= static_cast<float>(startValue) * 60.f;
    return CurLevel >= startValue;
}

void MAXAdsManager::InitSDK() {
    // Consent is passed on before the SDK starts, and the ad ids are filled in before anything can
    // request an ad with them.
    const ConsentFlags flags = ConsentFor(engine::KeyValueStore::GetInt("Consent", 0));
    MediationSdk::SetHasUserConsent(flags.consent);
    if (flags.setAgeRestricted) MediationSdk::SetIsAgeRestrictedUser(false);
    SetAdsId();
    // Subscribed before InitializeSdk so that the ready notice cannot be missed, and only once if
    // InitSDK is called again.
    if (!listener_) {
        listener_ = std::make_shared<Listener>(*this);
        MediationSdk::AddListener(listener_);
    }
    if (!MediationSdk::IsInitialized()) {
        MediationSdk::SetSdkKey(SDK_KEY_STR);
        MediationSdk::InitializeSdk();
    } else {
        // The SDK started before this provider: its notice has gone, so the formats start now.
        OnSdkInitialized();
    }
    // The push bridge catches and logs its own failures, so the start carries on.
    RevadInterface::Instance().InitRevadBridge();
}

void MAXAdsManager::SetAdsId() {
    // An id that is already set wins over the settings; only empty ones are filled.
    if (openScreenAppId.empty()) openScreenAppId = AdsInfoSetting.appOpenId;
    if (interstitialAdsAppId.empty()) interstitialAdsAppId = AdsInfoSetting.interstitialId;
    if (bannerAppid.empty()) bannerAppid = AdsInfoSetting.bannerId;
    if (rewardedAppId.empty()) rewardedAppId = AdsInfoSetting.rewardId;
}

void MAXAdsManager::OnSdkInitialized() {
    engine::Log::Info(GaSdkName() + " SDK Init Success!");
    InitialOpenAppAds();
    InitializeInterstitialAds();
    // The cooldown counts from here, whether or not an interstitial has loaded yet.
    StartLoopInterstitial();
    if (!AdsInfoSetting.noRewardAd) InitializeRewardedAds();
    InitializeBannerAds();
}

// ---- app-open ----

void MAXAdsManager::InitialOpenAppAds() { MediationSdk::LoadAd(MediationFormat::AppOpen, openScreenAppId); }

void MAXAdsManager::ShowAdIfReady() {
    engine::Log::Info("App Open Show");
    // An ad that is not ready uses up this chance: canOpenAd is cleared below, so an ad that loads
    // later waits for the next return to the game.
    if (canOpenAd && MediationSdk::IsAdReady(MediationFormat::AppOpen, openScreenAppId)) {
        // Leaves before NotShowOpenAd, so canOpenAd stays set and a later load or resume can try
        // again.
        if (!PassesStartGate(AdsInfoSetting.appOpenAdsStartLevel)) return;
        MediationSdk::ShowAd(MediationFormat::AppOpen, openScreenAppId);
        _loopInterstitialTimer = 0.f;
        LogAdEvent("ad_impression", "app_open", {{"ad_unit_id", "OpenApp"}});
    }
    NotShowOpenAd();
}

void MAXAdsManager::NotShowOpenAd() {
    canOpenAd = false;
    // From now on OnApplicationPause may offer an app-open ad on resume; before the first attempt
    // has ended it does not.
    appopened = true;
}

void MAXAdsManager::OnApplicationPause(bool paused) {
    Pause();
    // The ad belongs to the return to the game, so going into the background stops here after
    // Pause.
    if (paused) return;
    if (appopened && !AdsInfoSetting.preinstalledSp) {
        engine::Log::Info("App Open Show1111");
        canOpenAd = true;
        ShowAdIfReady();
        engine::Log::Info("False");
    }
}

// ---- interstitials ----

void MAXAdsManager::InitializeInterstitialAds() { LoadInterstitial(); }
void MAXAdsManager::LoadInterstitial() { MediationSdk::LoadAd(MediationFormat::Interstitial, interstitialAdsAppId); }

void MAXAdsManager::StartLoopInterstitial() {
    _loopInterstitialTimer = 0.f;
    _startLoopInterstitialAds = true;
}

void MAXAdsManager::ResetLoopInterstitial() { _loopInterstitialTimer = 0.f; }

float MAXAdsManager::CurrentInterstitialCd() const {
    if (AdsInfoSetting.preinstalledSp && CurLevel < INTER_SECOND) return FRESHMAN_INIER;
    return INTER_ADS;
}

void MAXAdsManager::ProcessLoopInterstitial() {
    const float cd = CurrentInterstitialCd();
    // When the level passes INTER_SECOND and the cooldown changes, the count starts over, so time
    // gathered under the old length does not count towards the new one.
    if (cd != LoopInterstitialCD) {
        LoopInterstitialCD = cd;
        _loopInterstitialTimer = 0.f;
    }
    _loopInterstitialTimer = _loopInterstitialTimer.load() + engine::Time::DeltaTime();
}

void MAXAdsManager::Update() {
    BaseAdsManager::Update();
    // Nothing accumulates until StartLoopInterstitial has run, which happens once the SDK is
    // ready.
    if (_startLoopInterstitialAds) ProcessLoopInterstitial();
}

void MAXAdsManager::ShowInterstitial() { MediationSdk::ShowAd(MediationFormat::Interstitial, interstitialAdsAppId); }

void MAXAdsManager::ShowNormalInterstitial() {
    // The elapsed time must exceed the cooldown, not just equal it.
    if (!(_loopInterstitialTimer.load() > LoopInterstitialCD)) return;
    // A refusal here keeps the elapsed time, so the first call after the gate opens can show at
    // once.
    if (!PassesStartGate(AdsInfoSetting.interstitialAdsStartLevel)) return;
    // Restarted at the request, without waiting for the SDK to report a display.
    _loopInterstitialTimer = 0.f;
    ShowInterstitial();
#if BUBBLE_DEV
    if (DebugManager* debug = DebugManager::Instance()) debug->setInterTime();
#endif
}

// Skips both the cooldown and the start gate, yet restarts the timer so that a normal interstitial
// does not follow straight after.
void MAXAdsManager::ShowInterstitialDirectly() {
    _loopInterstitialTimer = 0.f;
    ShowInterstitial();
#if BUBBLE_DEV
    if (DebugManager* debug = DebugManager::Instance()) debug->setInterTime();
#endif
}

// ---- rewarded ----

void MAXAdsManager::InitializeRewardedAds() { LoadRewardedAd(); }
void MAXAdsManager::LoadRewardedAd() { MediationSdk::LoadAd(MediationFormat::Rewarded, rewardedAppId); }

bool MAXAdsManager::RewardedAdsIsReady() const {
    engine::Log::Info("Reward PlacementId:" + rewardedAppId);
    return MediationSdk::IsAdReady(MediationFormat::Rewarded, rewardedAppId);
}

void MAXAdsManager::PlayerRewardAds() {
    // Together these two lines restart the forced countdown from zero. The stop must come first,
    // because it clears crunning and ShowForceInterstitial returns while that is set; resetforce
    // survives the stop and tells whether a restart is wanted.
    if (crunning) StopForceInterstitialByReward();
    if (resetforce) ShowForceInterstitial();
    const bool ready = MediationSdk::IsAdReady(MediationFormat::Rewarded, rewardedAppId);
    if (ready) {
        // Set before the show call, since a reward reported from the worker finds no open ad until
        // this is true.
        rewardOpen_ = true;
        MediationSdk::ShowAd(MediationFormat::Rewarded, rewardedAppId);
    }
    const std::string kind = RewardTypeName(rewardType.load());
    engine::Log::Info(std::string("Reward is Loaded? :") + (ready ? "True" : "False") + " " + kind);
    engine::Log::Info("Show reward ads success!" + kind);
}

void MAXAdsManager::ProcessGetReward(RewardType reward) {
    // Claimed once per shown ad, before or after its close: a second report finds it paid.
    const bool open = rewardOpen_.exchange(false);
    // Both exchanges are atomic and run before the checks, so of two reports arriving together
    // only one sees the open ad and its type. The type is consumed even when nothing is paid.
    const RewardType claimed = rewardType.exchange(RewardType::Null);
    _loopInterstitialTimer = 0.f;
    if (!open || claimed == RewardType::Null || reward == RewardType::Null) return;
    // Handed over instead of being run here, because this method can be on the SDK's worker and
    // the caller holds the listener's lock.
    ThreadedCallback::AddCallback(RewardCallback());
}

// ---- banner ----

void MAXAdsManager::InitializeBannerAds() {
    const platform::BannerPosition position =
        AdsInfoSetting.topBanner ? platform::BannerPosition::TopCenter : platform::BannerPosition::BottomCenter;
    MediationSdk::CreateBanner(bannerAppid, position);
    MediationSdk::SetBannerBackgroundColor(bannerAppid, false);
    const engine::Vec2 screen = engine::Camera::ScreenSize();
    // A landscape screen such as 1920 by 1080 gets a fixed width of 640 and the other background
    // setting; portrait keeps the defaults.
    if (screen.x > screen.y) {
        MediationSdk::SetBannerWidth(bannerAppid, 640.f);
        MediationSdk::SetBannerBackgroundColor(bannerAppid, true);
    }
    // Created hidden; the scene-load listener below brings it up through ShowBanner.
    MediationSdk::HideBanner(bannerAppid);
    // The token keeps a second call from adding another listener. The callback captures this
    // provider, so OnDestroy has to remove it.
    if (sceneToken_ == engine::kNoListener) {
        sceneToken_ = engine::SceneManager::AddSceneLoadedListener(*this, [this](const std::string&) { OnSceneLoaded(); });
    }
    engine::Log::Info("InitializeBannerAds Success!");
}

void MAXAdsManager::OnSceneLoaded() {
    ShowBanner();
#if BUBBLE_DEV
    if (DebugManager* debug = DebugManager::Instance()) debug->SetBannerTime();
#endif
    engine::Log::Info("Show Banner Success!");
}

void MAXAdsManager::ShowBanner() {
    // Scene loads call this repeatedly, and isOpened makes the repeats do nothing. A closed gate
    // leaves isOpened false, so the next scene load tries again.
    if (!PassesStartGate(AdsInfoSetting.bannerAdsStartLevel) || isOpened) return;
    isOpened = true;
    if (AdsInfoSetting.preinstalledSp)
        if (UIAds* ui = uiAds.Get()) ui->OpenBtn(true);
    MediationSdk::ShowBanner(bannerAppid);
}

// Neither reads nor changes isOpened, so with HideBanner(bool) it can hide and bring back the
// banner without affecting what the next scene load does.
void MAXAdsManager::ShowBanner(bool inside) {
    if (!PassesStartGate(AdsInfoSetting.bannerAdsStartLevel)) return;
    if (AdsInfoSetting.preinstalledSp)
        if (UIAds* ui = uiAds.Get()) ui->OpenBtn(true);
    MediationSdk::ShowBanner(bannerAppid);
}

void MAXAdsManager::HideBanner() {
    // Cleared so that the next scene load may show the banner again.
    isOpened = false;
    HideBanner(true);
}

void MAXAdsManager::HideBanner(bool inside) {
    if (AdsInfoSetting.preinstalledSp)
        if (UIAds* ui = uiAds.Get()) ui->OpenBtn(false);
    MediationSdk::HideBanner(bannerAppid);
}

// ---- forced interstitial ----

engine::GameObject* MAXAdsManager::GetCountDown() {
    // Looked up again whenever the cached object is gone. The result is null while there is no ads
    // UI or its holder has no child, so callers must check it.
    if (!countDown.Live()) {
        UIAds* ui = uiAds.Get();
        engine::GameObject* holder = ui ? ui->countDown.Get() : nullptr;
        if (holder && holder->GetTransform().ChildCount() > 0) countDown = &holder->GetTransform().GetChild(0).GetGameObject();
    }
    return countDown.Get();
}

void MAXAdsManager::ShowForceInterstitial() {
    GetCountDown();
    // Only one countdown may run at a time; ForceInterTimer sets and clears this flag.
    if (crunning) return;
    // Remembers that forced ads are wanted, which lets PlayerRewardAds start the countdown again
    // after stopping it.
    resetforce = true;
    forceInter = StartRoutine(ForceInterTimer());
}

std::string MAXAdsManager::ShortNumber(float value) {
    // The shortest text that reads back as the same number: 60 as "60", 2.5 as "2.5".
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

engine::Task<> MAXAdsManager::ForceInterTimer() {
    engine::Log::Info("Force Start");
    engine::Log::Info(ShortNumber(FORCE_ADS));
    float t = 0.f;
    crunning = true;
    bool shown = false;
    bool overlayShown = false;
    while (t < FORCE_ADS) {
        // Time is added before the tests, so a long frame that jumps past the end, say from 59.8
        // to 60.1 of 60, still shows the ad before the loop ends.
        t += engine::Time::DeltaTime();
        // After the ad is shown this routine only runs out its last moments, and the flag keeps it
        // from overwriting the values of the countdown that replaced it.
        if (!shown) {
#if BUBBLE_DEV
            if (DebugManager* debug = DebugManager::Instance()) debug->UpdateForceTimeInterval(t);
#endif
        }
        engine::GameObject* overlay = GetCountDown();
        if (t > FORCE_ADS - 5.f && !overlayShown) {
            overlayShown = true;
            if (overlay) overlay->SetActive(true);
        }
        // The last five seconds fill the image and count down. With FORCE_ADS at 60 and t at 57.5
        // the fill is 0.5 and the text is 3, as 2.5 is rounded up. Missing children are skipped.
        if (t > FORCE_ADS - 5.f && !shown && overlay) {
            engine::Transform& tr = overlay->GetTransform();
            if (tr.ChildCount() > 0)
                if (auto* fill = tr.GetChild(0).GetGameObject().GetComponent<engine::ui::Image>())
                    fill->SetFillAmount(1.f - (FORCE_ADS - t) / 5.f);
            if (tr.ChildCount() > 1 && tr.GetChild(1).ChildCount() > 1)
                if (auto* text = tr.GetChild(1).GetChild(1).GetGameObject().GetComponent<engine::Text>())
                    text->SetText(std::to_string(static_cast<int>(std::ceil(FORCE_ADS - t))));
        }
        if (!shown && t > FORCE_ADS - 0.1f) {
            shown = true;
            if (overlay) overlay->SetActive(false);
            // Must be cleared before ShowForceInterstitial below, which otherwise returns at once
            // and the cycle of forced ads ends.
            crunning = false;
            ShowInterstitial();
            _loopInterstitialTimer = 0.f;
            ShowForceInterstitial();
            co_await engine::NextFrame();
        }
        co_await engine::NextFrame();
    }
}

// Leaves resetforce alone, so the countdown can be started again; StopForceInterstitial clears it
// first to end the cycle for good.
void MAXAdsManager::StopForceInterstitialByReward() {
    crunning = false;
    StopRoutine(forceInter);
    if (engine::GameObject* overlay = GetCountDown()) overlay->SetActive(false);
}

void MAXAdsManager::StopForceInterstitial() {
    resetforce = false;
    StopForceInterstitialByReward();
}

// ---- SDK events ----

void MAXAdsManager::PauseForAd() {
    // Stays at zero until ResumeAfterAd, so every full-screen ad that is displayed needs its
    // hidden event to get the game moving again.
    engine::Time::SetTimeScale(0.f);
    if (pauseAudio) pauseAudio(true);
}

void MAXAdsManager::ResumeAfterAd() {
    // Goes back to originTimeScale, not to the scale in force just before the pause.
    engine::Time::SetTimeScale(originTimeScale);
    if (pauseAudio) pauseAudio(false);
}

void MAXAdsManager::RetryLoad(MediationFormat format) {
    // Interstitial and rewarded ads share this counter. After two interstitial failures, with
    // waits of 2 and 4 seconds, a rewarded failure waits 8; a successful load of either sets it
    // back to 0.
    ++retryAttempt;
    const float delay = RetryDelaySeconds(retryAttempt);
    scheduledRetries_.push_back(delay);
    // Keeps the latest 32 delays only, so endless failures do not grow the list.
    if (scheduledRetries_.size() > 32) scheduledRetries_.erase(scheduledRetries_.begin());
    StartRoutine([this, format, delay]() -> engine::Task<> {
        co_await engine::Delay(static_cast<int>(delay * 1000.f));
        if (format == MediationFormat::Interstitial) LoadInterstitial();
        else LoadRewardedAd();
    });
}

void MAXAdsManager::LogAdEvent(const std::string& event, const std::string& format,
                               std::vector<std::pair<std::string, std::string>> extra) {
    std::vector<platform::AnalyticsParam> params = {{"ad_format", format}, {"ad_platform", GaSdkName()}};
    // The extra pairs were taken by value, so their strings can be moved out.
    for (auto& [name, value] : extra) params.emplace_back(std::move(name), std::move(value));
    platform::Analytics::LogEvent(event, std::move(params));
}

void MAXAdsManager::OnAdLoaded(MediationFormat format, const MediationAdInfo& info) {
    switch (format) {
        // Shows the ad straight away only if canOpenAd is still set; otherwise it waits for the
        // next resume.
        case MediationFormat::AppOpen: ShowAdIfReady(); break;
        case MediationFormat::Interstitial:
            engine::Log::Info("开始加载插页广告");
            retryAttempt = 0;
            break;
        case MediationFormat::Rewarded: retryAttempt = 0; break;
        // Banner impressions are logged on load, because OnAdDisplayed ignores banners.
        case MediationFormat::Banner: LogAdEvent("ad_impression", "banner"); break;
    }
}

void MAXAdsManager::OnAdLoadFailed(MediationFormat format, const std::string& adUnitId, const MediationError& error) {
    switch (format) {
        case MediationFormat::AppOpen: LogAdEvent("ad_load_failed", "app_open", {{"error", ErrorText(error)}}); break;
        case MediationFormat::Interstitial:
            engine::Log::Info("加载插页广告失败" + error.message);
            LogAdEvent("ad_load_failed", "interstitial", {{"error", ErrorText(error)}});
            RetryLoad(format);
            break;
        // Only rewarded and interstitial failures schedule a new load; the other two formats are
        // just logged.
        case MediationFormat::Rewarded: RetryLoad(format); break;
        case MediationFormat::Banner:
            LogAdEvent("ad_load_failed", "banner", {{"error", ErrorText(error)}});
            engine::Log::Info("Load Banner Failed! " + adUnitId);
            break;
    }
}

void MAXAdsManager::OnAdDisplayed(MediationFormat format, const MediationAdInfo& info) {
    if (format == MediationFormat::Banner) return;
    // App-open ads pause the game as well, but get no impression event below because ShowAdIfReady
    // has already logged one.
    PauseForAd();
    if (format == MediationFormat::Interstitial) LogAdEvent("ad_impression", "interstitial");
    if (format == MediationFormat::Rewarded)
        LogAdEvent("ad_impression", "rewarded", {{"placement", GetGAPlacementByRewardType()}});
}

void MAXAdsManager::OnAdDisplayFailed(MediationFormat format, const MediationAdInfo& info, const MediationError& error) {
    if (format == MediationFormat::Interstitial) {
        engine::Log::Info("播放插页广告失败" + error.codeName);
        LogAdEvent("ad_load_failed", "interstitial", {{"error", ErrorText(error)}});
        LoadInterstitial();
    } else if (format == MediationFormat::Rewarded) {
        // No reward is due for an ad that never appeared, so a late report finds nothing open. The
        // new load is requested at once, without the growing delay used for load failures.
        rewardOpen_ = false;
        LogAdEvent("ad_load_failed", "rewarded", {{"placement", GetGAPlacementByRewardType()}, {"error", ErrorText(error)}});
        LoadRewardedAd();
    } else if (format == MediationFormat::AppOpen) {
        InitialOpenAppAds();
    }
}

void MAXAdsManager::OnAdClicked(MediationFormat format, const MediationAdInfo& info) {
    if (format == MediationFormat::Rewarded)
        LogAdEvent("ad_click", "rewarded", {{"placement", GetGAPlacementByRewardType()}});
    else if (format != MediationFormat::AppOpen)
        LogAdEvent("ad_click", FormatParam(format));
}

void MAXAdsManager::OnAdHidden(MediationFormat format, const MediationAdInfo& info) {
    switch (format) {
        case MediationFormat::AppOpen:
            ResumeAfterAd();
            InitialOpenAppAds();
            break;
        case MediationFormat::Interstitial:
            engine::Log::Info("关闭插页广告");
            ResumeAfterAd();
            LoadInterstitial();
            // Loops over a copy, so a callback may change the list while it runs. The game has
            // resumed and the next ad is requested by then.
            for (const Callback& cb : std::vector<Callback>(onCloseInterstitial))
                if (cb) cb();
            break;
        case MediationFormat::Rewarded:
            // The shown ad stays open for its reward: networks often report it after the close.
            ResumeAfterAd();
            LoadRewardedAd();
            break;
        case MediationFormat::Banner: break;
    }
}

void MAXAdsManager::OnAdRevenuePaid(MediationFormat format, const MediationAdInfo& info) {
#if BUBBLE_DEV
    // A paid banner impression restarts the banner time on the debug panel. The revenue itself is
    // counted by the listener of FirebaseTrack.
    if (format == MediationFormat::Banner)
        if (DebugManager* debug = DebugManager::Instance()) debug->SetBannerTime();
#endif
}

void MAXAdsManager::OnDestroy() {
    // Cut first, so no SDK event reaches the provider while the rest is taken down.
    if (listener_) listener_->Cut();
    engine::SceneManager::RemoveSceneLoadedListener(sceneToken_);
    sceneToken_ = engine::kNoListener;
}
