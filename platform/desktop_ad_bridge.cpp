// The desktop's ad bridge and push bridge classes (see desktop_java_classes.h).

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/console/debug_console.h"
#include "platform/ad_screen.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "platform/mediation_sdk.h"

namespace platform {

namespace {

// Guards the set below. Java methods may be called from several threads while the failures are
// being changed, so each use of the set takes this lock first.
std::mutex& FailLock() {
    static std::mutex lock;
    return lock;
}

// Holds "Class.method" or "Class.*" entries. The transparent comparator lets a string_view be
// looked up without building a string.
std::set<std::string, std::less<>>& Failing() {
    static std::set<std::string, std::less<>> failing;
    return failing;
}

// Checks which kind of value the argument holds, not whether the pointer inside is set.
bool IsObject(const JavaValue& v) { return std::holds_alternative<JavaObjectPtr>(v); }
bool IsProxy(const JavaValue& v) { return std::holds_alternative<JavaProxyPtr>(v); }
// A Java null arrives as monostate, so optional string arguments accept either form.
bool IsStringOrNull(const JavaValue& v) {
    return std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v);
}

// Answers a call whose arguments fit no method, as Java would, by throwing with the call spelled
// out: arguments a and b to Init give "no overload for Class.Init(a, b)".
[[noreturn]] void BadArguments(std::string_view cls, std::string_view method, const JavaArgs& args) {
    std::string text = std::string(cls) + "." + std::string(method) + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + JavaValueText(args[i]);
    throw JavaException(std::string(kIllegalArgument), "no overload for " + text + ")");
}

// The Java side calling a game proxy on the Java thread; a proxy that throws is logged.
void Report(const JavaProxyPtr& proxy, std::string method, JavaArgs args = {}) {
    // With no callback registered the report is dropped. Otherwise the lambda holds its own
    // reference, so a proxy replaced in the meantime still lives until this call has run.
    if (!proxy) return;
    JavaBridge::RunOnJavaThread([proxy, method = std::move(method), args = std::move(args)]() mutable {
        try {
            JavaBridge::InvokeProxy(proxy, method, std::move(args));
        } catch (const std::exception& e) {
            engine::Log::Error("[AdBridge] callback " + method + " failed: " + e.what());
        }
    });
}

// One ad object of the bridge: loads, shows and reports to its AdsCallback proxy.
struct BridgeAd {
    MediationFormat format = MediationFormat::Interstitial;
    std::string className;
    // Guards the proxy, the position id and the two flags, which are touched both by the threads
    // calling the Java methods and by the main thread.
    std::mutex lock;
    JavaProxyPtr proxy;
    std::string posId;
    // An ad goes from idle to loading to loaded, and Show takes it back to idle. A failed load
    // returns straight to idle, so it can be requested again.
    bool loading = false;
    bool loaded = false;

    // Copies the proxy out, so the lock is free again before anything is reported to it.
    JavaProxyPtr Proxy() {
        std::lock_guard guard(lock);
        return proxy;
    }
};

void ShowBannerStrip(const std::string& posId) { AdScreen::ShowBanner(false, "Test banner  " + posId, false); }

void FinishLoad(const std::shared_ptr<BridgeAd>& ad);

// Can be called from any thread and returns at once; the outcome arrives later through the
// callback.
void Load(const std::shared_ptr<BridgeAd>& ad, std::string posId) {
    {
        std::lock_guard guard(ad->lock);
        // An empty id means "the same as before", which is how the automatic reloads call this. A
        // new id is stored even when the request itself is ignored below.
        if (!posId.empty()) ad->posId = std::move(posId);
        // One load at a time, and a ready ad is not loaded again. The repeated request gets no
        // callback of its own.
        if (ad->loading || ad->loaded) return;
        // Set before posting, so a second request made before the main thread gets to run finds
        // it.
        ad->loading = true;
    }
    // The SDK's settings are main-thread state: the delay is chosen there.
    MediationSdk::PostToMain([ad] {
        const SdkBehaviour behaviour = MediationSdk::Behaviour(ad->format);
        const auto& timings = MediationSdk::GetTimings();
        // The behaviour picks only the delay here; success or failure is decided when the delay is
        // over.
        const double delay = behaviour == SdkBehaviour::SlowLoad ? timings.slowLoadSeconds : timings.loadSeconds;
        MediationSdk::PostToMainAfter(delay, [ad] { FinishLoad(ad); });
    });
}

void FinishLoad(const std::shared_ptr<BridgeAd>& ad) {
    // Read afresh, so a behaviour switched during the delay decides the result of a load already
    // under way.
    const SdkBehaviour now = MediationSdk::Behaviour(ad->format);
    std::string posId;
    {
        std::lock_guard guard(ad->lock);
        // Both flags change under one lock, so no other thread can see the ad as neither loading
        // nor loaded when the load has succeeded.
        ad->loading = false;
        ad->loaded = now != SdkBehaviour::NoFill && now != SdkBehaviour::LoadError;
        posId = ad->posId;
    }
    if (now == SdkBehaviour::NoFill) return Report(ad->Proxy(), "onAdError", {int32_t{204}, std::string("No Fill")});
    if (now == SdkBehaviour::LoadError)
        return Report(ad->Proxy(), "onAdError", {int32_t{-1009}, std::string("Network error (simulated)")});
    Report(ad->Proxy(), "onAdLoaded");
    // A banner has no show call: it goes on screen as soon as it is loaded and is reported as
    // exposed right after.
    if (ad->format == MediationFormat::Banner) {
        ShowBannerStrip(posId);
        Report(ad->Proxy(), "onAdExpose");
    }
}

// The whole show runs on the main thread, where AdScreen and the SDK settings belong, so the Java
// call returns before the ad is up.
void Show(const std::shared_ptr<BridgeAd>& ad) {
    MediationSdk::PostToMain([ad] {
        {
            std::lock_guard guard(ad->lock);
            if (!ad->loaded) {
                // Uses the field directly because the lock is already held; Proxy() would lock the
                // same non-recursive mutex again.
                Report(ad->proxy, "onAdError", {int32_t{-1}, std::string("No ad is ready")});
                return;
            }
            // Each load pays for one show. A second Show before the next load ends takes the
            // branch above and reports an error.
            ad->loaded = false;
        }
        const SdkBehaviour behaviour = MediationSdk::Behaviour(ad->format);
        if (behaviour == SdkBehaviour::DisplayFailure) {
            Report(ad->Proxy(), "onAdError", {int32_t{-4205}, std::string("The ad could not be shown (simulated)")});
            // The ready ad was used up by the failed attempt, so a new load starts with the same
            // position id.
            Load(ad, {});
            return;
        }
        const auto& timings = MediationSdk::GetTimings();
        AdScreen::FullScreen screen;
        screen.network = "OppoSeasAds bridge";
        switch (ad->format) {
            case MediationFormat::Rewarded:
                screen.title = "Rewarded ad";
                screen.seconds = timings.rewardedSeconds;
                break;
            case MediationFormat::AppOpen:
                screen.title = "App-open ad";
                screen.seconds = timings.appOpenSeconds;
                break;
            default:
                screen.title = "Interstitial ad";
                screen.seconds = timings.interstitialSeconds;
                break;
        }
        // With this behaviour the usual onAdExpose at opening is left out and sent after the close
        // reports instead.
        const bool lateExposure = behaviour == SdkBehaviour::CloseBeforeReward;
        screen.onClose = [ad, lateExposure] {
            // Fetched at closing time, so a callback set while the ad was showing receives the
            // close reports.
            JavaProxyPtr proxy = ad->Proxy();
            Report(proxy, "onAdClose");
            Report(proxy, "onAdDismissed");
            // A misbehaving bridge reports the exposure after the ad closed.
            if (lateExposure) Report(proxy, "onAdExpose");
            // The next ad is loaded without being asked for, so the game can show again after the
            // load delay.
            Load(ad, {});
        };
        screen.onLearnMore = [ad] { Report(ad->Proxy(), "onAdClick"); };
        // Copied now because the next line moves the screen's data away.
        const double seconds = screen.seconds;
        AdScreen::Open(std::move(screen));
        if (lateExposure) {
            // Closes halfway, so a 30 s ad ends after 15 s. Close accepts this because closeEarly
            // was left at its default of true.
            MediationSdk::PostToMainAfter(seconds / 2, [] { AdScreen::Close(); });
            return;
        }
        Report(ad->Proxy(), "onAdExpose");
        // Sends the exposure a second time for the same show, to try out a game that must count it
        // once.
        if (behaviour == SdkBehaviour::RewardTwice) Report(ad->Proxy(), "onAdExpose");
    });
}

// Registers one ad class: static getInstance and the instance methods every format shares.
// `extra` adds the format's own methods.
void RegisterAdClass(std::string_view className, MediationFormat format,
                     const std::function<void(JavaObject&, const std::shared_ptr<BridgeAd>&)>& extra) {
    // One ad per class, shared by the lambdas below, which keep it alive after this function
    // returns.
    auto ad = std::make_shared<BridgeAd>();
    ad->format = format;
    ad->className = std::string(className);
    auto object = std::make_shared<JavaObject>(std::string(className));
    const std::string cls(className);
    object->Define("Init", [cls](const JavaArgs& args) -> JavaValue {
        // The simulated failure is tested before the arguments, so a call set to fail throws that
        // error even when its arguments are wrong too.
        FailIfAsked(cls, "Init");
        if (args.size() != 1 || !IsObject(args[0])) BadArguments(cls, "Init", args);
        return {};
    });
    object->Define("SetCallback", [cls, ad](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "SetCallback");
        if (args.size() != 1 || !IsProxy(args[0])) BadArguments(cls, "SetCallback", args);
        std::lock_guard guard(ad->lock);
        // Replaces any earlier callback; reports made from now on go to the new one.
        ad->proxy = std::get<JavaProxyPtr>(args[0]);
        return {};
    });
    // Adds the format's methods before the class is registered, so getInstance cannot hand out a
    // half-built object.
    extra(*object, ad);
    JavaClassDef def{cls, {}, {}};
    def.staticMethods["getInstance"] = [cls, object](const JavaArgs&) -> JavaValue {
        FailIfAsked(cls, "getInstance");
        return object;
    };
    JavaBridge::RegisterClass(std::move(def));
}

// Makes a request method that takes exactly one string, the position id. Its work is done by Load,
// so repeated requests are ignored in the same way.
JavaMethod Requester(std::string cls, std::string method, std::shared_ptr<BridgeAd> ad) {
    return [cls, method, ad](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, method);
        if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) BadArguments(cls, method, args);
        Load(ad, std::get<std::string>(args[0]));
        return {};
    };
}

// Makes a show method that ignores its arguments. It returns at once even if no ad is ready; that
// case is reported through onAdError.
JavaMethod Shower(std::string cls, std::string method, std::shared_ptr<BridgeAd> ad) {
    return [cls, method, ad](const JavaArgs&) -> JavaValue {
        FailIfAsked(cls, method);
        Show(ad);
        return {};
    };
}

void RegisterAdBridge() {
    // The SDK start and its init callback proxy.
    struct Manager {
        std::mutex lock;
        JavaProxyPtr callback;
    };
    // Shared by the two lambdas that set and read the callback, so it outlives this function.
    auto manager = std::make_shared<Manager>();
    const std::string cls(kAdBridgeManagerClass);
    JavaClassDef def{cls, {}, {}};
    def.staticMethods["SetCallback"] = [cls, manager](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "SetCallback");
        if (args.size() != 1 || !IsProxy(args[0])) BadArguments(cls, "SetCallback", args);
        std::lock_guard guard(manager->lock);
        manager->callback = std::get<JavaProxyPtr>(args[0]);
        return {};
    };
    def.staticMethods["InitSdkByActivity"] = [cls, manager](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "InitSdkByActivity");
        // Expects an object, a string, and two strings that may each be null. Their values are
        // checked for type but not used.
        if (args.size() != 4 || !IsObject(args[0]) || !std::holds_alternative<std::string>(args[1]) ||
            !IsStringOrNull(args[2]) || !IsStringOrNull(args[3]))
            BadArguments(cls, "InitSdkByActivity", args);
        // Two steps: first onto the main thread, where the timings are read, then the start-up
        // delay.
        MediationSdk::PostToMain([manager] {
            MediationSdk::PostToMainAfter(MediationSdk::GetTimings().initSeconds, [manager] {
                // Read when the delay ends, so a callback set after InitSdkByActivity but before
                // this point is still told.
                JavaProxyPtr callback;
                {
                    std::lock_guard guard(manager->lock);
                    callback = manager->callback;
                }
                // The partial results are reported first and onInitComplete last, so the game
                // hears of the whole start after its parts.
                Report(callback, "onStrategyInitComplete");
                Report(callback, "onMixAdInitComplete");
                Report(callback, "onChannelInitComplete", {int32_t{0}, std::monostate{}});
                Report(callback, "onInitComplete");
            });
        });
        return {};
    };
    def.staticMethods["OpenDebugPlane"] = [cls](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "OpenDebugPlane");
        if (args.size() != 1 || !IsObject(args[0])) BadArguments(cls, "OpenDebugPlane", args);
        engine::Log::Info("[AdBridge] the bridge's debug screen would open here");
        return {};
    };
    JavaBridge::RegisterClass(std::move(def));

    RegisterAdClass(kAdBridgeInterstitialClass, MediationFormat::Interstitial, [](JavaObject& o, const auto& ad) {
        const std::string c(kAdBridgeInterstitialClass);
        o.Define("reqInterstitialAd", Requester(c, "reqInterstitialAd", ad));
        o.Define("showInterstitialAd", Shower(c, "showInterstitialAd", ad));
    });
    RegisterAdClass(kAdBridgeRewardedClass, MediationFormat::Rewarded, [](JavaObject& o, const auto& ad) {
        const std::string c(kAdBridgeRewardedClass);
        o.Define("reqRewardAd", Requester(c, "reqRewardAd", ad));
        o.Define("showRewardAd", Shower(c, "showRewardAd", ad));
        // Answers from the flag at once: true from a successful load until the ad is shown.
        o.Define("isReady", [c, ad](const JavaArgs&) -> JavaValue {
            FailIfAsked(c, "isReady");
            std::lock_guard guard(ad->lock);
            return ad->loaded;
        });
    });
    RegisterAdClass(kAdBridgeTemplateClass, MediationFormat::Banner, [](JavaObject& o, const auto& ad) {
        const std::string c(kAdBridgeTemplateClass);
        o.Define("reqTemplateAd", [c, ad](const JavaArgs& args) -> JavaValue {
            FailIfAsked(c, "reqTemplateAd");
            if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) BadArguments(c, "reqTemplateAd", args);
            std::string posId = std::get<std::string>(args[0]);
            bool loaded = false;
            {
                std::lock_guard guard(ad->lock);
                // A banner's flag stays set after its first successful load, since Show, which
                // clears it, is not called for this class. Later requests therefore bring the
                // strip back without a new load.
                loaded = ad->loaded;
            }
            // A banner already there is put back on screen.
            if (loaded) MediationSdk::PostToMain([posId] { ShowBannerStrip(posId); });
            else Load(ad, posId);
            return {};
        });
    });
    RegisterAdClass(kAdBridgeAppOpenClass, MediationFormat::AppOpen, [](JavaObject& o, const auto& ad) {
        const std::string c(kAdBridgeAppOpenClass);
        o.Define("SetPosId", [c, ad](const JavaArgs& args) -> JavaValue {
            FailIfAsked(c, "SetPosId");
            if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) BadArguments(c, "SetPosId", args);
            std::lock_guard guard(ad->lock);
            // Kept for later, as the app-open requests below take no id of their own.
            ad->posId = std::get<std::string>(args[0]);
            return {};
        });
        o.Define("reqAppOpenAd", [c, ad](const JavaArgs&) -> JavaValue {
            FailIfAsked(c, "reqAppOpenAd");
            // The empty id leaves the one from SetPosId in place.
            Load(ad, {});
            return {};
        });
        o.Define("resumeReqAppOpenAd", [c, ad](const JavaArgs&) -> JavaValue {
            FailIfAsked(c, "resumeReqAppOpenAd");
            Load(ad, {});
            return {};
        });
        // Shows only a ready ad and otherwise stays silent, unlike the Shower methods, where the
        // game would get onAdError.
        o.Define("resumeShowAppOpenAd", [c, ad](const JavaArgs&) -> JavaValue {
            FailIfAsked(c, "resumeShowAppOpenAd");
            bool loaded = false;
            {
                std::lock_guard guard(ad->lock);
                // Copied so the lock is released before Show, whose posted work takes it again.
                loaded = ad->loaded;
            }
            if (loaded) Show(ad);
            return {};
        });
    });
}

void RegisterRevadBridge() {
    struct Revad {
        std::mutex lock;
        JavaProxyPtr callback;
    };
    auto revad = std::make_shared<Revad>();
    const std::string cls(kRevadBridgeClass);
    auto object = std::make_shared<JavaObject>(cls);
    object->Define("SetCallback", [cls, revad](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "SetCallback");
        if (args.size() != 1 || !IsProxy(args[0])) BadArguments(cls, "SetCallback", args);
        std::lock_guard guard(revad->lock);
        revad->callback = std::get<JavaProxyPtr>(args[0]);
        return {};
    });
    // Reports success straight away, with no delay. The callback must be set before this call, or
    // the result is dropped.
    object->Define("Initialize", [cls, revad](const JavaArgs& args) -> JavaValue {
        FailIfAsked(cls, "Initialize");
        if (args.size() != 1 || !IsObject(args[0])) BadArguments(cls, "Initialize", args);
        JavaProxyPtr callback;
        {
            std::lock_guard guard(revad->lock);
            callback = revad->callback;
        }
        Report(callback, "ShowResult", {std::string("register"), int32_t{0}, std::string("ok")});
        return {};
    });
    JavaClassDef def{cls, {}, {}};
    def.staticMethods["getInstance"] = [cls, object](const JavaArgs&) -> JavaValue {
        FailIfAsked(cls, "getInstance");
        return object;
    };
    JavaBridge::RegisterClass(std::move(def));
}

}  // namespace

// Takes "Class.method" for one call or "Class.*" for the whole class. Turning a single method off
// does not lift a "*" entry for its class, since entries are removed by exact text; removing an
// absent one does nothing.
void SetJavaCallFailure(std::string_view classAndMethod, bool fail) {
    std::lock_guard guard(FailLock());
    if (fail) Failing().insert(std::string(classAndMethod));
    else if (auto it = Failing().find(classAndMethod); it != Failing().end()) Failing().erase(it);
}

void ClearJavaCallFailures() {
    std::lock_guard guard(FailLock());
    Failing().clear();
}

// The Java methods here call this first. For a call "A.Show" it looks for both "A.Show" and "A.*",
// and either one makes it throw.
void FailIfAsked(std::string_view className, std::string_view method) {
    const std::string exact = std::string(className) + "." + std::string(method);
    const std::string any = std::string(className) + ".*";
    {
        // The lock ends with this block, so it is no longer held when the exception is thrown.
        std::lock_guard guard(FailLock());
        if (!Failing().contains(exact) && !Failing().contains(any)) return;
    }
    throw JavaException(std::string(kRuntimeException), "simulated failure of " + exact);
}

void RegisterJavaFailureCommand() {
    engine::DebugConsole::Register("java_fail", "java_fail <java.Class>.<method|*> [off]: make a desktop Java call throw",
                                   [](const std::vector<std::string>& args) {
                                       if (args.empty()) {
                                           engine::DebugConsole::Print("java_fail: name a call, e.g. " +
                                                                       std::string(kAdBridgeRewardedClass) + ".isReady");
                                           return;
                                       }
                                       // Only the exact word "off" restores the call; a missing or
                                       // different second argument makes it fail.
                                       const bool fail = args.size() < 2 || args[1] != "off";
                                       SetJavaCallFailure(args[0], fail);
                                       engine::DebugConsole::Print("java_fail: " + args[0] + (fail ? " fails" : " works"));
                                   });
}

// Makes the bridge classes known to JavaBridge; until then their names cannot be resolved to these
// objects. The console command is registered separately.
void RegisterDesktopAdBridgeClasses() {
    RegisterAdBridge();
    RegisterRevadBridge();
}

}  // namespace platform
