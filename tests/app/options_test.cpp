/*
 * Checks how ParseOptions turns a list of command-line words into an options record plus an error
 * text. Accepted input must leave the error empty and put the values in typed fields, while
 * refused input must give an error that contains an expected piece of text. An empty list is
 * parsed in several tests to pin the defaults. The tests share no state, so they can run in any
 * order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace app {
namespace {

TEST(Options, ParsesTheDevelopmentStart) {
    // Each flag and its value are separate list elements, except --headless, which takes no value:
    // the next element, --frames, must still be read as a flag.
    auto r = ParseOptions({"--headless", "--frames", "120", "--scene", "Battle", "--level", "7", "--mode", "3",
                           "--seed", "42", "--screenshot", "out.png", "--at", "30", "--data-dir", "/tmp/x",
                           "--dump-ui", "ui.json"});
    // An assertion rather than an expectation, so a refused list stops here with its error text
    // instead of a run of field mismatches.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.scene, "Battle");
    EXPECT_EQ(r.options.level, 7);
    EXPECT_EQ(r.options.mode, 3);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.screenshotFile, "out.png");
    EXPECT_EQ(r.options.screenshotFrame, 30);
    EXPECT_EQ(r.options.dumpUiFile, "ui.json");
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
}

TEST(Options, WindowSizeDefaultsToTheReferenceScreen) {
    auto r = ParseOptions({});
    EXPECT_EQ(r.options.windowWidth, 1080);
    EXPECT_EQ(r.options.windowHeight, 1920);
    r = ParseOptions({"--window", "540x960"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.windowWidth, 540);
    EXPECT_EQ(r.options.windowHeight, 960);
}

TEST(Options, NowSetsTheWallClocksStart) {
    auto r = ParseOptions({"--now", "2024-01-05T18:00"});
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.options.now);
    // The argument stops at minutes, so the seconds must come out as 0.
    EXPECT_EQ(*r.options.now, engine::DateTime(2024, 1, 5, 18, 0, 0));
    EXPECT_FALSE(ParseOptions({}).options.now);
}

TEST(Options, NativeAdsExchangeAndRegion) {
    auto r = ParseOptions({"--native-endpoint", "http://127.0.0.1:8089", "--native-region", "IN"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.nativeEndpoint, "http://127.0.0.1:8089");
    EXPECT_EQ(r.options.nativeRegion, "IN");
    EXPECT_TRUE(ParseOptions({}).options.nativeEndpoint.empty());
}

// The analytics file is found from the working folder, never inside the data folder.
TEST(Options, AnalyticsFileIsRelativeToTheWorkingFolder) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    auto relative = ParseOptions({"--data-dir", "data", "--analytics-file", "out/a.jsonl"});
    ASSERT_TRUE(relative.error.empty()) << relative.error;
    // The data folder is given as well, to show that it plays no part: the result must be
    // out/a.jsonl joined to the working folder, with no "data" between them.
    EXPECT_EQ(relative.options.analyticsFile, (cwd / "out/a.jsonl").string());
    auto absolute = ParseOptions({"--analytics-file", "/var/tmp/b.jsonl"});
    EXPECT_EQ(absolute.options.analyticsFile, "/var/tmp/b.jsonl");
    EXPECT_NE(ParseOptions({"--analytics-file", ""}).error.find("--analytics-file"), std::string::npos);
}

TEST(Options, RejectsBadInput) {
    // One refused argument list and the text its error must contain. The list must not be empty,
    // because the failure message prints its first element.
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    // Covers values that are missing, malformed or out of range. For example, 2024-02-30T10:00 has
    // the right shape, but February 2024 ended on the 29th, and 540x960x2 starts with a valid size
    // yet must fail for what trails it.
    const Case cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--level", "0"}, "--level"},
        {{"--mode", "6"}, "--mode"},
        {{"--at", "0"}, "--at"},
        {{"--dump-ui"}, "--dump-ui"},
        {{"--bogus"}, "unknown option"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--now"}, "--now"},
        {{"--now", "2024-02-30T10:00"}, "--now"},
        {{"--now", "tomorrow"}, "--now"},
        {{"--native-endpoint", "ftp://x"}, "--native-endpoint"},
        {{"--native-endpoint"}, "--native-endpoint"},
        {{"--native-region", "IND"}, "--native-region"},
        {{"--ads-variant"}, "--ads-variant"},
        {{"--ads-mode"}, "--ads-mode"},
        {{"--ads-setting", ""}, "--ads-setting"},
        {{"--window"}, "--window"},
        {{"--window", "540"}, "--window"},
        {{"--window", "540x"}, "--window"},
        {{"--window", "x960"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--window", "540x960x2"}, "--window"},
        {{"--window", "99999x960"}, "--window"},
    };
    for (const auto& c : cases) {
        auto r = ParseOptions(c.args);
        // An expectation lets the loop go on after a failure, so one run reports every bad row.
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.args[0] << " -> " << r.error;
    }
}

TEST(Options, AdsOptionsAreKeptForTheSetUp) {
    auto none = ParseOptions({});
    EXPECT_FALSE(none.options.adsVariant.has_value());  // the switch then picks the mediation provider
    auto r = ParseOptions({"--ads-variant", "1", "--ads-mode", "rewarded=no_fill", "--ads-setting", "preinstalled=true"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.adsVariant, "1");
    EXPECT_EQ(r.options.adsMode, "rewarded=no_fill");
    EXPECT_EQ(r.options.adsSetting, "preinstalled=true");
    // The field is an optional, so an absent flag and an empty value stay distinct: a missing
    // value would not equal "". Unlike --ads-setting, this flag accepts an empty value.
    EXPECT_EQ(ParseOptions({"--ads-variant", ""}).options.adsVariant, "");  // an empty variant runs no ads
}

}  // namespace
}  // namespace app
