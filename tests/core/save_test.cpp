/*
 * Checks the save record against files in a temporary data directory: a test fills or loads a
 * Save, calls it, then compares the object with the text left on disk. FileJson parses that text
 * without going through the Save loader, so writing and loading can be checked apart. The table of
 * level wins reuses the same fixture and adds fakes for the services a win reports to. The last
 * tests damage, remove or block the file and check what the next load returns, so the order of
 * writes inside them decides the expected values.
 */
#include "core/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "core_test_support.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "tests/core/fake_services.h"

namespace {

using Common::BagItemData;
using Common::LevelData;
using Common::Save;
using core_test::TempDataDir;
namespace fs = std::filesystem;

class SaveTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a save written by one test is not
    // the starting file of the next.
    TempDataDir dir;

    // Reads and parses the file again on each call, so it shows the disk as it is now and not the
    // Save in memory. The text must be whole JSON, since the result is unwrapped without a check.
    engine::Json FileJson() const { return engine::JsonParse(dir.ReadSaveText(), "test save").value(); }
};

TEST_F(SaveTest, FirstStartCreatesFileWithNewPlayerValues) {
    // With a leftover file the load would return its contents, and the new-player values below
    // would prove nothing.
    ASSERT_FALSE(fs::exists(dir.SaveFile()));
    Save save = Save::LoadSaveData();
    ASSERT_TRUE(fs::exists(dir.SaveFile()));

    EXPECT_EQ(save.coin, 1600);
    EXPECT_EQ(save.curLevelId, 1);
    for (int count : {save.rocketItemCount, save.lightningCount, save.laserCount, save.universalColorCount,
                      save.laserAssitCount, save.roketAssistCount, save.addBallCount})
        EXPECT_EQ(count, 2);
    EXPECT_EQ(save.curPlantLevelId, 1);
    EXPECT_EQ(save.plantExp, 100);
    EXPECT_EQ(save.plantStoreWater, 0);
    EXPECT_EQ(save.health, 5);
    EXPECT_FALSE(save.uploaded);
    EXPECT_TRUE(save.levelData.empty() && save.bagItems.empty() && save.plantingList.empty() &&
                save.todayShopInfoList.empty() && save.gardenGuideList.empty() && save.dailyTaskInfoList.empty() &&
                save.plantCanClaimRewardInfos.empty());
    EXPECT_EQ(save.guardBubblePlanetInfo, Common::GuardBubblePlanetInfo{});

    // The file lists every field in declaration order, indented by two spaces.
    const std::vector<std::string> keys = {
        "coin", "curLevelId", "levelData", "rocketItemCount", "lightningCount", "laserCount",
        "universalColorCount", "laserAssitCount", "roketAssistCount", "addBallCount",
        "receivedStageRewardsIndex", "isClaimDailyTaskReward", "bagItems", "plantingList", "todayShopInfoList",
        "gardenGuideList", "dailyTaskInfoList", "curPlantLevelId", "plantExp", "plantStoreWater",
        "plantCanClaimRewardInfos", "health", "guardBubblePlanetInfo", "uploaded"};
    // The order check relies on the JSON type iterating in the file's order. A type that sorts its
    // keys would put addBallCount first and fail here.
    engine::Json json = FileJson();
    std::vector<std::string> fileKeys;
    for (auto it = json.begin(); it != json.end(); ++it) fileKeys.push_back(it.key());
    EXPECT_EQ(fileKeys, keys);
    // The line break and two spaces in the search text pin the layout, which parsing alone would
    // not notice.
    EXPECT_NE(dir.ReadSaveText().find("\n  \"coin\": 1600"), std::string::npos);
}

// The values set here differ from those of a new player, such as 42 coins against 1600, so a field
// lost in writing or reading comes back visibly wrong.
TEST_F(SaveTest, RoundTripKeepsEveryField) {
    Save save;
    save.coin = 42;
    save.curLevelId = 7;
    save.levelData = {{1, 3}, {2, 1}};
    save.rocketItemCount = 9;
    save.receivedStageRewardsIndex = 4;
    save.isClaimDailyTaskReward = true;
    save.bagItems = {{3, 1, 2, 77}};
    // One entry with a planting time and one without, since the missing time must survive as
    // missing and not turn into an empty text.
    save.plantingList = {{1, 5, 2, "2026-12-27T10:05:00"}, {2, 0, 1, std::nullopt}};
    save.todayShopInfoList = {{1, 3}};
    save.gardenGuideList = {{1, 0}, {2, 4}};
    save.dailyTaskInfoList = {{6, 12, 1}};
    save.curPlantLevelId = 3;
    save.plantExp = 250;
    save.plantStoreWater = 100;
    save.plantCanClaimRewardInfos = {{1, 50}};
    save.health = 2;
    save.guardBubblePlanetInfo.isInitStarNum = true;
    save.guardBubblePlanetInfo.star = 30;
    save.guardBubblePlanetInfo.colorBallReadyTime = 638712345678901234;  // beyond 32 bits
    ASSERT_TRUE(save.WriteData());

    Save loaded = Save::LoadSaveData();
    // Comparing the JSON forms covers the lists and nested values at once, but only as far as
    // ToJson writes them. The 64-bit time is therefore also compared directly; it lies above 2^53,
    // so a detour through a double would change its last digits.
    EXPECT_EQ(loaded.ToJson(), save.ToJson());
    EXPECT_EQ(loaded.guardBubblePlanetInfo.colorBallReadyTime, 638712345678901234);
    EXPECT_TRUE(FileJson()["plantingList"][1]["plantingTime"].is_null());
}

// The save text is written without a JSON tree; it must be exactly what the JSON writer makes.
TEST_F(SaveTest, TextMatchesTheJsonWriter) {
    // A Save with empty lists is a case of its own, because a writer that builds text by hand must
    // format an empty list as the JSON writer does.
    Save empty;
    EXPECT_EQ(empty.ToText(), engine::JsonDump(empty.ToJson()));

    Save full;
    full.coin = -5;
    // The largest and smallest int. The smallest is spelled as a subtraction because 2147483648
    // does not fit an int, so negating that literal would give a wider type.
    full.levelData = {{1, 3}, {2147483647, -2147483647 - 1}};
    full.bagItems = {{1, 2, 3, 4}};
    // The text mixes characters that JSON must escape (quote, backslash, tab, the control byte 1)
    // with a non-ASCII letter, and the second entry covers the null time.
    full.plantingList = {{1, 2, 3, "quote \" slash \\ tab \t \u00e9 \x01"}, {4, 5, 6, std::nullopt}};
    full.todayShopInfoList = {{7, 8}};
    full.gardenGuideList = {{9, 10}};
    full.dailyTaskInfoList = {{11, 12, 13}};
    full.plantCanClaimRewardInfos = {{14, 15}};
    full.guardBubblePlanetInfo.isInitStarNum = true;
    // The smallest 64-bit value, written as a subtraction for the same reason as the int above.
    full.guardBubblePlanetInfo.laserReadyTime = -9223372036854775807LL - 1;
    full.isClaimDailyTaskReward = true;
    full.uploaded = true;
    EXPECT_EQ(full.ToText(), engine::JsonDump(full.ToJson()));
}

TEST_F(SaveTest, OlderFileWithoutHealthGetsDefaultAndUnknownKeysAreIgnored) {
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), R"({"coin": 10, "curLevelId": 4, "somethingNew": [1, 2]})"));
    Save save = Save::LoadSaveData();
    EXPECT_EQ(save.coin, 10);
    EXPECT_EQ(save.curLevelId, 4);
    // Keys missing from the file keep the new-player value: health 5 and plantExp 100, while coin
    // and curLevelId come from the text.
    EXPECT_EQ(save.health, 5);
    EXPECT_EQ(save.plantExp, 100);
}

TEST_F(SaveTest, WriteStoresUploadedAsFalse) {
    Save save;
    save.uploaded = true;  // a cloud upload just finished
    ASSERT_TRUE(save.WriteData());
    // WriteData changes the object it is called on as well as the file, so the flag must be set
    // again after an upload that follows a write.
    EXPECT_FALSE(save.uploaded);
    EXPECT_FALSE(FileJson()["uploaded"].get<bool>());
}

// AddAndSaveLevelData as one table: the starting progress, the win, and what must follow.
struct LevelWinCase {
    const char* name;
    std::vector<LevelData> before;
    int curLevelId;
    int levelId;
    int stars;
    // Whether a planet-star service is in scope during the win. Without one the win must still be
    // stored.
    bool planetBound;
    bool expectFirst;
    int expectCurLevelId;
    std::vector<LevelData> expectAfter;
    // The gain over the stored best, not the stars of this win: a replay that goes from 2 to 3
    // adds 1, and a worse one adds 0.
    int expectPlanetStars;
    // What the ads fake recorded. Winning level 1 at the front reports 2, the new current level; a
    // replay behind the front reports nothing.
    std::vector<int> expectLevelReports;
};

class AddAndSaveLevelDataTest : public SaveTest, public ::testing::WithParamInterface<LevelWinCase> {};

TEST_P(AddAndSaveLevelDataTest, StoresTheResult) {
    const LevelWinCase& c = GetParam();
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    // Declared before the scope that refers to it, so the scope ends first and never points at a
    // destroyed fake.
    testing_support::FakePlanetStars planet;
    std::optional<Common::Services::Scope<Common::IPlanetStars>> planetScope;
    if (c.planetBound) planetScope.emplace(planet);

    Save save;
    save.levelData = c.before;
    save.curLevelId = c.curLevelId;
    // True when the level won is the current one, even if it already has a stored result, as in
    // FrontLevelAlreadyStored.
    EXPECT_EQ(save.AddAndSaveLevelData(c.levelId, c.stars), c.expectFirst);
    EXPECT_EQ(save.curLevelId, c.expectCurLevelId);
    EXPECT_EQ(save.levelData, c.expectAfter);
    EXPECT_EQ(planet.stars, c.expectPlanetStars);
    EXPECT_EQ(ads.fake.levelReports, c.expectLevelReports);
    // Every case writes the save (the file as written: the reader would merge a repeated level).
    EXPECT_EQ(FileJson(), save.ToJson());
}

// In the duplicate row both entries rise to 3, but the gain is 3 - 2 = 1, measured from the better
// entry, and not 2 + 1 = 3. The row names become test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddAndSaveLevelDataTest,
    ::testing::Values(
        LevelWinCase{"FirstWin", {}, 1, 1, 2, true, true, 2, {{1, 2}}, 2, {2}},
        LevelWinCase{"BetterReplay", {{1, 2}}, 2, 1, 3, true, false, 2, {{1, 3}}, 1, {}},
        LevelWinCase{"WorseReplay", {{1, 3}}, 2, 1, 1, true, false, 2, {{1, 3}}, 0, {}},
        LevelWinCase{"NoPlanetRecord", {}, 1, 1, 3, false, true, 2, {{1, 3}}, 0, {2}},
        LevelWinCase{"FrontLevelAlreadyStored", {{1, 1}}, 1, 1, 3, true, true, 2, {{1, 3}}, 2, {2}},
        LevelWinCase{"DuplicateEntriesCountOnce", {{1, 1}, {1, 2}}, 2, 1, 3, true, false, 2, {{1, 3}, {1, 3}}, 1, {}}),
    [](const ::testing::TestParamInfo<LevelWinCase>& info) { return std::string(info.param.name); });

TEST_F(SaveTest, BagMergesByIdAndTypeAndWritesNewStacks) {
    Save save;
    save.bagItems = {{1, BagItemData::kFertilizer, 1, 0}};
    ASSERT_TRUE(save.WriteData());

    save.AddBagItems({1, BagItemData::kSeed, 2, 0});  // same id, other type: a new stack, written
    ASSERT_EQ(save.bagItems.size(), 2u);
    EXPECT_EQ(FileJson()["bagItems"].size(), 2u);

    save.AddBagItems({1, BagItemData::kSeed, 3, 0});  // merged, not written yet
    ASSERT_EQ(save.bagItems.size(), 2u);
    EXPECT_EQ(save.bagItems[1].number, 5);
    // The file still holds the 2 from the earlier write while memory holds 2 + 3 = 5. A merge
    // needs a later write to last.
    EXPECT_EQ(FileJson()["bagItems"][1]["number"].get<int>(), 2);

    save.SubBagItems({1, 0, 0, 0});  // first stack with id 1, whatever its type
    // One item is taken off although the argument's number is 0. The fertilizer stack goes from 1
    // to 0 and is removed, so the seeds move to index 0.
    EXPECT_EQ(save.bagItems.size(), 1u);
    EXPECT_EQ(save.bagItems[0].itemType, BagItemData::kSeed);
    save.SubBagItems({1, 0, 0, 0});
    EXPECT_EQ(save.bagItems[0].number, 4);
    save.SubBagItems({9, 0, 0, 0});  // no such stack
    EXPECT_EQ(save.bagItems.size(), 1u);
}

TEST_F(SaveTest, SmallLookupsAndPlantReset) {
    Save save;
    save.plantingList = {{2, 5, 2, "2026-01-01T00:00:00"}};
    save.todayShopInfoList = {{3, 4}};
    EXPECT_EQ(save.GetPlantingData(2).flowerId, 5);
    // Unknown ids give a default record or 0, and the lookup does not fail.
    EXPECT_EQ(save.GetPlantingData(9), Common::PlantingData{});
    EXPECT_EQ(save.GetProductBuyTimes(3), 4);
    EXPECT_EQ(save.GetProductBuyTimes(8), 0);

    // These move away from the new-player values first, so that the reset has something to undo.
    save.plantStoreWater = 70;
    save.curPlantLevelId = 12;
    save.plantExp = 900;
    save.plantCanClaimRewardInfos = {{1, 10}};
    save.ResetPlantData();
    EXPECT_EQ(save.plantStoreWater, 0);
    EXPECT_EQ(save.curPlantLevelId, 1);
    EXPECT_EQ(save.plantExp, 100);
    EXPECT_TRUE(save.plantCanClaimRewardInfos.empty());
}

TEST_F(SaveTest, UnreadableSaveFallsBackToTheBackupAndIsKeptAside) {
    Save first;
    first.coin = 111;
    ASSERT_TRUE(first.WriteData());
    Save second = first;
    second.coin = 222;
    ASSERT_TRUE(second.WriteData());  // the first file is now the backup
    // Written past the Save class, so no new backup is made and the one holding 111 stays.
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), "{\"coin\": 3"));  // cut off

    engine::ScopedLogCapture log;
    Save loaded = Save::LoadSaveData();
    // The backup is one write behind, hence 111 and not 222.
    EXPECT_EQ(loaded.coin, 111);
    EXPECT_TRUE(log.Contains("backup"));
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        keptAside |= entry.path().filename().string().starts_with("Save.json.corrupt-");
    EXPECT_TRUE(keptAside);
    // The game goes on from a readable file.
    EXPECT_EQ(engine::JsonParse(dir.ReadSaveText(), "save")->at("coin").get<int>(), 111);
}

TEST_F(SaveTest, UnreadableSaveWithoutBackupStartsOverLoudly) {
    // This is valid JSON but an array where an object is needed, so it counts as unreadable too.
    // No write came before it, so there is no backup.
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), "[1, 2, 3]"));
    engine::ScopedLogCapture log;
    Save loaded = Save::LoadSaveData();
    EXPECT_EQ(loaded.coin, 1600);
    EXPECT_TRUE(log.Contains("new-player", engine::LogLevel::Error));
}

TEST_F(SaveTest, MissingSaveIsRestoredFromItsBackup) {
    Save save;
    save.coin = 5;
    ASSERT_TRUE(save.WriteData());
    save.coin = 6;
    ASSERT_TRUE(save.WriteData());
    fs::remove(dir.SaveFile());
    // The second write turned the file holding 5 into the backup; the 6 went with the removed
    // file. A missing save counts as a first start only when there is no backup either.
    EXPECT_EQ(Save::LoadSaveData().coin, 5);
}

// A write that stops before its rename (a crash, or a failing disk) leaves the old file loadable.
TEST_F(SaveTest, InterruptedWriteLeavesALoadableFile) {
    Save save;
    save.coin = 300;
    ASSERT_TRUE(save.WriteData());

    fs::path temp = dir.SaveFile();
    // Appends to the file name itself; the path operator / would make a child path instead.
    temp += ".tmp";
    {
        // A crash mid-write leaves a half temporary file beside the save.
        ASSERT_TRUE(engine::WriteFileAtomic(temp, "{\"coin\": 9"));
        EXPECT_EQ(Save::LoadSaveData().coin, 300);
        // Frees the name, which the next block needs for a folder.
        fs::remove(temp);
    }
    {
        // A folder named like the temporary file does not stop saving.
        fs::create_directory(temp);
        save.coin = 350;
        EXPECT_TRUE(save.WriteData());
        EXPECT_EQ(Save::LoadSaveData().coin, 350);
        // Removes the path whether it is still the empty folder or has become a file.
        fs::remove(temp);
    }
    {
        // The temporary file cannot be made: the write fails and says so.
        engine::WriteFaults::Arm(3, engine::WriteFaults::Kind::Fail);  // creating the temporary file, after the backup
        engine::ScopedLogCapture log;
        save.coin = 400;
        EXPECT_FALSE(save.WriteData());
        // Disarmed before the load, so that the fault cannot touch later file work.
        engine::WriteFaults::Disarm();
        EXPECT_TRUE(log.Contains("writing the save failed", engine::LogLevel::Error));
        // The failed write leaves its 400 behind in this process. Dropping it makes the load below
        // answer from the files alone, where 350 was the last write to succeed.
        Save::ForgetUnwrittenProgress();  // as a new process would start
        EXPECT_EQ(Save::LoadSaveData().coin, 350);
    }
}

}  // namespace
