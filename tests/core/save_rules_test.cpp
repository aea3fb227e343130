// What the save reader makes of values the game never writes: each is clamped, dropped with
// a log, or makes the record refused, and the file written back holds the result.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>

#include "core/counters.h"
#include "core/save.h"
#include "core_test_support.h"
#include "engine/base/date_time.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"

namespace {

using Common::Save;
using core_test::TempDataDir;

struct RuleCase {
    const char* name;
    std::string fields;  // put after "coin": 5, "curLevelId": 10
    // Every case is checked for this text, so each one has to contain at least one value that gets
    // logged.
    const char* logged;  // a text the log must hold
    std::function<void(const Save&)> check;
};

class SaveRulesTest : public ::testing::TestWithParam<RuleCase> {
protected:
    TempDataDir dir;
};

// A field in `fields` may repeat one of the two set here. With "coin": -2147483648 the record
// holds "coin" twice, and the cases count on the later one being read.
std::string Record(const std::string& fields) {
    return R"({"coin": 5, "curLevelId": 10)" + (fields.empty() ? "" : ", " + fields) + "}";
}

TEST_P(SaveRulesTest, TheFileReaderKeepsOnlyWhatTheGameWrites) {
    const RuleCase& c = GetParam();
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), Record(c.fields)));
    engine::ScopedLogCapture log;
    Save save = Save::LoadSaveData();
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    // Called without a test for emptiness, so every case has to supply a check.
    c.check(save);
    // What the game goes on with is on disk, and reads back unchanged and without a fix.
    engine::ScopedLogCapture reread;
    std::optional<Save> again = Save::FromText(dir.ReadSaveText(), "reread");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToJson(), save.ToJson());
    // Repairing must be finished after one pass: the reader finds nothing more to correct in its
    // own output and logs no "[Save]" line.
    EXPECT_FALSE(reread.Contains("[Save]"));
}

// The ids keep the order of the list, so a comparison also shows whether entries were moved.
std::vector<int> Ids(const Save& s) {
    std::vector<int> ids;
    for (const auto& level : s.levelData) ids.push_back(level.levelId);
    return ids;
}

// Numbers out of range are clamped to the nearest bound, and list entries that make no sense are
// dropped. Where the value of interest causes no message of its own, the case adds a bad "health"
// to have something in the log: the largest int is a legal coin count and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRulesTest,
    ::testing::Values(
        RuleCase{"CoinsAtTheIntMinimum", R"("coin": -2147483648)", "\"coin\" -2147483648 is out of range",
                 [](const Save& s) { EXPECT_EQ(s.coin, 0); }},
        RuleCase{"CoinsAtTheIntMaximumStay", R"("coin": 2147483647, "health": -5)", "\"health\"",
                 [](const Save& s) { EXPECT_EQ(s.coin, INT_MAX); }},
        RuleCase{"NegativeItemsAndBoosters",
                 R"("rocketItemCount": -1, "lightningCount": -2, "laserCount": -3, "universalColorCount": -4,
                    "laserAssitCount": -5, "roketAssistCount": -6, "addBallCount": -2147483648)",
                 "\"addBallCount\"",
                 [](const Save& s) {
                     // All seven counters are negative in the record, each with a value of its
                     // own, and must be 0. The log is searched for the last of them.
                     for (int count : {s.rocketItemCount, s.lightningCount, s.laserCount, s.universalColorCount,
                                       s.laserAssitCount, s.roketAssistCount, s.addBallCount})
                         EXPECT_EQ(count, 0);
                 }},
        RuleCase{"HealthBelowZero", R"("health": -5)", "\"health\" -5", [](const Save& s) { EXPECT_EQ(s.health, 0); }},
        RuleCase{"HealthAboveTheMaximum", R"("health": 900)", "\"health\" 900",
                 [](const Save& s) { EXPECT_EQ(s.health, 5); }},
        RuleCase{"StageRewardIndexAtTheIntMaximum", R"("receivedStageRewardsIndex": 2147483647)",
                 "\"receivedStageRewardsIndex\"",
                 [](const Save& s) { EXPECT_EQ(s.receivedStageRewardsIndex, 3 * 5500); }},
        RuleCase{"NegativeStageRewardIndex", R"("receivedStageRewardsIndex": -3)", "\"receivedStageRewardsIndex\"",
                 [](const Save& s) { EXPECT_EQ(s.receivedStageRewardsIndex, 0); }},
        RuleCase{"NegativePlantValues", R"("curPlantLevelId": -7, "plantExp": -100, "plantStoreWater": -1,
                    "plantCanClaimRewardInfos": [{"type": 1, "num": -50}, {"type": 2, "num": 9}])",
                 "\"plantExp\"",
                 [](const Save& s) {
                     // The lowest plant level is 1, so -7 becomes 1, while the experience and
                     // water beside it stop at 0.
                     EXPECT_EQ(s.curPlantLevelId, 1);
                     EXPECT_EQ(s.plantExp, 0);
                     EXPECT_EQ(s.plantStoreWater, 0);
                     ASSERT_EQ(s.plantCanClaimRewardInfos.size(), 2u);
                     // A reward with a negative number stays in the list with 0, unlike a bag
                     // stack, which is dropped. The list keeps its length and the second reward
                     // keeps its 9.
                     EXPECT_EQ(s.plantCanClaimRewardInfos[0].num, 0);
                     EXPECT_EQ(s.plantCanClaimRewardInfos[1].num, 9);
                 }},
        RuleCase{"NegativePlanetValues",
                 R"("guardBubblePlanetInfo": {"wrench": -1, "star": -2, "alienLevel": -3, "alienCurrentHP": -4,
                    "rocketGeneratorLevel": -1, "laserGeneratorLevel": 2147483647, "lightningGeneratorLevel": 3,
                    "rocketReadyTime": -9, "colorBallReadyTime": 9223372036854775807})",
                 "\"guardBubblePlanetInfo.wrench\"",
                 [](const Save& s) {
                     const auto& p = s.guardBubblePlanetInfo;
                     EXPECT_EQ(p.wrench, 0);
                     EXPECT_EQ(p.star, 0);
                     EXPECT_EQ(p.alienLevel, 0);
                     EXPECT_EQ(p.alienCurrentHP, 0);
                     EXPECT_EQ(p.rocketGeneratorLevel, 0);
                     // Generator levels have an upper bound of 5: the largest int comes down to 5,
                     // -1 goes up to 0, and 3 is left alone.
                     EXPECT_EQ(p.laserGeneratorLevel, 5);
                     EXPECT_EQ(p.lightningGeneratorLevel, 3);
                     EXPECT_EQ(p.rocketReadyTime, 0);
                     // Ready times are 64-bit ticks. The largest such number exceeds what a
                     // DateTime can hold, so it is brought down to kMaxTicks, and -9 becomes 0.
                     EXPECT_EQ(p.colorBallReadyTime, engine::DateTime::kMaxTicks);
                 }},
        RuleCase{"WonLevelsOutsideTheLevelsDropped",
                 R"("levelData": [{"levelId": 0, "starCount": 3}, {"levelId": 1, "starCount": 2},
                    {"levelId": -4, "starCount": 1}, {"levelId": 5501, "starCount": 1}, {"levelId": 2, "starCount": 1}])",
                 "ids outside 1..5500 dropped: 3 entries",
                 [](const Save& s) { EXPECT_EQ(Ids(s), (std::vector<int>{1, 2})); }},
        RuleCase{"WonLevelsListedAgainMergedKeepingTheBestStars",
                 R"("levelData": [{"levelId": 3, "starCount": 1}, {"levelId": 1, "starCount": 2},
                    {"levelId": 3, "starCount": 3}, {"levelId": 3, "starCount": 2}])",
                 "listed again merged",
                 [](const Save& s) {
                     // Level 3 is listed with 1, 3 and 2 stars. It keeps the place of its first
                     // entry, ahead of level 1, and takes the best of the three.
                     ASSERT_EQ(Ids(s), (std::vector<int>{3, 1}));
                     EXPECT_EQ(s.levelData[0].starCount, 3);
                     EXPECT_EQ(s.levelData[1].starCount, 2);
                 }},
        RuleCase{"WonLevelsAtOrAfterTheCurrentLevelDropped",
                 R"("levelData": [{"levelId": 9, "starCount": 3}, {"levelId": 10, "starCount": 3},
                    {"levelId": 11, "starCount": 1}])",
                 "at or after the current level 10 dropped: 2 entries",
                 [](const Save& s) { EXPECT_EQ(Ids(s), (std::vector<int>{9})); }},
        // The last level stays current once it is won, so its entry is the game's own.
        RuleCase{"TheLastLevelWonStays",
                 R"("curLevelId": 5500, "levelData": [{"levelId": 5499, "starCount": 3}, {"levelId": 5500, "starCount": 2}],
                    "health": -1)",
                 "\"health\"",
                 [](const Save& s) {
                     EXPECT_EQ(s.curLevelId, 5500);
                     // Elsewhere an entry equal to the current level is dropped, as level 10 is in
                     // the case above. Here 5500 is the current level and also a won one, and both
                     // entries stay.
                     EXPECT_EQ(Ids(s), (std::vector<int>{5499, 5500}));
                 }},
        RuleCase{"BagStacksOfNoCountOrUnknownTypeDropped",
                 R"("bagItems": [{"id": 1, "itemType": 1, "number": 0}, {"id": 2, "itemType": 1, "number": -3},
                    {"id": 3, "itemType": 7, "number": 2}, {"id": 4, "itemType": 0, "number": 2},
                    {"id": 5, "itemType": 2, "number": 4}, {"id": 6, "itemType": 1, "number": 1}])",
                 "bagItems with a count of 0 or less dropped: 2 entries",
                 [](const Save& s) {
                     // Of six stacks, ids 1 and 2 go because of their count, ids 3 and 4 because
                     // of item types 7 and 0. The rest stay in order.
                     ASSERT_EQ(s.bagItems.size(), 2u);
                     EXPECT_EQ(s.bagItems[0].id, 5);
                     EXPECT_EQ(s.bagItems[1].id, 6);
                 }},
        RuleCase{"PotsInAStateOutsideTheStatesDropped",
                 R"("plantingList": [{"id": 1, "flowerId": 3, "flowerState": 4, "plantingTime": null},
                    {"id": 2, "flowerId": 3, "flowerState": -1, "plantingTime": null},
                    {"id": 3, "flowerId": 3, "flowerState": 2, "plantingTime": "2026-01-02T03:04:05"}])",
                 "states outside 0..3 dropped: 2 entries",
                 [](const Save& s) {
                     ASSERT_EQ(s.plantingList.size(), 1u);
                     EXPECT_EQ(s.plantingList[0].id, 3);
                     // A time that can be read keeps its exact text and is not written in another
                     // form.
                     EXPECT_EQ(s.plantingList[0].plantingTime, "2026-01-02T03:04:05");
                 }},
        RuleCase{"PlantingTimesThatAreNotDatesCleared",
                 R"("plantingList": [{"id": 1, "flowerId": 3, "flowerState": 2, "plantingTime": "soon"},
                    {"id": 2, "flowerId": 3, "flowerState": 3, "plantingTime": "2026-13-40T99:00:00"}])",
                 "times that are not dates cleared: 2 entries",
                 [](const Save& s) {
                     ASSERT_EQ(s.plantingList.size(), 2u);
                     // The pot stays and loses its time alone. The second text has the shape of a
                     // date, but month 13, day 40 and hour 99 do not exist, so the parts must be
                     // checked as well as the form.
                     EXPECT_FALSE(s.plantingList[0].plantingTime);
                     EXPECT_FALSE(s.plantingList[1].plantingTime);
                     EXPECT_EQ(s.plantingList[1].flowerState, 3);
                 }},
        RuleCase{"NegativeShopGuideAndTaskCounts",
                 R"("todayShopInfoList": [{"id": 1, "purchasesTimes": -2}],
                    "gardenGuideList": [{"id": 4, "owendNumber": -9}],
                    "dailyTaskInfoList": [{"id": 2, "taskProgress": -5, "isClaim": 7}])",
                 "todayShopInfoList purchasesTimes out of range",
                 [](const Save& s) {
                     // at() throws if the entry was dropped, which makes the test fail instead of
                     // reading past the end. The entries must stay, with their counts raised to 0.
                     EXPECT_EQ(s.todayShopInfoList.at(0).purchasesTimes, 0);
                     EXPECT_EQ(s.gardenGuideList.at(0).owendNumber, 0);
                     EXPECT_EQ(s.dailyTaskInfoList.at(0).taskProgress, 0);
                     // The flag is held within 0..1, so 7 becomes 1.
                     EXPECT_EQ(s.dailyTaskInfoList.at(0).isClaim, 1);
                 }}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A record far beyond what the game writes: a million won levels, most outside the levels or
// listed again. What is kept is one entry per level before the current one.
std::string MillionLevels(int curLevelId) {
    std::string text = R"({"coin": -2147483648, "curLevelId": )" + std::to_string(curLevelId) + R"(, "levelData": [)";
    // One entry takes at most 33 characters with its comma, so 40 for each leaves room and the
    // text does not have to grow again and again.
    text.reserve(40u * 1000000u);
    for (int i = 0; i < 1000000; ++i) {
        if (i) text += ',';
        // Every third i is folded into 0..6999, and the others keep their own number: i = 7002
        // gives id 2 once more, while i = 7003 gives 7003, beyond the last level. For i below 7000
        // both rules give i itself, so each level from 1 to 5500 occurs at least once.
        const int id = i % 3 == 0 ? i % 7000 : i;  // repeats, ids in and far outside the levels
        text += R"({"levelId":)" + std::to_string(id) + R"(,"starCount":)" + std::to_string(i % 4) + "}";
    }
    return text + "]}";
}

// Distinct ids between 1 and curLevelId - 1, and exactly that many of them, can only be the full
// set. Neither a gap nor a repeat gets through.
void ExpectOneEntryPerLevelBefore(const Save& save, int curLevelId) {
    std::set<int> seen;
    for (const auto& level : save.levelData) {
        EXPECT_GE(level.levelId, 1);
        EXPECT_LT(level.levelId, curLevelId);
        EXPECT_TRUE(seen.insert(level.levelId).second) << level.levelId;
    }
    // For current level 4000 this asks for 3999 entries.
    EXPECT_EQ(seen.size(), static_cast<size_t>(curLevelId - 1));
}

TEST(SaveRulesMillion, AMillionLevelRecordIsTrimmedToOneEntryPerLevel) {
    TempDataDir dir;
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), MillionLevels(4000)));
    // Started before the load, since the number of messages it collects is itself checked below.
    engine::ScopedLogCapture log;
    Save save = Save::LoadSaveData();
    EXPECT_EQ(save.coin, 0);
    EXPECT_EQ(save.curLevelId, 4000);
    ExpectOneEntryPerLevelBefore(save, 4000);
    // The drops are told once per reason, not once per entry.
    EXPECT_LT(log.Sink().Entries().size(), 20u);
    // The file written back is the trimmed record.
    EXPECT_LT(dir.ReadSaveText().size(), 300000u);
}

// Every growth of a counter stops at the int range.
TEST(SaveCounters, GrowthStopsAtTheBound) {
    // The step is a long long so that it can exceed the int range by far. INT_MAX - 100 plus 500
    // would pass the top by 400 and stops there. Adding LLONG_MAX to INT_MAX would overflow even
    // 64 bits, so the bound has to be tested without forming that sum. The last row shows that a
    // counter at the bound can still go down.
    struct Case {
        int value;
        long long add;
        int expected;
    } cases[] = {
        {INT_MAX - 100, 500, INT_MAX},     {INT_MAX, 1, INT_MAX},          {5, 7, 12},
        {INT_MIN, -1, INT_MIN},            {0, 1LL << 40, INT_MAX},        {10, -(1LL << 40), INT_MIN},
        {INT_MAX, LLONG_MAX, INT_MAX},     {INT_MIN, LLONG_MIN, INT_MIN},  {INT_MAX, -1, INT_MAX - 1},
    };
    for (const Case& c : cases) {
        int counter = c.value;
        Common::AddTo(counter, c.add);
        EXPECT_EQ(counter, c.expected) << c.value << " + " << c.add;
    }
    // Twice INT_MAX does not fit an int and stops at the bound, while a product in range, such as
    // -3 times 4, comes out exact.
    EXPECT_EQ(Common::SaturatingMul(INT_MAX, 2), INT_MAX);
    EXPECT_EQ(Common::SaturatingMul(-3, 4), -12);
}

TEST(SaveCounters, ABagStackGrowsWithoutWrapping) {
    TempDataDir dir;
    Save save;
    save.bagItems.push_back({3, Common::BagItemData::kSeed, INT_MAX - 1, 0});
    // The same 3 and kSeed as the stack above, so the 5 joins that stack. INT_MAX - 1 plus 5 would
    // pass the bound by 4 and wrap to a negative count, which the reader would drop at the next
    // load.
    save.AddBagItems({3, Common::BagItemData::kSeed, 5, 0});
    EXPECT_EQ(save.bagItems.at(0).number, INT_MAX);
}

}  // namespace
