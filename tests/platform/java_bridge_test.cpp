/*
 * Tests the bridge that looks up Java classes and members by name and runs C++ functions in their
 * place. A test registers a class as a set of lambdas and fields, calls it through JavaBridge and
 * then reads the bridge's record of calls to see what went through. That record is shared, so the
 * counting cases use class names of their own. Callbacks run on a separate Java thread, and a test
 * waits for that thread to go idle before it reads their results.
 */
#include "platform/java_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/desktop_java_classes.h"
#include "tests/support/test_world.h"

namespace platform {
namespace {

class JavaBridgeTest : public test_world::WorldTest {
protected:
    // Registers the desktop classes before each test, since the cases below look them up by name.
    void SetUp() override { RegisterDesktopJavaClasses(); }
};

TEST_F(JavaBridgeTest, UnknownClassThrowsClassNotFoundAndIsRecorded) {
    try {
        JavaBridge::CallStatic("com.example.Missing", "run");
        // Reached only if the call returns, so a missing exception fails the test instead of
        // slipping past the catch.
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.JavaClass(), kClassNotFound);
        EXPECT_NE(std::string(e.what()).find("com.example.Missing"), std::string::npos);
    }
    auto calls = JavaBridge::CallsTo("com.example.Missing");
    ASSERT_EQ(calls.size(), 1u);
    // A call that fails is recorded as well, together with the Java class name of its exception.
    EXPECT_EQ(calls[0].exception, kClassNotFound);
}

TEST_F(JavaBridgeTest, UnknownMethodAndFieldThrow) {
    EXPECT_THROW(JavaBridge::CallStatic(kTrackUtilsClass, "noSuchMethod"), JavaException);
    EXPECT_THROW(JavaBridge::GetStatic(kTrackUtilsClass, "noSuchField"), JavaException);
    auto activity = JavaBridge::CurrentActivity();
    ASSERT_TRUE(activity);
    try {
        // The activity exists but has no such method, so the exception must name the missing
        // method and not a missing class.
        JavaBridge::Call(activity, "finishAffinity");
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_EQ(e.JavaClass(), kNoSuchMethod);
    }
    // A null object gives a Java exception too, so one catch covers it along with the other
    // failures.
    EXPECT_THROW(JavaBridge::Call(nullptr, "getId"), JavaException);
}

TEST_F(JavaBridgeTest, StaticAndInstanceCallsWithTypedResults) {
    JavaClassDef cls{"com.example.Calc", {}, {}};
    // Arguments arrive as variants, and std::get accepts the exact type only. The plain ints 2 and
    // 3 passed below come in as int32_t.
    cls.staticMethods["add"] = [](const JavaArgs& a) -> JavaValue {
        return std::get<int32_t>(a.at(0)) + std::get<int32_t>(a.at(1));
    };
    cls.staticMethods["make"] = [](const JavaArgs&) -> JavaValue {
        // The object carries a class name of its own, and the calls made on it are recorded under
        // that name.
        auto o = std::make_shared<JavaObject>("com.example.Calc$Box");
        o->Define("label", [](const JavaArgs& a) -> JavaValue { return "box:" + std::get<std::string>(a.at(0)); });
        // Stored as int64_t because the test reads it back with that type, and a typed read checks
        // the type.
        o->SetField("size", int64_t{7});
        return o;
    };
    cls.staticFields["VERSION"] = std::string("1.2");
    JavaBridge::RegisterClass(std::move(cls));

    EXPECT_EQ(JavaBridge::CallStaticAs<int32_t>("com.example.Calc", "add", 2, 3), 5);
    EXPECT_EQ(JavaBridge::GetStaticAs<std::string>("com.example.Calc", "VERSION"), "1.2");
    auto box = JavaBridge::CallStaticAs<JavaObjectPtr>("com.example.Calc", "make");
    ASSERT_TRUE(box);
    EXPECT_EQ(JavaBridge::CallAs<std::string>(box, "label", "x"), "box:x");
    EXPECT_EQ(JavaBridge::As<int64_t>(JavaBridge::Get(box, "size")), 7);
    // A result of the wrong type is the bridge's own error, like a real typed call.
    EXPECT_THROW(JavaBridge::CallStaticAs<std::string>("com.example.Calc", "add", 1, 1), JavaException);

    // The failed string request is the fourth entry: add did run and returned 2, and only the
    // conversion of its result threw.
    auto calls = JavaBridge::CallsTo("com.example.Calc");
    ASSERT_EQ(calls.size(), 4u);  // add, VERSION, make, add; the box's calls name its own class
    // One call of label and one read of size: reading a field counts like a call.
    EXPECT_EQ(JavaBridge::CallsTo("com.example.Calc$Box").size(), 2u);
    EXPECT_EQ(calls[0].member, "add");
    EXPECT_EQ(calls[0].kind, JavaCall::Kind::Static);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(calls[0].args[1]), 3);
    EXPECT_EQ(calls[1].kind, JavaCall::Kind::GetStatic);
}

TEST_F(JavaBridgeTest, ProxyIsCalledFromTheJavaThread) {
    // The C++ side of a Java callback: the bridge passes the method name and arguments to Invoke,
    // which has to refuse names it does not know.
    class Callback final : public JavaProxy {
    public:
        Callback() : JavaProxy("com.example.Callback") {}
        JavaValue Invoke(const std::string& method, const JavaArgs& args) override {
            if (method != "onResult") throw JavaException(std::string(kNoSuchMethod), method);
            thread = std::this_thread::get_id();
            code = std::get<int32_t>(args.at(0));
            return {};
        }
        std::atomic<int> code{0};
        // A plain member, unlike code. It is written on the Java thread, so the test reads it only
        // after WaitJavaThreadIdle.
        std::thread::id thread;
    };
    auto callback = std::make_shared<Callback>();

    JavaClassDef cls{"com.example.Async", {}, {}};
    cls.staticMethods["start"] = [](const JavaArgs& a) -> JavaValue {
        JavaProxyPtr proxy = std::get<JavaProxyPtr>(a.at(0));
        // The lambda holds the proxy by value, so the shared pointer keeps the callback alive
        // until the Java thread has run it, even after start has returned.
        JavaBridge::RunOnJavaThread([proxy] { JavaBridge::InvokeProxy(proxy, "onResult", {int32_t{42}}); });
        return {};
    };
    JavaBridge::RegisterClass(std::move(cls));

    // The cast matters: start takes the argument out as a JavaProxyPtr, so it has to go in as
    // exactly that type and not as a pointer to Callback.
    JavaBridge::CallStaticAs("com.example.Async", "start", JavaProxyPtr(callback));
    JavaBridge::WaitJavaThreadIdle();
    EXPECT_EQ(callback->code.load(), 42);
    EXPECT_NE(callback->thread, std::this_thread::get_id());
    auto proxied = JavaBridge::CallsTo("com.example.Callback", "onResult");
    ASSERT_EQ(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].kind, JavaCall::Kind::Proxy);
}

TEST_F(JavaBridgeTest, CurrentActivityAnswersThePackageName) {
    auto activity = JavaBridge::CurrentActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(JavaBridge::CallAs<std::string>(activity, "getPackageName"), "com.bubble.shooter");
}

// Each method checks the number and types of its arguments. The level must be text, so "12" passes
// and the number 12 throws, and the revenue call throws when it gets two arguments instead of
// seven.
TEST_F(JavaBridgeTest, TrackUtilsChecksItsSignatures) {
    EXPECT_NO_THROW(JavaBridge::CallStaticAs(kTrackUtilsClass, "trackGameLevelStart", "pkg", "id", "12"));
    EXPECT_THROW(JavaBridge::CallStaticAs(kTrackUtilsClass, "trackGameLevelStart", "pkg", "id", 12), JavaException);
    EXPECT_NO_THROW(JavaBridge::CallStaticAs(kTrackUtilsClass, "trackAdExposeRevenue", "pkg", "id", int32_t{0}, "USD",
                                             "Banner", "main", "OPPO"));
    EXPECT_THROW(JavaBridge::CallStaticAs(kTrackUtilsClass, "trackAdExposeRevenue", "pkg", "id"), JavaException);
}

TEST_F(JavaBridgeTest, DesktopHasNoStoreServicesAndTheZeroId) {
    auto activity = JavaBridge::CurrentActivity();
    auto api = JavaBridge::CallStaticAs<JavaObjectPtr>(kGoogleApiAvailabilityClass, "getInstance");
    // In Android's convention 0 means available or granted. The 1 here therefore reports that the
    // services are absent, while the 0 below reports that the permission is granted.
    EXPECT_EQ(JavaBridge::CallAs<int32_t>(api, "isGooglePlayServicesAvailable", activity), 1);
    EXPECT_EQ(JavaBridge::CallStaticAs<int32_t>(kContextCompatClass, "checkSelfPermission", activity,
                                                "com.google.android.gms.permission.AD_ID"),
              0);
    // The lookup succeeds although the services are reported as absent, so callers get a fixed id,
    // with the limit flag off, instead of an exception.
    auto info = JavaBridge::CallStaticAs<JavaObjectPtr>(kAdvertisingIdClientClass, "getAdvertisingIdInfo", activity);
    EXPECT_EQ(JavaBridge::CallAs<std::string>(info, "getId"), kZeroAdvertisingId);
    EXPECT_FALSE(JavaBridge::CallAs<bool>(info, "isLimitAdTrackingEnabled"));
}

TEST_F(JavaBridgeTest, TrackApiHelperGivesTheRegion) {
    // Reached the way a Kotlin object is from Java: the single instance is read from the static
    // field INSTANCE, and the method is then called on it.
    auto helper = JavaBridge::GetStaticAs<JavaObjectPtr>(kTrackApiHelperClass, "INSTANCE");
    EXPECT_EQ(JavaBridge::CallAs<std::string>(helper, "getRegion"), "SG");
}

}  // namespace
}  // namespace platform
