#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace app {
namespace {

TEST(Options, ParsesTheDevelopmentStart) {
    auto r = ParseOptions({"--headless", "--frames", "120", "--scene", "Battle", "--level", "7", "--mode", "3",
                           "--seed", "42", "--screenshot", "out.png", "--at", "30", "--data-dir", "/tmp/x"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.scene, "Battle");
    EXPECT_EQ(r.options.level, 7);
    EXPECT_EQ(r.options.mode, 3);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.screenshotFile, "out.png");
    EXPECT_EQ(r.options.screenshotFrame, 30);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
}

// The analytics file is found from the working folder, never inside the data folder.
TEST(Options, AnalyticsFileIsRelativeToTheWorkingFolder) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    auto relative = ParseOptions({"--data-dir", "data", "--analytics-file", "out/a.jsonl"});
    ASSERT_TRUE(relative.error.empty()) << relative.error;
    EXPECT_EQ(relative.options.analyticsFile, (cwd / "out/a.jsonl").string());
    auto absolute = ParseOptions({"--analytics-file", "/var/tmp/b.jsonl"});
    EXPECT_EQ(absolute.options.analyticsFile, "/var/tmp/b.jsonl");
    EXPECT_NE(ParseOptions({"--analytics-file", ""}).error.find("--analytics-file"), std::string::npos);
}

TEST(Options, RejectsBadInput) {
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    const Case cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--level", "0"}, "--level"},
        {{"--mode", "6"}, "--mode"},
        {{"--at", "0"}, "--at"},
        {{"--bogus"}, "unknown option"},
        {{"--data-dir", ""}, "--data-dir"},
    };
    for (const auto& c : cases) {
        auto r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.args[0] << " -> " << r.error;
    }
}

}  // namespace
}  // namespace app
