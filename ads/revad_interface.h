#pragma once
// The push bridge: starts the push library the package carries as the Java class
// "com.dazevar.RevadLibrary.RevadBridge", hands it a callback and logs what it reports.
//
// Started once, at the end of the mediation provider's SDK start. A failure of any step
// (missing class, a throwing call) is caught and logged with the step it stopped at; the
// game carries on. Main thread; the callback runs on the Java thread and only logs.

#include <string>

#include "core/singleton.h"
#include "platform/java_bridge.h"

class RevadInterface : public Common::SingletonBase<RevadInterface> {
public:
    // Fire and forget; true when every step ran.
    bool InitRevadBridge();

    // The log line of one report: "Callback Type;" + type + "    code:" + code + "Message: " + message.
    static std::string ResultLine(const std::string& type, int code, const std::string& message);

    platform::JavaObjectPtr mAndroidJavaObject;
    bool mAndroidJavaClass = false;  // the class was found
    platform::JavaObjectPtr context;

private:
    friend class Common::SingletonBase<RevadInterface>;
    RevadInterface() = default;
};

// The Java interface "com.dazevar.RevadLibrary.RevadCallBack"; ShowResult only logs.
class RevadCallBack final : public platform::JavaProxy {
public:
    RevadCallBack();
    platform::JavaValue Invoke(const std::string& method, const platform::JavaArgs& args) override;
};
