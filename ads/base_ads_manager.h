#pragma once
// The one door to advertising.
//
// Exactly one provider is the live instance, reached as BaseAdsManager::INSTANCE. Until a
// real provider (mediation or ad bridge) registers itself, INSTANCE is the
// do-nothing provider NullAdsManager: never ready, shows nothing, interstitials do nothing.
// So callers may use INSTANCE without testing it (winning a level never crashes).
//
// A component. The provider switch adds a provider to its object; the engine then runs:
//   Awake   the creation step: registers the provider (a second real provider deactivates
//           and destroys its own object), drops the do-nothing provider, copies the settings
//           asset into the statics, reads CurLevel, starts the SDK (InitSDK), survives scene
//           loads.
//   Start   the first-frame step: originTimeScale and GameTime.
//   Update  the per-frame step: GameTime += scaled delta (the frame loop runs the reward
//           callbacks of ThreadedCallback while a manager exists).
// The do-nothing provider lives on its own persistent object "NullAdsManager", made on the
// first use of INSTANCE; the frame loop drives it like any component.
//
// Threads: rewardType is atomic and the reward callback is read under a lock, because
// providers read both inside SDK callbacks on other threads. Everything else is main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ads_setting.h"
#include "core/ad_service.h"
#include "core/global.h"
#include "engine/object/component.h"

class BaseAdsManager;
class UIAds;

// What INSTANCE is: a handle that always resolves to the live provider (or the do-nothing
// one). `BaseAdsManager::INSTANCE->ShowRewardAds(...)`.
class AdsInstanceHandle {
public:
    BaseAdsManager* operator->() const { return &Get(); }
    BaseAdsManager& operator*() const { return Get(); }
    BaseAdsManager& Get() const;
    // True when a real provider (not the do-nothing one) is registered.
    bool HasProvider() const;
    // A provider or the do-nothing one is live (reward callbacks run only then).
    bool Exists() const;
};

class BaseAdsManager : public engine::Component {
public:
    using Callback = std::function<void()>;

    // The purpose of a rewarded ad; its name is the ad's analytics placement.
    using RewardType = Common::AdRewardType;
    // "GetMoney", ...; a value outside the list as its decimal text.
    static std::string RewardTypeName(RewardType type);

    static const AdsInstanceHandle INSTANCE;

    // Statics with their static-constructor values (the ads table).
    static inline float INTER_ADS = 30.f;
    static inline float BANNER_ADS = 60.f;
    static inline float AFK_ADS = 20.f;
    static inline float FORCE_ADS = 60.f;
    static inline float FRESHMAN_INIER = 90.f;
    static inline int INTER_START = 5;
    static inline int BANNER_START = 6;
    static inline int APPOPEN_START = 15;
    static inline int INTER_SECOND = 15;
    static inline std::atomic<RewardType> rewardType{RewardType::Null};
    // The game's A/B switches under their ad-manager names; the record lives in core.
    static inline int& START_GARDEN_LV = Common::Global::abSwitches.startGardenLv;
    static inline int& ABTEST_SWITCH = Common::Global::abSwitches.abTestSwitch;
    static inline int& AB_DIFFICULTY = Common::Global::abSwitches.abDifficulty;
    static inline int& AB_ACTIVITY = Common::Global::abSwitches.abActivity;
    static inline int& PLANT_CONFIG = Common::Global::abSwitches.plantConfig;
    static inline int& PLANT_DATA = Common::Global::abSwitches.plantData;

    BaseAdsManager();
    ~BaseAdsManager() override;

    // Instance fields.
    Rizor::AdsInfoSetting AdsInfoSetting;
    float GameTime = 0.f;
    float originTimeScale = 1.f;
    int CurLevel = 0;
    // Raised by the mediation provider when an interstitial closes; for screens that want it
    // (none of the game's listens).
    std::vector<Callback> onCloseInterstitial;
    // The banner close button and countdown overlay of the current scene (checked on use).
    engine::Ref<UIAds> uiAds;

    bool IsStarted() const { return started_; }
    // True when this provider found another live one in its creation step and removes itself.
    bool IsRefused() const { return refused_; }

    // Provider hooks; the base does nothing (RewardedAdsIsReady answers false).
    virtual std::string GaSdkName() const { return "admob"; }
    virtual void InitSDK() {}
    virtual void ShowInterstitial() {}
    virtual int ReturnADStartLvl() const { return INTER_START; }
    virtual void PlayerRewardAds() {}
    virtual bool RewardedAdsIsReady() const { return false; }
    virtual void NotShowOpenAd() {}
    virtual void ShowNormalInterstitial() {}
    virtual void ShowInterstitialDirectly() {}
    virtual void ShowForceInterstitial() {}
    virtual void StopForceInterstitial() {}
    virtual void HideBanner() {}
    virtual void ShowBanner() {}
    virtual void HideBanner(bool inside) {}
    virtual void ShowBanner(bool inside) {}
    // Whether the provider's banner is on screen now (the banner close button asks).
    virtual bool IsBannerShown() const { return false; }

    // Stores the callback and the purpose, then asks the provider to play (PlayerRewardAds).
    // The callback runs later on the main thread, once, only when the provider reports the
    // reward; a newer request replaces an older one that has not paid.
    void ShowRewardAds(RewardType rType, Callback callback);
    // The callback of the latest request (a copy, read under the lock; any thread).
    Callback RewardCallback() const;
    void SetCurrentLevel(int level);
    std::string GetGAPlacementByRewardType() const;
    void Pause();
    void StopTime();
    void ResetTime();
    void OnApplicationPauseOnAds(bool isPaused);
    static void MyOnRemoteConfigsUpdateFunction();

    // Forgets the registered providers (their objects stay) and restores the statics (tests).
    static void ResetForTests();

    // Audio pause used by StopTime/ResetTime/OnApplicationPauseOnAds; set by the game's set-up.
    static inline std::function<void(bool paused)> pauseAudio;

protected:
    // Component steps (see the header comment). Providers that override them call the base.
    void Awake() override;
    void Start() override;
    void Update() override;
    // The creation step after registration (settings, CurLevel, InitSDK, log).
    void CreationStep();

private:
    friend class AdsInstanceHandle;
    mutable std::mutex callbackLock_;
    Callback rewardCallback_;
    bool started_ = false;
    bool refused_ = false;
};

// The do-nothing provider installed until a real provider replaces it.
class NullAdsManager final : public BaseAdsManager {
public:
    std::string GaSdkName() const override { return "none"; }
    bool RewardedAdsIsReady() const override { return false; }

protected:
    // Runs the creation step without registering as the provider.
    void Awake() override;
    // Stands aside once a real provider is live (its object is being destroyed).
    void Update() override;
};
