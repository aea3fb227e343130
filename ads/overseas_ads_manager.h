#pragma once
// The ad-bridge provider: app-open, interstitial, rewarded and banner ads through the maker's
// Java ad bridge ("com.dazevar.admob.overseasadsbridge.*"), reported as OPPO's ads.
//
// Its creation step starts the bridge, makes one ad object per format, connects a callback
// proxy to each and asks for one ad of each. There are no cooldowns, no start gate and no
// pause of game time: every request goes to the bridge at once.
//
// Mended on purpose:
// - a rewarded ad pays at most once per request: the first exposure after a show pays, a
//   second exposure or one after the ad closed pays nothing;
// - a bridge call that throws answers "not ready" (false) and is logged;
// - the OPPO revenue report of an exposure runs on the main thread (through the bridge's
//   callback queue), since the tracking manager is a scene component;
// - the Java-side fields (the ad objects, isSplashInited, the open request) are guarded or
//   atomic, and the proxies stop forwarding once the provider is gone.
//
// Threads: the proxies are called on the Java thread; there the handlers log analytics
// events, read the request, queue work for the main thread and (once the bridge started)
// make Java calls.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ads/base_ads_manager.h"
#include "platform/java_bridge.h"

// The Java interface "...Interface.SdkInitCallBack".
class OverSeaAdsSdkInitCallBack final : public platform::JavaProxy {
public:
    OverSeaAdsSdkInitCallBack();
    std::function<void()> strategyInitComplete;
    std::function<void()> mixAdInitComplete;
    std::function<void(int, platform::JavaObjectPtr)> channelInitComplete;
    std::function<void()> initComplete;
    platform::JavaValue Invoke(const std::string& method, const platform::JavaArgs& args) override;
};

// The Java interface "...Interface.AdsCallback".
class OverSeaAdsCallBack final : public platform::JavaProxy {
public:
    OverSeaAdsCallBack();
    std::function<void(int, std::string)> adErrorCallBack;
    std::function<void()> adExposeCallBack;
    std::function<void()> AdClickCallBack;
    std::function<void()> AdDismissedCallBack;
    std::function<void()> AdCloseCallBack;
    std::function<void()> AdLoadCallBack;
    platform::JavaValue Invoke(const std::string& method, const platform::JavaArgs& args) override;
};

class OverseasAdsManager : public BaseAdsManager {
public:
    static OverseasAdsManager* Instance() { return instance.Get(); }

    OverseasAdsManager();
    ~OverseasAdsManager() override;

    std::string appid = "3919736";
    std::string openScreenId = "9194035";
    std::string bannerId = "6521497";
    std::string interstitialId = "5149560";
    std::string rewardId = "3624503";

    std::string GaSdkName() const override { return "OppoSeasAds"; }
    void InitSDK() override;
    void ShowInterstitial() override;
    void PlayerRewardAds() override;
    bool RewardedAdsIsReady() const override;
    void ShowNormalInterstitial() override;

    platform::JavaObjectPtr GetActivity();
    void ShowOpenApp();
    // Called on the provider directly (the ad test buttons); not the base's ShowBanner.
    void ShowBannerOfBridge();

    bool IsSplashInited() const { return isSplashInited.load(); }
    bool IsRewardOpen() const { return rewardOpen_.load(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    struct Link;
    enum class Format { AppOpen, Interstitial, Rewarded, Banner };
    std::shared_ptr<OverSeaAdsCallBack> MakeProxy(Format format);
    void OnInitComplete();
    void OnExpose(Format format);
    platform::JavaObjectPtr Object(const platform::JavaObjectPtr& field) const;

    std::shared_ptr<Link> link_;
    mutable std::mutex objLock_;
    platform::JavaObjectPtr activity;
    platform::JavaObjectPtr interstitialObject, rewardedObject, bannerObject, splashObject;
    std::atomic<bool> isSplashInited{false};
    std::atomic<bool> rewardOpen_{false};
    // The requested rewarded ad has been closed (its late exposure still pays).
    std::atomic<bool> rewardClosed_{false};
    static inline engine::Ref<OverseasAdsManager> instance;
};
