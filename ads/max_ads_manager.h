#pragma once
// The mediation provider: app-open, interstitial, rewarded and banner ads through the
// ad-mediation SDK (platform/mediation_sdk.h).
//
// It owns the interstitial cooldown timer (with the newcomer cooldown below INTER_SECOND in
// special pre-installed builds), the start gate of pre-installed builds, the reload backoff
// after failed loads (2, 4, ... 64 s, one count shared by interstitials and rewarded ads and
// reset by a success of either), the forced-interstitial countdown, the banner placement, the
// pause of game time and sound while a full-screen ad shows, the hand-over of earned rewards
// to the main thread and the ad analytics events. At the end of its SDK start it starts the
// push bridge.
//
// Mended on purpose:
// - consent is given only when the stored "Consent" answer is 1 (accepted); no answer is no
//   consent;
// - a rewarded ad pays at most once per shown ad: a second reward report, or one that comes
//   after the ad closed or failed, pays nothing (the request is claimed atomically on the
//   SDK's thread);
// - a failure of the push bridge's start is caught and logged; the provider still becomes
//   persistent.
//
// Threads: the SDK's events arrive on the main thread except the reward, which arrives on
// the SDK's worker; the fields the reward touches (the open request, the interstitial timer,
// rewardType) are atomic.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "engine/base/listeners.h"
#include "engine/task/task.h"
#include "platform/mediation_sdk.h"

namespace engine {
class GameObject;
}

class MAXAdsManager : public BaseAdsManager {
public:
    MAXAdsManager();
    ~MAXAdsManager() override;

    // A number as the log writes it: its shortest form ("60", "2.5").
    static std::string ShortNumber(float value);

    std::string SDK_KEY_STR;
    std::string openScreenAppId;
    std::string interstitialAdsAppId;
    std::string bannerAppid;
    std::string rewardedAppId;
    bool canOpenAd = true;
    bool appopened = false;
    bool _startLoopInterstitialAds = false;
    float LoopInterstitialCD = 0.f;
    std::atomic<float> _loopInterstitialTimer{0.f};
    int retryAttempt = 0;
    bool crunning = false;
    bool resetforce = false;
    engine::RoutineHandle forceInter;
    engine::Ref<engine::GameObject> countDown;
    bool isOpened = false;

    std::string GaSdkName() const override { return "applovin"; }
    void InitSDK() override;
    void ShowInterstitial() override;
    void PlayerRewardAds() override;
    bool RewardedAdsIsReady() const override;
    void NotShowOpenAd() override;
    void ShowNormalInterstitial() override;
    void ShowInterstitialDirectly() override;
    void ShowForceInterstitial() override;
    void StopForceInterstitial() override;
    void HideBanner() override;
    void ShowBanner() override;
    void HideBanner(bool inside) override;
    void ShowBanner(bool inside) override;
    bool IsBannerShown() const override { return platform::MediationSdk::IsBannerShown(); }

    void SetAdsId();
    void InitialOpenAppAds();
    void ShowAdIfReady();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    // Any thread (the SDK's worker): pays the open request once.
    void ProcessGetReward(RewardType reward);
    void InitializeBannerAds();
    void StartLoopInterstitial();
    void ResetLoopInterstitial();
    void ProcessLoopInterstitial();
    float CurrentInterstitialCd() const;
    void StopForceInterstitialByReward();

    // The start gate of a format with start value `startValue`.
    bool PassesStartGate(int startValue) const;
    // The consent and age flags given to the SDK for a stored "Consent" value.
    struct ConsentFlags {
        bool consent = false;
        bool setAgeRestricted = false;  // whether the age-restriction flag is set (to false)
    };
    static ConsentFlags ConsentFor(int stored);
    // The reload wait after `attempt` failures in a row: 2^min(6, attempt) seconds.
    static float RetryDelaySeconds(int attempt);
    // The last 32 waits scheduled, in order (tests read the backoff sequence).
    const std::vector<float>& ScheduledRetries() const { return scheduledRetries_; }
    // True from the show of a rewarded ad until it pays or fails to show; its close does
    // not end it, a late reward still pays.
    bool IsRewardOpen() const { return rewardOpen_.load(); }

protected:
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    class Listener;
    friend class Listener;

    void OnSdkInitialized();
    void OnAdLoaded(platform::MediationFormat format, const platform::MediationAdInfo& info);
    void OnAdLoadFailed(platform::MediationFormat format, const std::string& adUnitId, const platform::MediationError& error);
    void OnAdDisplayed(platform::MediationFormat format, const platform::MediationAdInfo& info);
    void OnAdDisplayFailed(platform::MediationFormat format, const platform::MediationAdInfo& info,
                           const platform::MediationError& error);
    void OnAdClicked(platform::MediationFormat format, const platform::MediationAdInfo& info);
    void OnAdHidden(platform::MediationFormat format, const platform::MediationAdInfo& info);
    void OnAdRevenuePaid(platform::MediationFormat format, const platform::MediationAdInfo& info);
    void OnSceneLoaded();

    void PauseForAd();
    void ResumeAfterAd();
    void RetryLoad(platform::MediationFormat format);
    void LogAdEvent(const std::string& event, const std::string& format, std::vector<std::pair<std::string, std::string>> extra = {});
    engine::Task<> ForceInterTimer();
    engine::GameObject* GetCountDown();

    std::shared_ptr<Listener> listener_;
    std::atomic<bool> rewardOpen_{false};
    std::vector<float> scheduledRetries_;
    engine::ListenerId sceneToken_ = engine::kNoListener;
};
