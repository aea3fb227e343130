/*
 * Parses small JSON texts into two sample records and checks which fields change, then covers
 * writing, depth limits, error reporting and the saturating sum. Reading goes from JsonParse to a
 * record's FromJson, which calls JsonRead once per field; a value that is missing or does not fit
 * leaves the field's initializer in place. Most expectations therefore compare against the
 * defaults declared in the records.
 */
#include "engine/base/json.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/math.h"

namespace engine {
namespace {

struct Reward {
    std::string item = "coin";
    int count = 1;

    void FromJson(const Json& j) {
        JsonRead(j, "item", item);
        JsonRead(j, "count", count);
    }
    // Keys come out in the order of these calls, and the dump test depends on it.
    Json ToJson() const {
        Json j = Json::object();
        JsonWrite(j, "item", item);
        JsonWrite(j, "count", count);
        return j;
    }
};

// Covers the kinds of value JsonRead is asked to handle, including nested records, lists and maps.
// Several defaults are not zero or empty, so a kept default can be told from a field that was
// reset.
struct Record {
    bool enabled = true;
    int level = 7;
    int64_t playerId = 0;
    uint64_t stamp = 0;
    float speed = 1.5f;
    double ratio = 0.25;
    std::string name = "default";
    std::vector<int> stages{1, 2};
    std::vector<Reward> rewards;
    std::map<std::string, int> counters;
    Reward main;

    void FromJson(const Json& j) {
        JsonRead(j, "enabled", enabled);
        JsonRead(j, "level", level);
        JsonRead(j, "playerId", playerId);
        JsonRead(j, "stamp", stamp);
        JsonRead(j, "speed", speed);
        JsonRead(j, "ratio", ratio);
        JsonRead(j, "name", name);
        JsonRead(j, "stages", stages);
        JsonRead(j, "rewards", rewards);
        JsonRead(j, "counters", counters);
        JsonRead(j, "main", main);
    }
};

// A parse failure marks the test as failed but still returns a default record, so the caller's
// remaining checks run.
Record Read(std::string_view text) {
    auto j = JsonParse(text, "test");
    EXPECT_TRUE(j.has_value()) << text;
    Record r;
    if (j) r.FromJson(*j);
    return r;
}

TEST(JsonTest, MissingAndUnknownKeysKeepDefaults) {
    Record r = Read(R"({"unknown": 5, "level": 12})");
    EXPECT_EQ(r.level, 12);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.name, "default");
    EXPECT_EQ(r.stages, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.main.item, "coin");
}

TEST(JsonTest, WrongTypesKeepDefaults) {
    // Nothing is converted between types: 1 does not count as true and "12" does not become 12. A
    // null is treated like any other wrong type and leaves 0.25 in ratio.
    Record r = Read(R"({"enabled": 1, "level": "12", "speed": "fast", "name": 3, "stages": {"a": 1},
                        "rewards": 5, "counters": [1], "main": [], "ratio": null})");
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.level, 7);
    EXPECT_FLOAT_EQ(r.speed, 1.5f);
    EXPECT_EQ(r.name, "default");
    EXPECT_EQ(r.stages, (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.rewards.empty());
    EXPECT_TRUE(r.counters.empty());
    EXPECT_EQ(r.main.count, 1);
    EXPECT_DOUBLE_EQ(r.ratio, 0.25);
}

TEST(JsonTest, IntegerRangeAndFractions) {
    // Out of range for int, a fraction, and a whole float all behave predictably.
    EXPECT_EQ(Read(R"({"level": 3000000000})").level, 7);
    // A fraction is refused instead of being cut to 2, while 4.0 below is accepted because it is a
    // whole number.
    EXPECT_EQ(Read(R"({"level": 2.5})").level, 7);
    EXPECT_EQ(Read(R"({"level": 4.0})").level, 4);
    EXPECT_EQ(Read(R"({"level": -2147483648})").level, -2147483648LL);
    // Wrapping would turn -1 into 18446744073709551615; the value is refused and the default 0
    // stays.
    EXPECT_EQ(Read(R"({"stamp": -1})").stamp, 0u);
    EXPECT_FLOAT_EQ(Read(R"({"speed": 3})").speed, 3.f);
}

TEST(JsonTest, SixtyFourBitValuesStayExact) {
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so a detour
    // through floating point would show. The second number is the largest uint64_t.
    Record r = Read(R"({"playerId": 9007199254740993, "stamp": 18446744073709551615})");
    EXPECT_EQ(r.playerId, 9007199254740993LL);
    EXPECT_EQ(r.stamp, 18446744073709551615ULL);
    Json out = Json::object();
    JsonWrite(out, "playerId", r.playerId);
    EXPECT_EQ(JsonDumpCompact(out), R"({"playerId":9007199254740993})");
}

TEST(JsonTest, NestedRecordsListsAndMaps) {
    Record r = Read(R"({"rewards": [{"item": "gem", "count": 3}, 7, {"count": 2}],
                        "counters": {"b": 2, "a": 1, "bad": "x"}, "main": {"count": 9},
                        "stages": [5, "six", 7]})");
    ASSERT_EQ(r.rewards.size(), 2u);  // the non-object element is skipped
    EXPECT_EQ(r.rewards[0].item, "gem");
    // The third input element has no item, so it starts from the defaults of a new Reward and not
    // from the "gem" before it.
    EXPECT_EQ(r.rewards[1].item, "coin");
    EXPECT_EQ(r.rewards[1].count, 2);
    // One bad entry costs only itself: "bad" is dropped while its neighbours are kept, and the
    // same holds for "six" in stages.
    EXPECT_EQ(r.counters, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(r.main.count, 9);
    EXPECT_EQ(r.stages, (std::vector<int>{5, 7}));
}

TEST(JsonTest, DumpKeepsInsertionOrderWithTwoSpaces) {
    Reward reward{"star", 4};
    Json j = Json::object();
    JsonWrite(j, "zeta", 1);
    JsonWrite(j, "alpha", reward);
    JsonWrite(j, "list", std::vector<Reward>{reward});
    // "zeta" was written before "alpha", so sorted keys would fail this comparison.
    EXPECT_EQ(JsonDump(j),
              "{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"item\": \"star\",\n    \"count\": 4\n  },\n"
              "  \"list\": [\n    {\n      \"item\": \"star\",\n      \"count\": 4\n    }\n  ]\n}");
}

TEST(JsonTest, ParseFailureIsLoggedWithWhat) {
    ScopedLogCapture capture;
    // The second argument names the source in the log, so a reader can tell which text was broken.
    EXPECT_FALSE(JsonParse("{\"a\": ", "level 12"));
    EXPECT_TRUE(capture.Contains("[Json] failed to parse level 12: ", LogLevel::Error));
    EXPECT_FALSE(JsonParse("", "empty"));
}

TEST(JsonTest, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
    // A depth of 2 gives "[[]]", which is valid JSON, so only the limit can make these texts fail.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit itself is still allowed; one level more is the first depth refused.
    EXPECT_TRUE(JsonParse(nested(kJsonMaxDepth), "at the limit"));
    ScopedLogCapture capture;
    EXPECT_FALSE(JsonParse(nested(kJsonMaxDepth + 1), "one deeper"));
    EXPECT_TRUE(capture.Contains("[Json] failed to parse one deeper: nested deeper than", LogLevel::Error));
    // Code that recurses once per level could run out of stack here, so the depth has to be
    // measured first.
    EXPECT_FALSE(JsonParse(nested(200000), "hostile"));
    // The object adds a level of its own: 1 + 3 = 4, one more than the limit of 3.
    EXPECT_FALSE(JsonParse("{\"a\": " + nested(3) + "}", "small limit", 3));
    // Brackets inside strings, also after an escaped quote, are text.
    EXPECT_EQ(JsonNestingDepth(R"({"a": "[[[[\"[[[[", "b": [1]})", 100), 2);
    EXPECT_TRUE(JsonParse("[\"" + std::string(500, '[') + "\"]", "brackets in a string"));
}

TEST(JsonTest, QuietParseHasTheSameLimitAndNeverQuotesTheText) {
    auto nested = [](int depth) { return std::string(depth, '{') + std::string(depth, '}'); };
    ScopedLogCapture capture;
    std::string why;
    // The single bracket and the kJsonMaxDepth - 1 after it make exactly kJsonMaxDepth opening
    // brackets, matched by as many closing ones.
    EXPECT_TRUE(JsonParseQuiet("[" + std::string(kJsonMaxDepth - 1, '[') + std::string(kJsonMaxDepth, ']'), &why));
    EXPECT_FALSE(JsonParseQuiet(std::string(60000, '[') + std::string(60000, ']'), &why));
    EXPECT_EQ(why, "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
    EXPECT_FALSE(JsonParseQuiet(nested(5), &why, 4));
    // The stray word comes right after the string value, where an error message quoting nearby
    // input would reveal it. The reason may say what went wrong but must not repeat the text.
    EXPECT_FALSE(JsonParseQuiet(R"({"session": "secret-token" oops})", &why));
    EXPECT_EQ(why.find("secret"), std::string::npos) << why;
    EXPECT_NE(why.find("not JSON"), std::string::npos) << why;
    // The reason pointer may be left out.
    EXPECT_FALSE(JsonParseQuiet(""));
    auto value = JsonParseQuiet(R"({"a": [1, 2]})");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["a"].size(), 2u);
    // The capture spans the whole test, so both accepted and refused texts must have stayed out of
    // the log.
    EXPECT_TRUE(capture.Sink().Entries().empty()) << "nothing logged";
}

TEST(JsonTest, SaturatingAddHoldsTheIntRange) {
    EXPECT_EQ(SaturatingAdd(2147483647, 1), 2147483647);
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    // Plain int addition would overflow here, which is undefined behaviour.
    EXPECT_EQ(SaturatingAdd(-2147483647 - 1, -1), -2147483647 - 1);
    EXPECT_EQ(SaturatingAdd(40, 2), 42);
    EXPECT_EQ(SaturatingAdd(2147483000, -1000), 2147482000);
}

TEST(JsonTest, ReadFromNonObjectIsHarmless) {
    Record r;
    // An array has no keys to look up, so each JsonRead has to leave its field alone without
    // failing.
    r.FromJson(Json::array({1, 2}));
    EXPECT_EQ(r.level, 7);
}

}  // namespace
}  // namespace engine
