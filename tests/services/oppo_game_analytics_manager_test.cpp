/*
 * Drives the analytics manager through simulated frames against Java classes registered with the
 * desktop bridge, then reads back the calls the bridge recorded and the captured log. A typical
 * test creates the manager with Instance(), runs Frame() so that its start-up routine looks up the
 * advertising id, sends a report and compares the arguments. The manager, the bridge's classes and
 * call list, and the key-value store are shared state, so tests that loop over scripts reset the
 * manager and clear the calls between rounds. Scripted store classes have to be in place before
 * the frame that runs the lookup. The last test sends reports from a second thread while frames
 * run.
 */
#include "services/oppo_game_analytics_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "tests/support/test_world.h"

using platform::JavaArgs;
using platform::JavaBridge;
using platform::JavaCall;
using platform::JavaClassDef;
using platform::JavaException;
using platform::JavaObject;
using platform::JavaValue;

namespace {

// Has 36 characters, 32 hex digits and 4 hyphens, which is the length the masked log text is
// expected to show.
constexpr const char* kRealId = "38400000-8cf0-11bd-b23e-10b96e40000d";
using Oppo = OppoGameAnalyticsManager;

// Scripted store services: availability, permission and id info, each may also throw.
struct StoreScript {
    // 0 is the success code of Google Play Services; any other value is an error code, such as the
    // 1 the desktop classes report.
    int availability = 0;
    bool availabilityThrows = false;
    // Follows Android's permission results: 0 is granted and -1 is denied.
    int permission = 0;
    bool permissionThrows = false;
    std::string id = kRealId;
    bool limited = false;
    std::string idThrows;  // non-empty: getAdvertisingIdInfo throws this message
    // Looked at after idThrows, so a script that sets both throws instead of returning null.
    bool nullInfo = false;
};

// Registers the three Java classes the id lookup talks to. The lambdas copy the script, so the
// caller's object may change or go away afterwards. Tests that install several scripts in turn
// rely on the latest registration being the one in force.
void InstallStore(const StoreScript& script) {
    // Made once and captured by getInstance, so repeated calls hand out the same object, like a
    // Java singleton.
    auto api = std::make_shared<JavaObject>(std::string(platform::kGoogleApiAvailabilityClass));
    api->Define("isGooglePlayServicesAvailable", [script](const JavaArgs&) -> JavaValue {
        if (script.availabilityThrows) throw JavaException("java.lang.SecurityException", "blocked");
        return int32_t{script.availability};
    });
    JavaClassDef availability{std::string(platform::kGoogleApiAvailabilityClass), {}, {}};
    availability.staticMethods["getInstance"] = [api](const JavaArgs&) -> JavaValue { return api; };
    JavaBridge::RegisterClass(std::move(availability));

    JavaClassDef compat{std::string(platform::kContextCompatClass), {}, {}};
    compat.staticMethods["checkSelfPermission"] = [script](const JavaArgs&) -> JavaValue {
        if (script.permissionThrows) throw JavaException("java.lang.NoClassDefFoundError", "androidx missing");
        return int32_t{script.permission};
    };
    JavaBridge::RegisterClass(std::move(compat));

    JavaClassDef client{std::string(platform::kAdvertisingIdClientClass), {}, {}};
    client.staticMethods["getAdvertisingIdInfo"] = [script](const JavaArgs&) -> JavaValue {
        if (!script.idThrows.empty()) throw JavaException("java.io.IOException", script.idThrows);
        // An empty JavaValue plays the part of Java's null, which the manager is expected to
        // report as a null info object.
        if (script.nullInfo) return {};
        auto info = std::make_shared<JavaObject>("AdvertisingIdClient$Info");
        info->Define("getId", [script](const JavaArgs&) -> JavaValue { return script.id; });
        info->Define("isLimitAdTrackingEnabled", [script](const JavaArgs&) -> JavaValue { return script.limited; });
        return info;
    };
    JavaBridge::RegisterClass(std::move(client));
}

class OppoTest : public test_world::WorldTest {
protected:
    // Some tests replace or unregister Java classes, so the desktop set is registered again before
    // each one. Consent is stored as 1 because with other values the manager sends the fallback id
    // in place of a real one.
    void SetUp() override {
        platform::RegisterDesktopJavaClasses();
        engine::KeyValueStore::SetInt("Consent", 1);
    }

    // Runs one frame in a fixed order. The clock moves first, so waits measured in seconds see the
    // new time; starts come before updates, so an object created since the last frame begins here;
    // destroys come last, so an object removed during the frame is gone when this returns.
    static void Frame(double seconds = 1.0 / 60) {
        engine::Time::BeginFrame(seconds);
        engine::World::RunStart();
        engine::World::RunUpdate();
        engine::World::ProcessDestroys();
    }

    // With no method name the calls to every method of the class are returned, so an empty result
    // means that no report at all reached the bridge.
    static std::vector<JavaCall> TrackCalls(std::string_view method = {}) {
        return JavaBridge::CallsTo(platform::kTrackUtilsClass, method);
    }

    // Strings come back wrapped in quotes and numbers bare, so a level sent as text reads "12"
    // with its quotes while a revenue of 0 reads as a plain 0. An index past the end throws.
    static std::string Arg(const JavaCall& call, size_t i) { return platform::JavaValueText(call.args.at(i)); }
};

// Start-up takes until the next frame. A report sent before that is logged as an error and lost;
// it is not queued for later.
TEST_F(OppoTest, AReportInTheFrameOfCreationIsDroppedAndNothingReachesTheBridge) {
    engine::ScopedLogCapture log;
    Oppo::Instance().TrackGameLevelStart(3);
    EXPECT_TRUE(log.Contains("[OPPO Analytics] OPPO Analytics not initialized", engine::LogLevel::Error));
    EXPECT_TRUE(TrackCalls().empty());
    EXPECT_FALSE(Oppo::Instance().IsInitialized());
    // Same frame: the routine has not resumed yet.
    engine::World::RunUpdate();
    EXPECT_FALSE(Oppo::Instance().IsInitialized());
    // Unlike the bare update above, this begins a new frame, which lets the waiting routine go on
    // and finish.
    Frame();
    EXPECT_TRUE(Oppo::Instance().IsInitialized());
}

// The desktop classes answer with error code 1, so the lookup settles on the fallback id. That
// counts as a finished lookup, not as a failed attempt, which is why no second attempt is logged.
TEST_F(OppoTest, OnDesktopTheIdIsTheFallbackAfterOneAttemptAndReportsFlow) {
    engine::ScopedLogCapture log;
    Oppo& oppo = Oppo::Instance();
    EXPECT_EQ(oppo.PackageName(), "com.bubble.shooter");
    Frame();
    ASSERT_TRUE(oppo.IsInitialized());
    EXPECT_EQ(oppo.GAID(), Oppo::kFallbackGAID);
    EXPECT_TRUE(log.Contains("Attempting to get GAID (attempt 1/3)"));
    EXPECT_FALSE(log.Contains("attempt 2/3"));
    EXPECT_TRUE(log.Contains("Google Play Services not available, error code: 1", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Failed to obtain Google Advertising ID. This may affect ad tracking accuracy."));
    EXPECT_TRUE(log.Contains("OPPO Analytics initialized successfully"));
    // The id classes are not asked when the services are missing.
    EXPECT_TRUE(JavaBridge::CallsTo(platform::kAdvertisingIdClientClass).empty());

    oppo.TrackGameLevelStart(12);
    auto calls = TrackCalls("trackGameLevelStart");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, JavaCall::Kind::Static);
    // An empty text means that the Java call returned normally.
    EXPECT_EQ(calls[0].exception, "");
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_EQ(Arg(calls[0], 0), "\"com.bubble.shooter\"");
    EXPECT_EQ(Arg(calls[0], 1), "\"00000000-0000-0000-0000-000000000000\"");
    EXPECT_EQ(Arg(calls[0], 2), "\"12\"");
    EXPECT_TRUE(log.Contains("Tracking Game Level Start - Level: 12"));
    EXPECT_TRUE(log.Contains("Game level start tracked successfully"));
}

// Each report as one table: the call, the Java method, the arguments after the id.
TEST_F(OppoTest, EveryReportSendsItsTrackUtilsCall) {
    Oppo& oppo = Oppo::Instance();
    Frame();
    // A row's method and tail are compared with the recorded call, and its logged text with the
    // log of that one report.
    struct Case {
        std::function<void()> report;
        std::string method;
        std::vector<std::string> tail;  // arguments after the package name and the id
        std::string logged;
    };
    // The tail follows the Java argument order, which differs from the C++ one: SDK OPPO, Banner,
    // "main", 0, USD must arrive as 0, "USD", "Banner", "main", "OPPO". The Admob variant takes no
    // SDK or currency and must fill in "Admob" and "Micro_USD" itself.
    const std::vector<Case> cases = {
        {[&] { oppo.TrackGameLevelStart(12); }, "trackGameLevelStart", {"\"12\""}, "Game level start tracked successfully"},
        {[&] { oppo.TrackGameLevelStart("7"); }, "trackGameLevelStart", {"\"7\""}, "Tracking Game Level Start - Level: 7"},
        {[&] { oppo.TrackGameLevelSuccessful(40); }, "trackGameLevelSuccessful", {"\"40\""},
         "Game level successful tracked successfully"},
        {[&] { oppo.TrackGameLevelFailed(41); }, "trackGameLevelFailed", {"\"41\""},
         "Game level failed tracked successfully"},
        {[&] { oppo.TrackAdExposeRevenue(Oppo::AdSDK::OPPO, Oppo::AdFormat::Banner, "main", 0, Oppo::Currency::USD); },
         "trackAdExposeRevenue", {"0", "\"USD\"", "\"Banner\"", "\"main\"", "\"OPPO\""},
         "Tracking Ad Expose Revenue - SDK: OPPO, Format: Banner, Placement: main, Revenue: 0, Currency: USD"},
        {[&] {
             // Casts the raw values 7 and 0 into the enums. The row expects "Interstitial" and
             // "USD" for them, so such values still give a complete report.
             oppo.TrackAdExposeRevenue(Oppo::AdSDK::Max, static_cast<Oppo::AdFormat>(7), "x", 5,
                                       static_cast<Oppo::Currency>(0));
         },
         "trackAdExposeRevenue", {"5", "\"USD\"", "\"Interstitial\"", "\"x\"", "\"Max\""}, "Ad expose revenue tracked successfully"},
        {[&] { oppo.TrackAdmobAdRevenue(Oppo::AdFormat::AppOpen, "open", 1200); }, "trackAdExposeRevenue",
         {"1200", "\"Micro_USD\"", "\"App Open\"", "\"open\"", "\"Admob\""}, "Format: App Open"},
        {[&] { oppo.TrackAdExposeRevenue(Oppo::AdSDK::Other, Oppo::AdFormat::Native, "n", 1, Oppo::Currency::USD_Cent); },
         "trackAdExposeRevenue", {"1", "\"USD_Cent\"", "\"Native\"", "\"n\"", "\"Other\""}, "Currency: USD_Cent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.logged);
        engine::ScopedLogCapture log;
        // Drops the calls of earlier rows, so that the count of one below speaks for this report
        // alone.
        JavaBridge::ClearCalls();
        c.report();
        auto calls = TrackCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].member, c.method);
        // Stops the test before the loop indexes the arguments. A level row has 2 + 1 = 3 of them
        // and a revenue row 2 + 5 = 7.
        ASSERT_EQ(calls[0].args.size(), 2 + c.tail.size());
        EXPECT_EQ(Arg(calls[0], 0), "\"com.bubble.shooter\"");
        for (size_t i = 0; i < c.tail.size(); ++i) EXPECT_EQ(Arg(calls[0], 2 + i), c.tail[i]) << "argument " << 2 + i;
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(calls[0].exception, "");
    }
}

TEST_F(OppoTest, ARealIdIsCachedSentWithConsentAndNeverLogged) {
    // The default script describes a working store: services available, permission granted, a real
    // id and no limit on tracking.
    InstallStore({});
    engine::ScopedLogCapture log;
    Oppo& oppo = Oppo::Instance();
    Frame();
    ASSERT_TRUE(oppo.IsInitialized());
    EXPECT_EQ(oppo.GAID(), kRealId);
    oppo.TrackGameLevelSuccessful(2);
    auto calls = TrackCalls("trackGameLevelSuccessful");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Arg(calls[0], 1), std::string("\"") + kRealId + "\"");
    EXPECT_TRUE(log.Contains("Successfully obtained Google Advertising ID: <hidden, 36 characters>"));
    EXPECT_TRUE(log.Contains("Limit Ad Tracking Enabled: False"));
    // Finding the masked line does not rule out another line with the raw id, so all captured
    // entries are searched for it.
    for (const auto& entry : log.Sink().Entries()) EXPECT_EQ(entry.text.find(kRealId), std::string::npos) << entry.text;
    // A second lookup uses the cache.
    oppo.GetGAID();
    EXPECT_TRUE(log.Contains("Using cached GAID: <hidden, 36 characters>"));
    // Still one request after two lookups, the first made during Frame() and the second by the
    // direct call.
    EXPECT_EQ(JavaBridge::CallsTo(platform::kAdvertisingIdClientClass, "getAdvertisingIdInfo").size(), 1u);
}

TEST_F(OppoTest, WithoutConsentOrWithLimitedTrackingTheFallbackIsSent) {
    struct Case {
        int consent;  // -1: key absent
        bool limited;
        bool realSent;
    };
    // The real id goes out for consent 1 without limited tracking. Consent 0, an unexpected 2, an
    // absent key, and consent 1 with limited tracking all lead to the fallback.
    for (Case c : {Case{1, false, true}, Case{0, false, false}, Case{2, false, false}, Case{-1, false, false},
                   Case{1, true, false}}) {
        SCOPED_TRACE("consent " + std::to_string(c.consent) + " limited " + std::to_string(c.limited));
        // The manager caches the id it found, so without a reset the later rounds would not look
        // at their own script.
        Oppo::ResetForTests();
        JavaBridge::ClearCalls();
        StoreScript script;
        script.limited = c.limited;
        InstallStore(script);
        // SetUp has stored consent 1, so the key is removed first; for -1 it then stays absent.
        engine::KeyValueStore::DeleteKey("Consent");
        if (c.consent >= 0) engine::KeyValueStore::SetInt("Consent", c.consent);
        // Creates the manager before the frame, so that its routine can finish in it and the
        // report below is not dropped.
        Oppo::Instance();
        Frame();
        Oppo::Instance().TrackGameLevelFailed(9);
        auto calls = TrackCalls("trackGameLevelFailed");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(Arg(calls[0], 1), std::string("\"") + std::string(c.realSent ? kRealId : Oppo::kFallbackGAID) + "\"");
        // The manager keeps the real id in all rounds, even where the fallback was sent. The
        // choice between the two is made for the report, not during the lookup.
        EXPECT_EQ(Oppo::Instance().GAID(), kRealId);
    }
}

TEST_F(OppoTest, LookupOutcomesAgainstScriptedStoreServices) {
    struct Case {
        const char* name;
        StoreScript script;
        std::string expectedId;
        std::vector<std::string> logged;
        bool idAsked;
    };
    // Each script below changes one field of the working default, so an outcome can be traced to a
    // single cause.
    StoreScript permissionThrows;
    permissionThrows.permissionThrows = true;
    StoreScript denied;
    denied.permission = -1;
    StoreScript availabilityThrows;
    availabilityThrows.availabilityThrows = true;
    StoreScript zeroId;
    zeroId.id = std::string(Oppo::kFallbackGAID);
    StoreScript emptyId;
    emptyId.id = "";
    StoreScript nullInfo;
    nullInfo.nullInfo = true;
    StoreScript network;
    network.idThrows = "Connection failure";
    StoreScript limited;
    limited.limited = true;
    // The two checks treat an exception differently: a permission check that throws counts as
    // granted and the id is still requested, while an availability check that throws counts as
    // missing services and ends the lookup. The last column tells whether the id class is called
    // at all.
    const std::vector<Case> cases = {
        {"permission check throws: still asked", permissionThrows, kRealId,
         {"Could not check AD_ID permission, assuming granted: java.lang.NoClassDefFoundError: androidx missing"}, true},
        {"permission denied", denied, std::string(Oppo::kFallbackGAID),
         {"AD_ID permission check result: False", "Missing AD_ID permission for accessing Google Advertising ID"}, false},
        {"availability throws", availabilityThrows, std::string(Oppo::kFallbackGAID),
         {"Error checking Google Play Services availability: java.lang.SecurityException: blocked",
          "Google Play Services is not available on this device"},
         false},
        {"zero id", zeroId, std::string(Oppo::kFallbackGAID), {"Received invalid or null Advertising ID"}, true},
        {"empty id", emptyId, std::string(Oppo::kFallbackGAID), {"Received invalid or null Advertising ID"}, true},
        {"null info", nullInfo, std::string(Oppo::kFallbackGAID), {"AdvertisingIdInfo object is null"}, true},
        {"network failure", network, std::string(Oppo::kFallbackGAID),
         {"Exception while getting Advertising ID: java.io.IOException: Connection failure",
          "Network connection issue detected. Please check:", "3. Device time and date are correct"},
         true},
        {"limited tracking", limited, kRealId, {"Note: User has enabled 'Limit Ad Tracking'"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Oppo::ResetForTests();
        JavaBridge::ClearCalls();
        InstallStore(c.script);
        engine::ScopedLogCapture log;
        Oppo::Instance();
        Frame();
        // Holds for the failing scripts too: a lookup without a usable id still completes
        // start-up, with the fallback.
        EXPECT_TRUE(Oppo::Instance().IsInitialized());
        EXPECT_EQ(Oppo::Instance().GAID(), c.expectedId);
        for (const auto& line : c.logged) EXPECT_TRUE(log.Contains(line)) << line;
        // The negation turns "some call was recorded" into a bool that can be compared with the
        // expected column.
        EXPECT_EQ(!JavaBridge::CallsTo(platform::kAdvertisingIdClientClass).empty(), c.idAsked);
        EXPECT_FALSE(log.Contains("attempt 2/3")) << "the lookup falls back by itself: one attempt";
    }
}

TEST_F(OppoTest, ALookupThatRaisesIsRetriedTwoSecondsApart) {
    engine::ScopedLogCapture log;
    Oppo& oppo = Oppo::Instance();
    int calls = 0;
    // Replaces the lookup before the first frame, because attempt 1 already runs in that frame.
    // Calls 1 and 2 throw and call 3 goes on to the real lookup.
    oppo.SetLookupForTests([&] {
        ++calls;
        if (calls < 3) throw std::runtime_error("bridge down");
        oppo.GetGAID();  // the real lookup on the third attempt
    });
    Frame();  // attempt 1
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("GAID initialization attempt 1 failed: bridge down", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Retrying GAID initialization in 2 seconds..."));
    for (int i = 0; i < 19; ++i) Frame(0.1);  // 1.9 s
    EXPECT_EQ(calls, 1);
    Frame(0.1);  // 2.0 s: attempt 2
    EXPECT_EQ(calls, 2);
    // Between attempts the manager does not count as initialised, so the report below must not
    // reach the bridge.
    EXPECT_FALSE(oppo.IsInitialized());
    oppo.TrackGameLevelStart(1);
    EXPECT_TRUE(TrackCalls().empty()) << "reports are dropped while the routine runs";
    Frame(2.0);  // attempt 3 succeeds with the desktop fallback
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(oppo.IsInitialized());
    EXPECT_TRUE(log.Contains("Attempting to get GAID (attempt 3/3)"));
    EXPECT_FALSE(log.Contains("Failed to initialize GAID after all retries"));
    // Well past another two-second wait, to show that a success ends the retries.
    Frame(5.0);
    EXPECT_EQ(calls, 3);
}

TEST_F(OppoTest, ThreeRaisingAttemptsEndWithTheFallback) {
    engine::ScopedLogCapture log;
    Oppo& oppo = Oppo::Instance();
    int calls = 0;
    oppo.SetLookupForTests([&] {
        ++calls;
        throw std::runtime_error("no bridge");
    });
    // The three attempts fall at the first frame, 2 seconds later and 4 seconds later.
    Frame();
    Frame(2.0);
    EXPECT_FALSE(oppo.IsInitialized());
    Frame(2.0);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(oppo.IsInitialized());
    EXPECT_EQ(oppo.GAID(), Oppo::kFallbackGAID);
    EXPECT_TRUE(log.Contains("Failed to initialize GAID after all retries", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("OPPO Analytics will use invalid GAID which may affect tracking accuracy"));
    // Three attempts have two waits between them; after the last failure no further retry is
    // announced.
    EXPECT_EQ(log.Sink().Count("Retrying GAID initialization in 2 seconds..."), 2u);
}

TEST_F(OppoTest, AFailingJavaCallIsLoggedAndTheGameCarriesOn) {
    Oppo& oppo = Oppo::Instance();
    Frame();
    // Removed after start-up has finished, so the reports get past the initialisation check and
    // fail inside the bridge.
    JavaBridge::UnregisterClass(platform::kTrackUtilsClass);
    engine::ScopedLogCapture log;
    oppo.TrackGameLevelStart(5);
    oppo.TrackAdExposeRevenue(Oppo::AdSDK::OPPO, Oppo::AdFormat::Rewarded, "p", 0, Oppo::Currency::USD);
    EXPECT_TRUE(log.Contains("[OPPO Analytics] Failed to track game level start: java.lang.ClassNotFoundException",
                             engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Failed to track ad expose revenue: java.lang.ClassNotFoundException"));
    auto calls = TrackCalls();
    // The bridge records failed calls as well, with the exception's name, so both reports are
    // counted.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].exception, platform::kClassNotFound);
}

TEST_F(OppoTest, DebugLinesCanBeSilencedButErrorsStay) {
    Oppo& oppo = Oppo::Instance();
    // Set before the first report, which is dropped for coming too early: its error must still
    // appear while the debug lines do not.
    oppo.enableDebugLogs = false;
    engine::ScopedLogCapture log;
    oppo.TrackGameLevelStart(1);
    Frame();
    oppo.SetPackageName("com.example.other");
    oppo.TrackGameLevelStart(1);
    EXPECT_TRUE(log.Contains("OPPO Analytics not initialized"));
    EXPECT_FALSE(log.Contains("Tracking Game Level Start"));
    EXPECT_FALSE(log.Contains("Package name updated to"));
    auto calls = TrackCalls("trackGameLevelStart");
    // One call from two reports: the first came before start-up had finished. The second carries
    // the new package name, so the name is read when a report is sent.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Arg(calls[0], 0), "\"com.example.other\"");
}

TEST_F(OppoTest, TheManagerIsOnePersistentObjectAndASecondCopyRemovesItself) {
    Oppo& oppo = Oppo::Instance();
    EXPECT_EQ(oppo.GetGameObject().Name(), "OppoGameAnalyticsManager");
    EXPECT_EQ(&Oppo::Instance(), &oppo);
    // Adds a second manager the way a scene holding its own copy would, while the first one is
    // alive.
    engine::GameObject& copy = engine::GameObject::Create("SceneCopy");
    copy.AddComponent<Oppo>();
    // The plain reference must not be used once the copy is destroyed; the Ref then gives null and
    // can be tested.
    engine::Ref<engine::GameObject> copyRef(copy);
    Frame();
    EXPECT_FALSE((copyRef.Get() != nullptr));
    EXPECT_EQ(&Oppo::Instance(), &oppo);
    EXPECT_TRUE(oppo.IsInitialized());
}

// An empty id stays empty and the fallback is shown as it is, while a real id is replaced by its
// length.
TEST_F(OppoTest, MaskingKeepsTheFallbackReadable) {
    EXPECT_EQ(Oppo::MaskId(""), "");
    EXPECT_EQ(Oppo::MaskId(Oppo::kFallbackGAID), Oppo::kFallbackGAID);
    EXPECT_EQ(Oppo::MaskId(kRealId), "<hidden, 36 characters>");
}

}  // namespace

#include <thread>

namespace {

TEST_F(OppoTest, ReportsFromTheJavaThreadWhileTheLookupRuns) {
    InstallStore({});
    // Fetched before the thread starts, so the manager is created on the main thread and the other
    // thread just uses the reference.
    Oppo& oppo = Oppo::Instance();
    // Written by the main thread and read by the other one, hence atomic. The loop also ends by
    // itself after 200 reports.
    std::atomic<bool> stop{false};
    std::thread java([&] {
        for (int i = 0; i < 200 && !stop; ++i) {
            oppo.TrackAdExposeRevenue(Oppo::AdSDK::OPPO, Oppo::AdFormat::Banner, "b", 0, Oppo::Currency::USD);
            std::this_thread::yield();
        }
    });
    // The lookup finishes somewhere within these frames, so the thread's reports may be dropped or
    // sent depending on timing.
    for (int i = 0; i < 5; ++i) Frame();
    stop = true;
    // Joined before the checks, so nothing is still adding calls while they are read, and before
    // the locals the thread refers to go out of scope.
    java.join();
    EXPECT_TRUE(oppo.IsInitialized());
    // All the reports of the thread may have come too early, so this one, sent after start-up,
    // makes sure there is a last call to look at.
    oppo.TrackAdExposeRevenue(Oppo::AdSDK::OPPO, Oppo::AdFormat::Banner, "b", 0, Oppo::Currency::USD);
    auto calls = TrackCalls("trackAdExposeRevenue");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(Arg(calls.back(), 1), std::string("\"") + kRealId + "\"");
}

}  // namespace
