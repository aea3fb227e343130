/*
 * Checks the analytics log: events kept in memory with their parameters and order, JSON lines
 * written to a file on request, and logging from several threads. The log and the file switch are
 * static and outlive a test. SetUp therefore clears the log, turns the file off and points the
 * data path at a folder of the test's own before anything is logged.
 */
#include "platform/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/json.h"

namespace platform {
namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, which keeps the cases apart. Whatever an
        // interrupted run left there is deleted before use.
        dir_ = std::filesystem::temp_directory_path() /
               ("analytics_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetDataPath(dir_);
        Analytics::Clear();
        Analytics::SetFileOutput(false);
    }
    void TearDown() override {
        // File output goes off before the folder is removed, so that nothing is still writing to a
        // path that is about to disappear.
        Analytics::SetFileOutput(false);
        engine::Application::ResetDataPath();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(AnalyticsTest, KeepsEventsWithParametersInOrder) {
    Analytics::LogEvent("First_open");
    Analytics::LogEvent("Level_Start", {{"level", 12}, {"mode", "Normal"}, {"ratio", 1.5}, {"first", true}});
    auto events = Analytics::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "First_open");
    EXPECT_TRUE(events[0].params.empty());
    EXPECT_LT(events[0].sequence, events[1].sequence);
    // Text gives any parameter as a string, whatever its type: 12 becomes "12" and true becomes
    // "true". A name that was not logged gives an empty string, not an error.
    EXPECT_EQ(events[1].Text("level"), "12");
    EXPECT_EQ(events[1].Text("mode"), "Normal");
    EXPECT_EQ(events[1].Text("ratio"), "1.5");
    EXPECT_EQ(events[1].Text("first"), "true");
    EXPECT_EQ(events[1].Text("missing"), "");
    ASSERT_TRUE(Analytics::LastEvent("Level_Start"));
    EXPECT_FALSE(Analytics::LastEvent("Nothing"));
    EXPECT_EQ(Analytics::EventsNamed("First_open").size(), 1u);
    // The switch has been off since SetUp, so logging must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(Analytics::FilePath()));
}

TEST_F(AnalyticsTest, WritesJsonLinesWhenAsked) {
    Analytics::SetFileOutput(true);
    Analytics::LogEvent("Level_Start", {{"level", 3}});
    Analytics::LogEvent("Item_Use", {{"item_type", "Rocket"}});
    // Read while file output is still on, so each line has to reach the file by the time LogEvent
    // returns.
    std::ifstream in(Analytics::FilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    auto first = engine::JsonParse(lines[0], "line");
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["event"], "Level_Start");
    EXPECT_EQ((*first)["params"]["level"], 3);
    auto second = engine::JsonParse(lines[1], "line");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["params"]["item_type"], "Rocket");
}

TEST_F(AnalyticsTest, EventsFromSeveralThreadsAllArrive) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Four threads with 50 events each make 200. An append lost to a race would leave
            // fewer.
            for (int i = 0; i < 50; ++i) Analytics::LogEvent("tick", {{"thread", t}, {"i", i}});
        });
    // Joined before counting, so that no thread is still logging when the total is read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(Analytics::EventsNamed("tick").size(), 200u);
}

}  // namespace
}  // namespace platform
