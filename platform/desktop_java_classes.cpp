#include "platform/desktop_java_classes.h"

#include "engine/base/log.h"
#include "platform/java_bridge.h"

namespace platform {

namespace {

bool IsString(const JavaValue& v) { return std::holds_alternative<std::string>(v); }
bool IsInt(const JavaValue& v) { return std::holds_alternative<int32_t>(v); }
bool IsObject(const JavaValue& v) { return std::holds_alternative<JavaObjectPtr>(v); }

[[noreturn]] void BadArguments(std::string_view method, const JavaArgs& args) {
    std::string text = std::string(method) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        // Texts are not shown: one of them is the advertising id.
        text += IsString(args[i]) ? "String" : JavaValueText(args[i]);
    }
    throw JavaException(std::string(kIllegalArgument), "no overload for " + text + ")");
}

void CheckStrings(std::string_view method, const JavaArgs& args, size_t count) {
    if (args.size() != count) BadArguments(method, args);
    for (const JavaValue& a : args)
        if (!IsString(a)) BadArguments(method, args);
}

void RegisterPlayer(const DesktopJavaOptions& options) {
    auto activity = std::make_shared<JavaObject>("android.app.Activity");
    std::string package = options.packageName;
    activity->Define("getPackageName", [package](const JavaArgs&) -> JavaValue { return package; });
    auto application = std::make_shared<JavaObject>("android.app.Application");
    application->Define("getPackageName", [package](const JavaArgs&) -> JavaValue { return package; });
    activity->Define("getApplication", [application](const JavaArgs&) -> JavaValue {
        FailIfAsked("android.app.Activity", "getApplication");
        return application;
    });
    // The activity keeps the host callback the game registers; the desktop has no back key
    // of its own beyond Escape, which the game reads directly.
    auto hostCallback = std::make_shared<JavaProxyPtr>();
    activity->Define("setHostCallBack", [hostCallback](const JavaArgs& args) -> JavaValue {
        FailIfAsked("android.app.Activity", "setHostCallBack");
        if (args.size() != 1 || !std::holds_alternative<JavaProxyPtr>(args[0])) BadArguments("setHostCallBack", args);
        *hostCallback = std::get<JavaProxyPtr>(args[0]);
        return {};
    });
    activity->Define("getHostCallBack", [hostCallback](const JavaArgs&) -> JavaValue { return *hostCallback; });
    JavaClassDef player{std::string(JavaBridge::kPlayerClass), {}, {}};
    player.staticFields["currentActivity"] = activity;
    JavaBridge::RegisterClass(std::move(player));
}

void RegisterTrackUtils() {
    JavaClassDef cls{std::string(kTrackUtilsClass), {}, {}};
    for (std::string method : {"trackGameLevelStart", "trackGameLevelSuccessful", "trackGameLevelFailed"}) {
        cls.staticMethods[method] = [method](const JavaArgs& args) -> JavaValue {
            CheckStrings(method, args, 3);
            engine::Log::Info("[TrackUtils] " + method + " level " + std::get<std::string>(args[2]));
            return {};
        };
    }
    cls.staticMethods["trackAdExposeRevenue"] = [](const JavaArgs& args) -> JavaValue {
        // (String pkg, String gaid, int revenue, String currency, String format, String placement, String sdk)
        if (args.size() != 7 || !IsString(args[0]) || !IsString(args[1]) || !IsInt(args[2]) || !IsString(args[3]) ||
            !IsString(args[4]) || !IsString(args[5]) || !IsString(args[6]))
            BadArguments("trackAdExposeRevenue", args);
        engine::Log::Info("[TrackUtils] trackAdExposeRevenue " + std::get<std::string>(args[4]) + " " +
                          std::get<std::string>(args[6]));
        return {};
    };
    JavaBridge::RegisterClass(std::move(cls));
}

void RegisterTrackApiHelper(const DesktopJavaOptions& options) {
    auto helper = std::make_shared<JavaObject>(std::string(kTrackApiHelperClass));
    std::string region = options.region;
    helper->Define("getRegion", [region](const JavaArgs&) -> JavaValue { return region; });
    JavaClassDef cls{std::string(kTrackApiHelperClass), {}, {}};
    cls.staticFields["INSTANCE"] = helper;
    JavaBridge::RegisterClass(std::move(cls));
}

void RegisterCommonTool(const DesktopJavaOptions& options) {
    JavaClassDef cls{std::string(kCommonToolClass), {}, {}};
    std::string id = options.advertisingId;
    cls.staticMethods["getGAID"] = [id](const JavaArgs& args) -> JavaValue {
        if (args.size() != 1 || !IsObject(args[0])) BadArguments("getGAID", args);
        return id;
    };
    auto text = [](std::string value) { return [value](const JavaArgs&) -> JavaValue { return value; }; };
    cls.staticMethods["GetUserAgent"] = text("Mozilla/5.0 (Linux; Android 8.0.0; Desktop) BubbleShooter");
    cls.staticMethods["getSDKVersion"] = text("26");
    cls.staticMethods["getSystemModel"] = text("Desktop");
    cls.staticMethods["getDeviceBrand"] = text("Desktop");
    cls.staticMethods["getManufacturer"] = text("Desktop");
    JavaBridge::RegisterClass(std::move(cls));
}

void RegisterStoreServices(const DesktopJavaOptions& options) {
    auto availability = std::make_shared<JavaObject>(std::string(kGoogleApiAvailabilityClass));
    int status = options.playServicesStatus;
    availability->Define("isGooglePlayServicesAvailable", [status](const JavaArgs& args) -> JavaValue {
        if (args.size() != 1 || !IsObject(args[0])) BadArguments("isGooglePlayServicesAvailable", args);
        return int32_t{status};
    });
    JavaClassDef api{std::string(kGoogleApiAvailabilityClass), {}, {}};
    api.staticMethods["getInstance"] = [availability](const JavaArgs&) -> JavaValue { return availability; };
    JavaBridge::RegisterClass(std::move(api));

    JavaClassDef compat{std::string(kContextCompatClass), {}, {}};
    compat.staticMethods["checkSelfPermission"] = [](const JavaArgs& args) -> JavaValue {
        if (args.size() != 2 || !IsObject(args[0]) || !IsString(args[1])) BadArguments("checkSelfPermission", args);
        return int32_t{0};
    };
    JavaBridge::RegisterClass(std::move(compat));

    std::string id = options.advertisingId;
    bool limited = options.limitAdTracking;
    JavaClassDef client{std::string(kAdvertisingIdClientClass), {}, {}};
    client.staticMethods["getAdvertisingIdInfo"] = [id, limited](const JavaArgs& args) -> JavaValue {
        if (args.size() != 1 || !IsObject(args[0])) BadArguments("getAdvertisingIdInfo", args);
        auto info = std::make_shared<JavaObject>("com.google.android.gms.ads.identifier.AdvertisingIdClient$Info");
        info->Define("getId", [id](const JavaArgs&) -> JavaValue { return id; });
        info->Define("isLimitAdTrackingEnabled", [limited](const JavaArgs&) -> JavaValue { return limited; });
        return info;
    };
    JavaBridge::RegisterClass(std::move(client));
}

}  // namespace

void RegisterDesktopJavaClasses(const DesktopJavaOptions& options) {
    RegisterPlayer(options);
    RegisterTrackUtils();
    RegisterTrackApiHelper(options);
    RegisterStoreServices(options);
    RegisterCommonTool(options);
    RegisterDesktopAdBridgeClasses();
}

void SendMotionEvent(const JavaProxyPtr& hostBridge, std::string eventCode, float x, float y) {
    if (!hostBridge) return;
    JavaBridge::RunOnJavaThread([hostBridge, code = std::move(eventCode), x, y] {
        try {
            JavaBridge::InvokeProxy(hostBridge, "OnMotionEvent", {code, x, y});
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[Accessibility] OnMotionEvent failed: ") + e.what());
        }
    });
}

}  // namespace platform
