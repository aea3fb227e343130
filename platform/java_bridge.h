#pragma once
// Stand-in for the engine's Java bridge to the Android side.
//
// On Android the game reaches Java classes of the application package by their names
// (static and instance calls, static fields, interface proxies that Java calls back on
// its own threads, the current activity). Here the "Java side" is a registry of
// in-process classes registered by their Java names. Every call is recorded so tests can
// read what the game sent, and failures are raised the way a real bridge raises them
// (JavaException with the Java exception's class name), so every caller's catch-and-log
// path can be exercised. Thread-safe: the registry and the call records take a lock;
// class bodies run outside it, so a body may call back into the bridge.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class JavaObject;
class JavaProxy;
using JavaObjectPtr = std::shared_ptr<JavaObject>;
using JavaProxyPtr = std::shared_ptr<JavaProxy>;

// One argument or result. monostate is Java null (and the result of a void method).
using JavaValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObjectPtr, JavaProxyPtr>;
using JavaArgs = std::vector<JavaValue>;

// Argument conversion for the typed call forms: texts become std::string, other values
// go into the variant as they are.
inline JavaValue ToJavaValue(const char* text) { return std::string(text ? text : ""); }
inline JavaValue ToJavaValue(std::string_view text) { return std::string(text); }
inline JavaValue ToJavaValue(std::string text) { return text; }
template <class T>
    requires std::is_constructible_v<JavaValue, T&&> && (!std::is_convertible_v<T&&, std::string_view>)
JavaValue ToJavaValue(T&& value) {
    return JavaValue(std::forward<T>(value));
}

// "null", "true", "12", "\"text\"", "<com.example.Cls>", "<proxy com.example.Callback>".
std::string JavaValueText(const JavaValue& value);

// What a real bridge throws when the Java side fails: `javaClass` is the Java exception's
// class name, what() is "<javaClass>: <message>" as the real bridge's message reads.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message);
    const std::string& JavaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

// Exception class names used by the stand-in itself.
inline constexpr std::string_view kClassNotFound = "java.lang.ClassNotFoundException";
inline constexpr std::string_view kNoSuchMethod = "java.lang.NoSuchMethodError";
inline constexpr std::string_view kNoSuchField = "java.lang.NoSuchFieldError";
inline constexpr std::string_view kIllegalArgument = "java.lang.IllegalArgumentException";
inline constexpr std::string_view kNullPointer = "java.lang.NullPointerException";

using JavaMethod = std::function<JavaValue(const JavaArgs& args)>;

// An instance on the "Java side". Desktop classes fill its methods and fields when they
// make it; the game reaches it only through JavaBridge::Call / Get.
class JavaObject {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& ClassName() const { return className_; }
    JavaObject& Define(std::string method, JavaMethod body);
    JavaObject& SetField(std::string field, JavaValue value);

private:
    friend class JavaBridge;
    std::string className_;
    mutable std::mutex mutex_;
    std::map<std::string, JavaMethod, std::less<>> methods_;
    std::map<std::string, JavaValue, std::less<>> fields_;
};

// A game-side object implementing a Java interface (the engine's proxy class). The
// Java side calls Invoke, often from a thread of its own; an implementation that changes
// game state must hand the work to the main thread (ads/threaded_callback.h).
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    const std::string& InterfaceName() const { return interfaceName_; }
    // Called by the Java side. An unknown method should throw JavaException(kNoSuchMethod).
    virtual JavaValue Invoke(const std::string& method, const JavaArgs& args) = 0;

private:
    std::string interfaceName_;
};

// A Java class: static methods and static fields, registered under its Java name.
struct JavaClassDef {
    std::string name;
    std::map<std::string, JavaMethod, std::less<>> staticMethods;
    std::map<std::string, JavaValue, std::less<>> staticFields;
};

// One call that reached the bridge, in order, whether it succeeded or not.
struct JavaCall {
    enum class Kind { Static, Instance, GetStatic, Get, Proxy };
    Kind kind = Kind::Static;
    std::string className;  // the class, the instance's class, or the proxy's interface
    std::string member;     // method or field name
    JavaArgs args;
    std::thread::id thread;
    std::string exception;  // empty when it succeeded, else the Java exception's class name
};

class JavaBridge {
public:
    // Registers (or replaces) a class. Tests replace desktop classes with scripted fakes.
    static void RegisterClass(JavaClassDef def);
    static void UnregisterClass(std::string_view name);
    static bool HasClass(std::string_view name);

    // Throws JavaException(kClassNotFound / kNoSuchMethod / kNoSuchField) like a real
    // bridge, and passes on whatever the Java body throws.
    static JavaValue CallStatic(std::string_view className, std::string_view method, JavaArgs args = {});
    static JavaValue GetStatic(std::string_view className, std::string_view field);
    static JavaValue Call(const JavaObjectPtr& object, std::string_view method, JavaArgs args = {});
    static JavaValue Get(const JavaObjectPtr& object, std::string_view field);

    // The Java side calling a game proxy (recorded like the other calls). Runs on the
    // calling thread; desktop classes use it from RunOnJavaThread.
    static JavaValue InvokeProxy(const JavaProxyPtr& proxy, const std::string& method, JavaArgs args = {});

    // Typed forms: the result converted to T (int32_t, int64_t, bool, float, double,
    // std::string, JavaObjectPtr; void discards). A result of another type throws
    // JavaException(kIllegalArgument); a null result gives "" / nullptr / 0 / false.
    template <class T = void, class... A>
    static T CallStaticAs(std::string_view className, std::string_view method, A&&... args) {
        return As<T>(CallStatic(className, method, JavaArgs{ToJavaValue(std::forward<A>(args))...}));
    }
    template <class T = void, class... A>
    static T CallAs(const JavaObjectPtr& object, std::string_view method, A&&... args) {
        return As<T>(Call(object, method, JavaArgs{ToJavaValue(std::forward<A>(args))...}));
    }
    template <class T>
    static T GetStaticAs(std::string_view className, std::string_view field) {
        return As<T>(GetStatic(className, field));
    }

    template <class T>
    static T As(const JavaValue& value);

    // The activity: the static "currentActivity" of the engine's Java player class.
    static constexpr std::string_view kPlayerClass = "com.unity3d.player.UnityPlayer";
    static JavaObjectPtr CurrentActivity();

    // The "Java thread": one worker that runs posted work in order, as Java threads call
    // back into the game. WaitJavaThreadIdle returns once everything posted so far ran.
    static void RunOnJavaThread(std::function<void()> work);
    static void WaitJavaThreadIdle();

    // Call records (tests).
    static std::vector<JavaCall> Calls();
    static std::vector<JavaCall> CallsTo(std::string_view className, std::string_view member = {});
    static void ClearCalls();

    // Drops every class and record (tests); RegisterDesktopJavaClasses puts them back.
    static void Reset();
};

template <class T>
T JavaBridge::As(const JavaValue& value) {
    if constexpr (std::is_void_v<T>) {
        (void)value;
        return;
    } else {
        if (std::holds_alternative<std::monostate>(value)) return T{};
        if constexpr (std::is_same_v<T, int32_t>) {
            if (auto* v = std::get_if<int32_t>(&value)) return *v;
        } else if constexpr (std::is_same_v<T, int64_t>) {
            if (auto* v = std::get_if<int64_t>(&value)) return *v;
            if (auto* v = std::get_if<int32_t>(&value)) return *v;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            if (auto* v = std::get_if<float>(&value)) return static_cast<T>(*v);
            if (auto* v = std::get_if<double>(&value)) return static_cast<T>(*v);
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                             std::is_same_v<T, JavaObjectPtr> || std::is_same_v<T, JavaProxyPtr>) {
            if (auto* v = std::get_if<T>(&value)) return *v;
        } else {
            static_assert(sizeof(T) == 0, "unsupported Java result type");
        }
        throw JavaException(std::string(kIllegalArgument), "unexpected result type " + JavaValueText(value));
    }
}

// The accessibility module's motion callback: the module calls OnMotionEvent(code, x, y)
// on its own thread; "MotionDown", "MotionUp" and "MotionMove" run the matching action with
// x and y when it is set, any other code is ignored. Set the actions before handing the
// proxy over; they run on the calling thread, so an action that touches game state must
// pass the work to the main thread.
class IHostBridge final : public JavaProxy {
public:
    static constexpr std::string_view kInterface = "com.Dazevar.AccessibilityExpand.IHostBridge";
    using MotionAction = std::function<void(float x, float y)>;

    IHostBridge() : JavaProxy(std::string(kInterface)) {}

    void OnMotionEvent(std::string_view eventCode, float x, float y) const;
    JavaValue Invoke(const std::string& method, const JavaArgs& args) override;

    MotionAction motionDown, motionUp, motionMove;
};

}  // namespace platform
