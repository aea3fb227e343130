/*
 * Runs the app-open, interstitial, rewarded and banner ads of an Android ad bridge by calling its
 * Java classes by name. InitSDK finds the activity, starts the SDK and requests the interstitial
 * and rewarded ads; app-open and banner follow in OnInitComplete, once the SDK reports back. Java
 * events enter through the proxies of MakeProxy, which log analytics and reach the manager through
 * a shared Link. The Java object fields are read and written under objLock_, while bridge calls
 * run outside it. PlayerRewardAds arms a reward and OnExpose pays it.
 */
#include "ads/overseas_ads_manager.h"

#include "ads/threaded_callback.h"
#include "engine/base/log.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "services/oppo_game_analytics_manager.h"

using platform::JavaArgs;
using platform::JavaBridge;
using platform::JavaException;
using platform::JavaObjectPtr;
using platform::JavaValue;

namespace {

// A missing argument or one of another type reads as empty text, so a callback with fewer
// arguments than expected does not throw.
std::string TextArg(const JavaArgs& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

// Accepts an int32_t alone; a missing argument or a number held as another type reads as 0.
int IntArg(const JavaArgs& args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    return 0;
}

void Call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

OverSeaAdsSdkInitCallBack::OverSeaAdsSdkInitCallBack() : JavaProxy(std::string(platform::kAdBridgeInitCallback)) {}

// Picks the callback by the Java method's name. A known method with no callback set is ignored,
// while an unknown name throws, so a change in the Java interface shows up at once.
JavaValue OverSeaAdsSdkInitCallBack::Invoke(const std::string& method, const JavaArgs& args) {
    if (method == "onStrategyInitComplete") Call(strategyInitComplete);
    else if (method == "onMixAdInitComplete") Call(mixAdInitComplete);
    else if (method == "onChannelInitComplete") {
        if (channelInitComplete) {
            JavaObjectPtr object;
            // The second argument is optional: the object stays null when it is absent or not a
            // Java object.
            if (args.size() > 1)
                if (auto* o = std::get_if<JavaObjectPtr>(&args[1])) object = *o;
            channelInitComplete(IntArg(args, 0), object);
        }
    } else if (method == "onInitComplete") Call(initComplete);
    else throw JavaException(std::string(platform::kNoSuchMethod), method);
    return {};
}

OverSeaAdsCallBack::OverSeaAdsCallBack() : JavaProxy(std::string(platform::kAdBridgeAdsCallback)) {}

JavaValue OverSeaAdsCallBack::Invoke(const std::string& method, const JavaArgs& args) {
    if (method == "onAdLoaded") Call(AdLoadCallBack);
    else if (method == "onAdExpose") Call(adExposeCallBack);
    else if (method == "onAdClick") Call(AdClickCallBack);
    else if (method == "onAdDismissed") Call(AdDismissedCallBack);
    else if (method == "onAdError") {
        // Missing arguments reach the handler as code 0 and an empty message.
        if (adErrorCallBack) adErrorCallBack(IntArg(args, 0), TextArg(args, 1));
    } else if (method == "onAdClose") Call(AdCloseCallBack);
    else throw JavaException(std::string(platform::kNoSuchMethod), method);
    return {};
}

// The proxies' way back to the provider: cut under the lock when the provider goes, so a
// late Java callback finds nothing.
struct OverseasAdsManager::Link {
    // Held while fn runs, so the owner cannot be destroyed in the middle of a callback. It is not
    // recursive: code run through With must not enter With on the same link again.
    std::mutex lock;
    OverseasAdsManager* owner = nullptr;

    template <class F>
    void With(F&& fn) {
        std::lock_guard guard(lock);
        if (owner) fn(*owner);
    }
};

OverseasAdsManager::OverseasAdsManager() : link_(std::make_shared<Link>()) { link_->owner = this; }

// Waits for a callback that is inside With, then cuts the link. After OnDestroy this repeats the
// cut without effect.
OverseasAdsManager::~OverseasAdsManager() {
    std::lock_guard guard(link_->lock);
    link_->owner = nullptr;
}

void OverseasAdsManager::Awake() {
    engine::Log::Info("AdManager Awake");
    BaseAdsManager::Awake();
    // A refused component must not replace the instance that is already in use.
    if (!IsRefused()) instance = this;
}

// Cuts the link as soon as the component is destroyed, even if the C++ object lives on. Proxies
// still held by Java keep logging analytics, since that part needs no owner.
void OverseasAdsManager::OnDestroy() {
    std::lock_guard guard(link_->lock);
    link_->owner = nullptr;
}

// Takes the field by reference so that the copy itself is made under the lock. The copy keeps the
// Java object alive while the caller uses it unlocked.
JavaObjectPtr OverseasAdsManager::Object(const JavaObjectPtr& field) const {
    std::lock_guard guard(objLock_);
    return field;
}

// Returns null, after logging the reason, when the player class is missing, reading its field
// throws or no activity is set. Callers must check for null.
JavaObjectPtr OverseasAdsManager::GetActivity() {
    const std::string_view player = JavaBridge::kPlayerClass;
    if (!JavaBridge::HasClass(player)) {
        engine::Log::Error("Failed to get Host Player class, " + std::string(player));
        return nullptr;
    }
    JavaObjectPtr current;
    try {
        current = JavaBridge::GetStaticAs<JavaObjectPtr>(player, "currentActivity");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Failed to get Host Player class, ") + e.what());
        return nullptr;
    }
    if (!current) engine::Log::Error("Failed to obtain Android Activity from Host Player class.");
    return current;
}

std::shared_ptr<OverSeaAdsCallBack> OverseasAdsManager::MakeProxy(Format format) {
    // Indexed by the Format value, so the order must follow the enumerators; the two tables in
    // OnExpose depend on the same order.
    static const char* const kNames[] = {"app_open", "interstitial", "rewarded", "banner"};
    const std::string name = kNames[static_cast<int>(format)];
    const bool rewarded = format == Format::Rewarded;
    // Holds copies of the name and SDK text instead of the manager, because the callbacks can
    // outlive it. The reward type is read when an event fires, so the placement is the one current
    // at that moment.
    auto params = [name, rewarded, sdk = GaSdkName()](std::vector<platform::AnalyticsParam> extra = {}) {
        std::vector<platform::AnalyticsParam> p = {{"ad_format", name}, {"ad_platform", sdk}};
        if (rewarded) p.emplace_back("placement", RewardTypeName(rewardType.load()));
        for (auto& e : extra) p.push_back(std::move(e));
        return p;
    };
    auto proxy = std::make_shared<OverSeaAdsCallBack>();
    std::shared_ptr<Link> link = link_;
    proxy->AdLoadCallBack = [params] { platform::Analytics::LogEvent("ad_loaded", params()); };
    // The impression is logged before the link is tried, so it counts even when the manager is
    // gone; tracking and reward need the owner.
    proxy->adExposeCallBack = [params, link, format] {
        platform::Analytics::LogEvent("ad_impression", params());
        link->With([format](OverseasAdsManager& self) { self.OnExpose(format); });
    };
    proxy->AdClickCallBack = [params] {
        platform::Analytics::LogEvent("ad_click", params());
        engine::Log::Info("AdClick");
    };
    proxy->adErrorCallBack = [params, link, rewarded](int, std::string message) {
        // An empty message is logged as "Unknown", so the error parameter is never blank.
        platform::Analytics::LogEvent("ad_load_failed", params({{"error", message.empty() ? "Unknown" : message}}));
        // An error before the close means the requested ad never showed: it cannot pay. One
        // after the close is the next ad's load.
        if (rewarded)
            link->With([](OverseasAdsManager& self) {
                if (!self.rewardClosed_) self.rewardOpen_ = false;
            });
    };
    proxy->AdDismissedCallBack = [] { engine::Log::Info("AdDismissed"); };
    // The other formats leave the close callback unset, and Call then skips their close events.
    if (rewarded) {
        // The shown ad stays open for its exposure: bridges often report it after the close.
        proxy->AdCloseCallBack = [link] { link->With([](OverseasAdsManager& self) { self.rewardClosed_ = true; }); };
    }
    return proxy;
}

void OverseasAdsManager::OnExpose(Format format) {
    static const OppoGameAnalyticsManager::AdFormat kFormats[] = {
        OppoGameAnalyticsManager::AdFormat::AppOpen, OppoGameAnalyticsManager::AdFormat::Interstitial,
        OppoGameAnalyticsManager::AdFormat::Rewarded, OppoGameAnalyticsManager::AdFormat::Banner};
    const std::string ids[] = {openScreenId, interstitialId, rewardId, bannerId};
    const OppoGameAnalyticsManager::AdFormat oppoFormat = kFormats[static_cast<int>(format)];
    // A copy, because the posted task runs later and must not reach back into the manager.
    const std::string placement = ids[static_cast<int>(format)];
    // The tracking manager is a scene component: its report runs on the main thread.
    ThreadedCallbackManager::AddCallback([oppoFormat, placement] {
        // Checked inside the task, since the tracking manager may go away between posting and
        // running. Without an initialised one the exposure report is dropped.
        if (!OppoGameAnalyticsManager::Exists()) return;
        OppoGameAnalyticsManager& tracking = OppoGameAnalyticsManager::Instance();
        if (!tracking.IsInitialized()) return;
        tracking.TrackAdExposeRevenue(OppoGameAnalyticsManager::AdSDK::OPPO, oppoFormat, placement, 0,
                                      OppoGameAnalyticsManager::Currency::USD);
    });
    // The exchange reads and clears the flag in one step, so one show pays at most once: the first
    // exposure finds true and posts the reward, a repeated one finds false. An exposure with no
    // show armed pays nothing.
    if (format == Format::Rewarded && rewardOpen_.exchange(false)) ThreadedCallbackManager::AddCallback(RewardCallback());
}

// Runs the start as one sequence: the first exception is logged and skips the remaining steps,
// while those already done stay in force. The callback manager is ensured first because exposures
// post their work to it.
void OverseasAdsManager::InitSDK() {
    ThreadedCallbackManager::EnsureInstance();
    try {
        engine::Log::Info("overseaSdk init ");
        // Checks the classes before the first bridge call, including the banner's, which is not
        // used until OnInitComplete. One missing class therefore stops the start before the SDK is
        // touched.
        for (std::string_view cls : {platform::kAdBridgeManagerClass, platform::kAdBridgeInterstitialClass,
                                     platform::kAdBridgeRewardedClass, platform::kAdBridgeTemplateClass,
                                     platform::kAdBridgeAppOpenClass}) {
            if (!JavaBridge::HasClass(cls)) throw JavaException(std::string(platform::kClassNotFound), std::string(cls));
        }
        JavaObjectPtr act = GetActivity();
        if (!act) throw JavaException(std::string(platform::kNullPointer), "no activity: the application cannot be fetched");
        {
            std::lock_guard guard(objLock_);
            activity = act;
        }
        JavaBridge::Call(act, "getApplication");

        auto init = std::make_shared<OverSeaAdsSdkInitCallBack>();
        std::shared_ptr<Link> link = link_;
        init->initComplete = [link] { link->With([](OverseasAdsManager& self) { self.OnInitComplete(); }); };
        // Registered before the SDK starts, so that its completion report finds a callback
        // waiting.
        JavaBridge::CallStatic(platform::kAdBridgeManagerClass, "SetCallback", {init});
        JavaBridge::CallStatic(platform::kAdBridgeManagerClass, "InitSdkByActivity",
                               {act, appid, std::monostate{}, std::monostate{}});

        JavaObjectPtr inter = JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kAdBridgeInterstitialClass, "getInstance");
        JavaObjectPtr rewarded = JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kAdBridgeRewardedClass, "getInstance");
        JavaObjectPtr splash = JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kAdBridgeAppOpenClass, "getInstance");
        {
            // Stores the three objects under one lock; the calls below go on with the local
            // copies, so objLock_ is not held during bridge calls.
            std::lock_guard guard(objLock_);
            interstitialObject = inter;
            rewardedObject = rewarded;
            splashObject = splash;
        }
        // The app-open ad gets just its callback here. Its Init, position id and first request
        // belong to OnInitComplete.
        JavaBridge::Call(splash, "SetCallback", {MakeProxy(Format::AppOpen)});

        // The callback is set before the request, so the answer to the first load is not missed.
        // The rewarded ad below keeps the same order.
        auto interProxy = MakeProxy(Format::Interstitial);
        JavaBridge::Call(inter, "Init", {act});
        engine::Log::Info("interstitialObject Init");
        JavaBridge::Call(inter, "SetCallback", {interProxy});
        engine::Log::Info("interstitialObject SetCallback");
        JavaBridge::Call(inter, "reqInterstitialAd", {interstitialId});
        engine::Log::Info("interstitialObject reqInterstitialAd");

        auto rewardProxy = MakeProxy(Format::Rewarded);
        JavaBridge::Call(rewarded, "Init", {act});
        JavaBridge::Call(rewarded, "SetCallback", {rewardProxy});
        JavaBridge::Call(rewarded, "reqRewardAd", {rewardId});
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] bridge start stopped: ") + e.what());
    }
}

// Reached through the link, so the link's lock is held until it returns. Its own try block keeps a
// bridge failure from passing back into the Java callback.
void OverseasAdsManager::OnInitComplete() {
    try {
        engine::Log::Info("SDK Inited");
        JavaObjectPtr act = Object(activity);
        JavaObjectPtr splash = Object(splashObject);
        // Ends the whole set-up, the banner's included, because both parts share one try block.
        if (!splash) throw JavaException(std::string(platform::kNullPointer), "no app-open ad object");
        JavaBridge::Call(splash, "Init", {act});
        engine::Log::Info("splashObject,activity");
        JavaBridge::Call(splash, "SetPosId", {openScreenId});
        engine::Log::Info("SetPosId,openScreenId");
        JavaBridge::Call(splash, "reqAppOpenAd");
        engine::Log::Info("reqAppOpenAd");
        JavaBridge::Call(splash, "resumeReqAppOpenAd");
        // Set once the app-open calls have gone through, as OnApplicationPause shows no ad before
        // that. A banner failure below leaves it true.
        isSplashInited = true;

        auto proxy = MakeProxy(Format::Banner);
        JavaObjectPtr banner = JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kAdBridgeTemplateClass, "getInstance");
        {
            std::lock_guard guard(objLock_);
            bannerObject = banner;
        }
        engine::Log::Info("banner getInstance");
        JavaBridge::Call(banner, "Init", {act});
        engine::Log::Info("banner Init");
        JavaBridge::Call(banner, "SetCallback", {proxy});
        engine::Log::Info("banner SetCallback");
        JavaBridge::Call(banner, "reqTemplateAd", {bannerId});
        engine::Log::Info("banner reqTemplateAd");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] bridge set-up after start stopped: ") + e.what());
    }
}

void OverseasAdsManager::ShowNormalInterstitial() {
    engine::Log::Info("InterstitialAdActivity ShowNormalInterstitial");
    ShowInterstitial();
}

// Does nothing but log while InitSDK has not stored the interstitial object. A bridge failure is
// logged and not passed to the caller.
void OverseasAdsManager::ShowInterstitial() {
    engine::Log::Info("InterstitialAdActivity Show Intersitial");
    try {
        if (JavaObjectPtr inter = Object(interstitialObject)) JavaBridge::Call(inter, "showInterstitialAd");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] showInterstitialAd failed: ") + e.what());
    }
}

bool OverseasAdsManager::RewardedAdsIsReady() const {
    try {
        JavaObjectPtr rewarded = Object(rewardedObject);
        // A null object gives false without a bridge call, so this can be asked before InitSDK.
        return rewarded && JavaBridge::CallAs<bool>(rewarded, "isReady");
    } catch (const std::exception& e) {
        // A failing bridge cannot show an ad: "not ready".
        engine::Log::Error(e.what());
        return false;
    }
}

void OverseasAdsManager::PlayerRewardAds() {
    JavaObjectPtr rewarded = Object(rewardedObject);
    if (!rewarded) return;
    // Both flags are set before the bridge call, because the exposure may be reported before
    // showRewardAd returns and would otherwise find nothing armed. A closed flag left over from
    // the previous ad would make the error callback treat this ad's failure as the next ad's load
    // and leave the reward armed.
    rewardClosed_ = false;
    rewardOpen_ = true;
    try {
        JavaBridge::Call(rewarded, "showRewardAd");
    } catch (const std::exception& e) {
        // The show failed, so the reward is disarmed and a later exposure cannot pay for it.
        rewardOpen_ = false;
        engine::Log::Error(std::string("[OverseasAds] showRewardAd failed: ") + e.what());
    }
}

// Shows the app-open ad on the return to the foreground. The logged value is the pause flag
// itself, so "Resume: False" marks that return.
void OverseasAdsManager::OnApplicationPause(bool paused) {
    engine::Log::Info(std::string("AppOpenAdActivity Resume: ") + (paused ? "True" : "False"));
    if (paused) return;
    JavaObjectPtr splash = Object(splashObject);
    if (!splash || !isSplashInited) return;
    try {
        JavaBridge::Call(splash, "resumeShowAppOpenAd");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] resumeShowAppOpenAd failed: ") + e.what());
    }
}

void OverseasAdsManager::OnApplicationFocus(bool focused) {
    engine::Log::Info(std::string("AppOpenAdActivity Focus: ") + (focused ? "True" : "False"));
}

// Asks for the app-open ad on demand, through the same bridge call as the return to the
// foreground. The last log line is written even when that call has failed.
void OverseasAdsManager::ShowOpenApp() {
    engine::Log::Info("AppOpenAdActivity Show  Open App");
    JavaObjectPtr splash = Object(splashObject);
    if (!splash) {
        engine::Log::Info("AppOpenAdActivity is null");
        return;
    }
    engine::Log::Info("AppOpenAdActivity splashObject != null");
    try {
        JavaBridge::Call(splash, "resumeShowAppOpenAd");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] resumeShowAppOpenAd failed: ") + e.what());
    }
    engine::Log::Info("AppOpenAdActivity resumeShowAppOpenAd");
}

// Shows the banner by requesting it again under the same id. Until OnInitComplete has stored the
// banner object there is no request, but the closing log line is still written with the object's
// text.
void OverseasAdsManager::ShowBannerOfBridge() {
    engine::Log::Info("TemplateAdActivity  Show Banner");
    JavaObjectPtr banner = Object(bannerObject);
    try {
        if (banner) JavaBridge::Call(banner, "reqTemplateAd", {bannerId});
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OverseasAds] reqTemplateAd failed: ") + e.what());
    }
    engine::Log::Info("TemplateAdActivity  Show Banner1  end" + platform::JavaValueText(JavaValue(banner)));
}
