#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "platform/analytics.h"
#include "platform/java_bridge.h"
#include "services/rizor_ga.h"
#include "services/vivi_bus_class.h"
#include "services/vivi_ga_manager.h"
#include "tests/support/test_world.h"

namespace {

using platform::Analytics;
using platform::AnalyticsValue;
using Value = std::variant<std::string, int64_t, double>;

struct Expected {
    std::string name;
    Value value;
};

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The event's parameters must be exactly these, in this order and of these types.
void ExpectParams(const platform::AnalyticsEvent& event, const std::vector<Expected>& expected) {
    ASSERT_EQ(event.params.size(), expected.size()) << event.name;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(event.params[i].name, expected[i].name);
        std::visit(
            [&](const auto& want) {
                using T = std::decay_t<decltype(want)>;
                const T* got = std::get_if<T>(&event.params[i].value);
                ASSERT_NE(got, nullptr) << "wrong type";
                EXPECT_EQ(*got, want);
            },
            expected[i].value);
    }
}

class AnalyticsWrappersTest : public test_world::WorldTest {
protected:
    void SetUp() override { RegisterVIviBusClass(); }
    engine::test::HeadlessEngine engine_{0.5};
};

struct CallCase {
    const char* what;
    std::function<void()> call;
    const char* event;
    std::vector<Expected> params;
};

TEST_F(AnalyticsWrappersTest, WrapperCallsSendTheirEventsWithTypedParameters) {
    using namespace Rizor;
    const CallCase cases[] = {
        {"network", [] { RizorGA::WebCondition(); }, "Network_WiFi", {}},
        {"no network",
         [] {
             RizorGA::SetReachability(RizorGA::Reachability::NotReachable);
             RizorGA::WebCondition();
         },
         "Network_NoInternet", {}},
        {"carrier",
         [] {
             RizorGA::SetReachability(RizorGA::Reachability::CarrierData);
             RizorGA::WebCondition();
         },
         "Network_CellularData", {}},
        {"level start", [] { RizorGA::ProgressStart(12); }, "Level_Start", {{"level", int64_t{12}}}},
        {"coins in", [] { RizorGA::CurrencyIncrease(Currency::Coin, 50, Reason::LuckyWheelReward, "wheel"); },
         "Currency_Increase",
         {{"currency", std::string("Coin")}, {"amount", int64_t{50}}, {"reason", std::string("LuckyWheelReward")}}},
        {"hearts out, free reason", [] { RizorGA::CurrencyDecrease(Currency::Heart, 1, "retry"); }, "Currency_Decrease",
         {{"currency", std::string("Heart")}, {"amount", int64_t{1}}, {"reason", std::string("retry")}}},
        {"item in", [] { RizorGA::ItemIncrease(GameItem::Item003, 2, Reason::VideoReward); }, "Item_Increase",
         {{"item", std::string("Item003")}, {"amount", int64_t{2}}, {"reason", std::string("VideoReward")}}},
        {"unknown enum numbers", [] { RizorGA::ItemDecrease(static_cast<GameItem>(42), 1, static_cast<Reason>(77)); },
         "Item_Decrease",
         {{"item", std::string("42")}, {"amount", int64_t{1}}, {"reason", std::string("77")}}},
        {"free-form, none", [] { RizorGA::IndependentEventRecord("Shop_Open"); }, "Shop_Open", {}},
        {"free-form, number", [] { RizorGA::IndependentEventRecord("Spin", 2.5); }, "Spin", {{"value", 2.5}}},
        {"free-form, one text", [] { RizorGA::IndependentEventRecord("Tab", "garden"); }, "Tab",
         {{"detail", std::string("garden")}}},
        {"free-form, two texts and a number", [] { RizorGA::IndependentEventRecord("Buy", "seed", "rose", 3.0); },
         "Buy", {{"detail1", std::string("seed")}, {"detail2", std::string("rose")}, {"value", 3.0}}},
        {"free-form, four texts", [] { RizorGA::IndependentEventRecord("E", "a", "b", "c", "d"); }, "E",
         {{"detail1", std::string("a")}, {"detail2", std::string("b")}, {"detail3", std::string("c")},
          {"detail4", std::string("d")}}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.what);
        Analytics::Clear();
        c.call();
        auto events = Analytics::Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.event);
        ExpectParams(events[0], c.params);
    }
}

TEST_F(AnalyticsWrappersTest, TimeStampIsWholeUnixSeconds) {
    int64_t before = Now();
    RizorGA::TimeStamp();
    auto event = Analytics::LastEvent("GameStart_TimeStamp");
    ASSERT_TRUE(event);
    const int64_t* stamp = std::get_if<int64_t>(event->Find("timestamp"));
    ASSERT_NE(stamp, nullptr);
    EXPECT_GE(*stamp, before);
    EXPECT_LE(*stamp, Now());
}

TEST_F(AnalyticsWrappersTest, LevelTimeIsMeasuredWithinThisRunAndNeverNegative) {
    // An earlier run left a mark far ahead of this run's clock.
    engine::KeyValueStore::SetFloat(RizorGA::kPlaytimeKey, 90000.f);
    engine_.Step(9);  // 4.5 s into the run
    RizorGA::ProgressComplete(3);
    EXPECT_EQ(std::get<int64_t>(*Analytics::LastEvent("Level_Complete")->Find("time")), 4);

    RizorGA::ProgressStart(4);
    engine_.Step(5);  // 2.5 s
    RizorGA::ProgressFail(4);
    auto fail = *Analytics::LastEvent("Level_Fail");
    ExpectParams(fail, {{"level", int64_t{4}}, {"time", int64_t{2}}});

    RizorGA::ProgressComplete(4);  // at once: timed from the fail
    EXPECT_EQ(std::get<int64_t>(*Analytics::LastEvent("Level_Complete")->Find("time")), 0);
    EXPECT_FLOAT_EQ(engine::KeyValueStore::GetFloat(RizorGA::kPlaytimeKey), 7.f);

    // Game time: the seconds a full-screen ad holds the time scale at 0 do not count.
    RizorGA::ProgressStart(5);
    engine_.Step(6);  // 3 s of play
    engine::Time::SetTimeScale(0.f);
    engine_.Step(20);  // 10 s under an ad
    engine::Time::SetTimeScale(1.f);
    engine_.Step(2);  // 1 s more
    RizorGA::ProgressComplete(5);
    EXPECT_EQ(std::get<int64_t>(*Analytics::LastEvent("Level_Complete")->Find("time")), 4);
    EXPECT_FLOAT_EQ(engine::KeyValueStore::GetFloat(RizorGA::kPlaytimeKey), 11.f);
}

TEST_F(AnalyticsWrappersTest, BusSendsStartAndQuitWithSixtyFourBitTimes) {
    engine_.Step(4);  // the run is 2 s old when the manager starts
    int64_t before = Now();
    VIviGAManager& manager = VIviGAManager::Create();
    manager.packName = "com.bubble.shooter";
    auto start = Analytics::LastEvent("VIvi_10001");
    ASSERT_TRUE(start);
    EXPECT_EQ(std::get<std::string>(*start->Find("sub_id")), "101");
    EXPECT_EQ(std::get<std::string>(*start->Find("device_category")), "pc");
    EXPECT_GE(std::get<int64_t>(*start->Find("client_time")), before);

    engine_.Step(6);
    manager.GameQuit();
    auto quit = Analytics::LastEvent("VIvi_60001");
    ASSERT_TRUE(quit);
    std::vector<std::string> keys;
    for (const auto& p : quit->params) keys.push_back(p.name);
    EXPECT_EQ(keys, (std::vector<std::string>{"sub_id", "game_id", "pack_name", "gaid", "device_category", "uin",
                                              "role_name", "role_id", "allonline_time", "client_time"}));
    EXPECT_EQ(std::get<std::string>(*quit->Find("pack_name")), "com.bubble.shooter");
    int64_t online = std::get<int64_t>(*quit->Find("allonline_time"));
    EXPECT_GE(online, 1);
    EXPECT_LE(online, 60) << "counted from this run's start, not from 1970";
    EXPECT_EQ(std::get<int64_t>(*quit->Find("client_time")) - online, manager.StartTime());
    engine::DestroyImmediate(manager.GetGameObject());
}

TEST_F(AnalyticsWrappersTest, BusErrorsAreCaughtAndLogged) {
    platform::JavaBridge::UnregisterClass(kVIviBusClass);
    VIviGAManager* manager = nullptr;
    EXPECT_NO_THROW(manager = &VIviGAManager::Create());
    EXPECT_NO_THROW(manager->GameQuit());
    EXPECT_FALSE(Analytics::LastEvent("VIvi_60001"));
    engine::DestroyImmediate(manager->GetGameObject());
}

TEST_F(AnalyticsWrappersTest, BusRefusesThirtyTwoBitNumbersAndLooseCalls) {
    using platform::JavaBridge;
    EXPECT_THROW(JavaBridge::CallStaticAs(kVIviBusClass, "SetMsg", "k", "v"), platform::JavaException);
    JavaBridge::CallStaticAs(kVIviBusClass, "CreateMsg");
    EXPECT_THROW(JavaBridge::CallStaticAs(kVIviBusClass, "SetMsgInt", "k", int32_t{5}), platform::JavaException);
    EXPECT_NO_THROW(JavaBridge::CallStaticAs(kVIviBusClass, "SetMsgInt", "k", int64_t{5}));
}

// The bus account comes from the environment, else from the settings file; values of the
// wrong form are refused, and the secret never reaches the log.
TEST_F(AnalyticsWrappersTest, BusAccountIsReadFromSettingsAndTheSecretIsNotLogged) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vivi_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Application::SetDataPath(dir);
    const std::string fileSecret = "0123456789abcdefABCDEF0123456789";
    const std::string envSecret = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
    struct AccountCase {
        const char* name;
        const char* file;  // nullptr: no file
        const char* envKey;
        const char* envSecret;
        std::string key, secret;
        bool isInit;
        bool error;
    };
    const std::string good = R"({"appKey":"4821","appSecret":")" + fileSecret + R"(","isInit":true})";
    const std::vector<AccountCase> cases = {
        {"nothing set", nullptr, nullptr, nullptr, "", "", false, false},
        {"from the file", good.c_str(), nullptr, nullptr, "4821", fileSecret, true, false},
        {"the environment first", good.c_str(), "1234", envSecret.c_str(), "1234", envSecret, true, false},
        {"a key of the wrong form", R"({"appKey":"48a1"})", nullptr, nullptr, "", "", false, true},
        {"a secret of the wrong length", nullptr, nullptr, "short", "", "", false, true},
        {"a file that is not an object", "[1,2]", nullptr, nullptr, "", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / std::string(VIviGAManager::kSettingsFile));
        if (c.file) std::ofstream(dir / std::string(VIviGAManager::kSettingsFile)) << c.file;
        auto env = [](const char* name, const char* value) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        };
        env("BUBBLE_VIVI_APP_KEY", c.envKey);
        env("BUBBLE_VIVI_APP_SECRET", c.envSecret);
        engine::ScopedLogCapture log;
        VIviGAManager& manager = VIviGAManager::Create();
        EXPECT_EQ(manager.appKey, c.key);
        EXPECT_EQ(manager.appSecret, c.secret);
        EXPECT_EQ(manager._isInit, c.isInit);
        EXPECT_EQ(log.Count(engine::LogLevel::Error) > 0, c.error);
        for (const auto& entry : log.Sink().Entries()) {
            EXPECT_EQ(entry.text.find(fileSecret), std::string::npos);
            EXPECT_EQ(entry.text.find(envSecret), std::string::npos);
        }
        engine::DestroyImmediate(manager.GetGameObject());
    }
    ::unsetenv("BUBBLE_VIVI_APP_KEY");
    ::unsetenv("BUBBLE_VIVI_APP_SECRET");
    engine::Application::ResetDataPath();
    std::filesystem::remove_all(dir);
}

TEST(VIviDeviceCategory, ByKindAndModel) {
    EXPECT_EQ(VIviGAManager::DeviceCategory(true, "Pixel 7"), "phone");
    EXPECT_EQ(VIviGAManager::DeviceCategory(true, "iPad13,1"), "tablet");
    EXPECT_EQ(VIviGAManager::DeviceCategory(false, "iPad13,1"), "pc");
}

}  // namespace
