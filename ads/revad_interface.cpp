/*
 * Starts the Java push bridge step by step and turns its reports into log lines. InitRevadBridge
 * obtains the activity and the bridge object, registers a RevadCallBack and then calls Initialize;
 * an exception on the way ends the sequence with false. Reports arrive through
 * RevadCallBack::Invoke, which uses only the static ResultLine and none of the starter's fields.
 */
#include "ads/revad_interface.h"

#include "engine/base/log.h"
#include "platform/desktop_java_classes.h"

using platform::JavaBridge;
using platform::JavaException;
using platform::JavaValue;

bool RevadInterface::InitRevadBridge() {
    try {
        engine::Log::Info("InitRevadBridge:");
        context = JavaBridge::CurrentActivity();
        // Thrown rather than returned, so a missing class shares the catch below with failing
        // calls.
        if (!JavaBridge::HasClass(platform::kRevadBridgeClass))
            throw JavaException(std::string(platform::kClassNotFound), std::string(platform::kRevadBridgeClass));
        mAndroidJavaClass = true;
        engine::Log::Info("GetAndroidClass:1");
        mAndroidJavaObject = JavaBridge::CallStaticAs<platform::JavaObjectPtr>(platform::kRevadBridgeClass, "getInstance");
        engine::Log::Info("getInstance:" + (mAndroidJavaObject ? "<" + mAndroidJavaObject->ClassName() + ">" : std::string()));
        if (!mAndroidJavaObject)
            throw JavaException(std::string(platform::kNullPointer), "RevadBridge.getInstance returned null");
        // Registered before Initialize, so a report raised during initialization already has a
        // receiver.
        JavaBridge::Call(mAndroidJavaObject, "SetCallback", {std::make_shared<RevadCallBack>()});
        engine::Log::Info("SetCallback:");
        JavaBridge::Call(mAndroidJavaObject, "Initialize", {context});
        engine::Log::Info("CallInitialize:");
        return true;
    } catch (const std::exception& e) {
        // Fields filled before the failure keep their values, so mAndroidJavaClass may be true
        // although the result is false.
        engine::Log::Error(std::string("[Revad] push bridge start failed: ") + e.what());
        return false;
    }
}

std::string RevadInterface::ResultLine(const std::string& type, int code, const std::string& message) {
    return "Callback Type;" + type + "    code:" + std::to_string(code) + "Message: " + message;
}

RevadCallBack::RevadCallBack() : JavaProxy(std::string(platform::kRevadCallBack)) {}

JavaValue RevadCallBack::Invoke(const std::string& method, const platform::JavaArgs& args) {
    if (method != "ShowResult" || args.size() != 3)
        throw JavaException(std::string(platform::kNoSuchMethod), method);
    auto text = [](const JavaValue& v) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return std::string();
    };
    // A code that is not an int32 is logged as 0, a text that is not a string as empty.
    const int32_t* code = std::get_if<int32_t>(&args[1]);
    engine::Log::Info(RevadInterface::ResultLine(text(args[0]), code ? *code : 0, text(args[2])));
    return {};
}
