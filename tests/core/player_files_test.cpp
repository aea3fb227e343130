// The player's own files under attack: the save and the settings store read hostile text
// without crashing or losing progress, and a write killed at any step leaves a backup.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/save.h"
#include "core/services.h"
#include "core/save_notifier.h"
#include "core_test_support.h"
#include "engine/base/file_util.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"

namespace {

using Common::Save;
using core_test::TempDataDir;
namespace fs = std::filesystem;

// DeepArrays(2) gives "[[]]". The brackets balance, so depth is the one thing a reader can object
// to. At 60000 levels, a reader that calls itself for each level could run out of stack.
std::string DeepArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Looks at the names in this folder alone, not in folders below it. The prefix "Save.json.tmp"
// does not match "Save.json.bak.tmp", so the two kinds of leftover can be counted apart.
int FilesNamed(const fs::path& dir, std::string_view prefix) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    return count;
}

// The backup beside every case holds coin 777 at level 9.
struct SaveReadCase {
    const char* name;
    std::string text;
    bool backup;
    int coin;
    int curLevelId;
    // Whether the text in Save.json was bad enough to be set aside under a "Save.json.corrupt-"
    // name instead of being repaired where it was.
    bool keptAside;
    const char* logged;  // a text the log must hold, or ""
    // Empty unless a case sets it, and the test calls it only when it is set.
    std::function<void(const Save&)> check = {};
};

class SaveReaderTest : public ::testing::TestWithParam<SaveReadCase> {
protected:
    // LoadSaveData and BackupPath take no folder, so this object is what gives each case files of
    // its own.
    TempDataDir dir;
};

TEST_P(SaveReaderTest, ReadsWhatItCanAndKeepsTheRest) {
    const SaveReadCase& c = GetParam();
    // Without a backup the expected values are those of a new player: 1600 coins and level 1.
    if (c.backup) {
        Save backup;
        backup.coin = 777;
        backup.curLevelId = 9;
        // Written straight to the backup's path, since a WriteData call would also fill the main
        // file, which must hold the text of the case.
        ASSERT_TRUE(engine::WriteFileAtomic(fs::path(Save::BackupPath()), backup.ToText()));
    }
    ASSERT_TRUE(engine::WriteFileAtomic(dir.SaveFile(), c.text));

    engine::ScopedLogCapture log;
    Save save = Save::LoadSaveData();
    EXPECT_EQ(save.coin, c.coin);
    EXPECT_EQ(save.curLevelId, c.curLevelId);
    // Presence is compared, not the number of files.
    EXPECT_EQ(FilesNamed(dir.Path(), "Save.json.corrupt-") > 0, c.keptAside);
    if (*c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    if (c.check) c.check(save);
    // The file on disk is readable again and holds what the game goes on with.
    std::optional<Save> reread = Save::FromText(dir.ReadSaveText(), "reread");
    ASSERT_TRUE(reread);
    // Comparing the JSON covers whatever fields a save writes, so a field added later is covered
    // too.
    EXPECT_EQ(reread->ToJson(), save.ToJson());
}

// Three degrees of damage are told apart. A number that fits an int but is out of range is clamped
// in place: level 2000000000 becomes 5500 and coin 5 stays. A wrong type in "coin", "curLevelId"
// or "levelData" sets the file aside and takes the backup, coin 777 at level 9. The same in
// another field, such as "health", costs that field alone. Level 99999999999 does not fit an int,
// so it counts as unreadable and not as out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveReaderTest,
    ::testing::Values(
        SaveReadCase{"TooDeep", DeepArrays(60000), true, 777, 9, true, "nested deeper"},
        SaveReadCase{"TooDeepInsideAField", R"({"coin": 5, "bagItems": )" + DeepArrays(5000) + "}", true, 777, 9,
                     true, "nested deeper"},
        SaveReadCase{"TooDeepWithoutBackup", DeepArrays(60000), false, 1600, 1, true, "new-player"},
        SaveReadCase{"HugeLevel", R"({"coin": 5, "curLevelId": 2000000000})", true, 5, 5500, false, "out of range"},
        SaveReadCase{"LevelBeyondInt", R"({"coin": 5, "curLevelId": 99999999999})", true, 777, 9, true,
                     "\"curLevelId\""},
        SaveReadCase{"NegativeLevel", R"({"coin": 5, "curLevelId": -4})", true, 5, 1, false, "out of range"},
        SaveReadCase{"ZeroLevel", R"({"coin": 5, "curLevelId": 0})", true, 5, 1, false, ""},
        SaveReadCase{"LevelAsText", R"({"coin": 5, "curLevelId": "11"})", true, 777, 9, true,
                     "\"curLevelId\" has a value of the wrong type"},
        SaveReadCase{"CoinsAsText", R"({"coin": "lots", "curLevelId": 4})", true, 777, 9, true, "\"coin\""},
        SaveReadCase{"WonLevelsNotAList", R"({"coin": 5, "curLevelId": 4, "levelData": {"1": 3}})", true, 777, 9,
                     true, "\"levelData\""},
        SaveReadCase{"WonLevelOfTheWrongType", R"({"coin": 5, "curLevelId": 4, "levelData": [{"levelId": 1, "starCount": "3"}]})",
                     true, 777, 9, true, "levelData[0].starCount"},
        SaveReadCase{"KeyFieldUnreadableWithoutBackupKeepsTheOtherFields",
                     R"({"coin": "x", "curLevelId": 4, "health": 2, "plantExp": 300})", false, 1600, 4, true,
                     "readable fields",
                     [](const Save& s) {
                         // With no backup to turn to, the fields that can be read are rescued:
                         // level 4, health 2 and plantExp 300 survive, while the coins fall back
                         // to 1600.
                         EXPECT_EQ(s.health, 2);
                         EXPECT_EQ(s.plantExp, 300);
                     }},
        SaveReadCase{"OtherFieldOfTheWrongTypeIsLoggedAndTheRestKept",
                     R"({"coin": 5, "curLevelId": 4, "health": "full", "plantExp": 300})", true, 5, 4, false,
                     "\"health\" has a value of the wrong type",
                     [](const Save& s) {
                         // "full" is replaced by 5. The coins remain 5 and not 777, which shows
                         // that the backup was left alone.
                         EXPECT_EQ(s.health, 5);
                         EXPECT_EQ(s.plantExp, 300);
                     }},
        SaveReadCase{"StarSumsClamped",
                     R"({"coin": 5, "curLevelId": 3, "levelData": [{"levelId": 1, "starCount": 2147483647}, {"levelId": 2, "starCount": -8}],
                         "guardBubblePlanetInfo": {"star": 2147483647}})",
                     true, 5, 3, false, "out of range",
                     [](const Save& s) {
                         ASSERT_EQ(s.levelData.size(), 2u);
                         // Stars of a level are held within 0..3, so 2147483647 becomes 3 and -8
                         // becomes 0; neither entry is dropped.
                         EXPECT_EQ(s.levelData[0].starCount, 3);
                         EXPECT_EQ(s.levelData[1].starCount, 0);
                         // The bound is three stars for each of 5500 levels, 16500 in all.
                         EXPECT_EQ(s.guardBubblePlanetInfo.star, 3 * 5500);
                     }}),
    [](const ::testing::TestParamInfo<SaveReadCase>& info) { return std::string(info.param.name); });

// With backup set, "settings.json.bak" holds signNum 7.
struct SettingsReadCase {
    const char* name;
    std::string text;
    bool backup;
    // This also gives the result expected of Open, which is false once the file was set aside,
    // even if the backup then supplied the values.
    bool keptAside;
    // A value of -1 means the key must be absent, because the test passes -1 as the default.
    std::vector<std::pair<std::string, int>> ints;  // keys that must read back
};

class SettingsReaderTest : public ::testing::TestWithParam<SettingsReadCase> {
protected:
    TempDataDir dir;
};

TEST_P(SettingsReaderTest, ReadsWhatItCanAndKeepsTheRest) {
    const SettingsReadCase& c = GetParam();
    const fs::path file = dir.Path() / "settings.json";
    if (c.backup) {
        ASSERT_TRUE(engine::WriteFileAtomic(engine::KeyValueFile::BackupPath(file),
                                            R"({"format": 1, "values": {"signNum": {"type": "int", "value": 7}}})"));
    }
    ASSERT_TRUE(engine::WriteFileAtomic(file, c.text));
    // The store is opened after both files are in place, since Open is where damage is noticed and
    // the backup is used.
    engine::ScopedLogCapture log;
    engine::KeyValueFile store;
    EXPECT_EQ(store.Open(file), !c.keptAside);
    EXPECT_EQ(FilesNamed(dir.Path(), "settings.json.corrupt-") > 0, c.keptAside);
    for (const auto& [key, value] : c.ints) EXPECT_EQ(store.GetInt(key, -1), value) << key;
    // The store goes on working and writes a file it can read.
    store.SetInt("after", 1);
    ASSERT_TRUE(store.Save());
    engine::KeyValueFile reread;
    // Open must now return true, which it would not do if the damaged text were still in the file.
    EXPECT_TRUE(reread.Open(file));
    EXPECT_EQ(reread.GetInt("after"), 1);
}

// Damage to the whole text or to its frame brings in the backup, and signNum reads 7. Damage to
// one entry drops that entry alone: freeTimes keeps 3, and signNum reads as absent instead of 7,
// because the backup is not consulted for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReaderTest,
    ::testing::Values(
        SettingsReadCase{"TooDeep", DeepArrays(60000), true, true, {{"signNum", 7}}},
        SettingsReadCase{"TooDeepWithoutBackup", DeepArrays(60000), false, true, {{"signNum", -1}}},
        SettingsReadCase{"TooDeepInsideAValue",
                         R"({"format": 1, "values": {"signNum": {"type": "int", "value": )" + DeepArrays(5000) + "}}}",
                         true, true, {{"signNum", 7}}},
        SettingsReadCase{"NotAStore", R"({"values": [1]})", true, true, {{"signNum", 7}}},
        SettingsReadCase{"HugeNumber",
                         R"({"format": 1, "values": {"signNum": {"type": "int", "value": 99999999999},
                             "freeTimes": {"type": "int", "value": 3}}})",
                         true, false, {{"signNum", -1}, {"freeTimes", 3}}},
        SettingsReadCase{"WrongTypedEntry",
                         R"({"format": 1, "values": {"signNum": {"type": "int", "value": "2"},
                             "freeTimes": {"type": "int", "value": 3}}})",
                         true, false, {{"signNum", -1}, {"freeTimes", 3}}}),
    [](const ::testing::TestParamInfo<SettingsReadCase>& info) { return std::string(info.param.name); });

// A kill at every step of a write in turn: afterwards a readable backup exists, and the save
// holds either the progress before or after the write.
TEST(SaveKillTest, BackupPresentAfterAKillAtAnyStep) {
    // There is no fixed end. If a write takes N steps, rounds 1 to N are killed at one step each,
    // and round N + 1 runs through without a kill and leaves the loop. Each round starts in a
    // fresh folder, so no leftovers carry over.
    for (int step = 1;; ++step) {
        TempDataDir dir;
        Save save;
        save.coin = 1;
        ASSERT_TRUE(save.WriteData());
        save.coin = 2;
        ASSERT_TRUE(save.WriteData());  // the backup now holds coin 1

        // Armed after the two set-up writes, so that the kill strikes the third write.
        engine::WriteFaults::Arm(step, engine::WriteFaults::Kind::Kill);
        save.coin = 3;
        const bool written = save.WriteData();
        // Read before Disarm, while the count still belongs to this write.
        const bool fired = engine::WriteFaults::StepsTaken() >= step;
        engine::WriteFaults::Disarm();
        // Without this call the next load could take coin 3 from memory, and the test would say
        // nothing about the disk.
        Save::ForgetUnwrittenProgress();  // the process died

        std::optional<std::string> backupText = engine::ReadFile(Save::BackupPath());
        ASSERT_TRUE(backupText) << "no backup after a kill at step " << step;
        std::optional<Save> backup = Save::FromText(*backupText, "backup");
        ASSERT_TRUE(backup) << step;
        // The backup holds 1 if the kill came before it was renewed and 2 if it came after. A 3
        // would mean that the new text reached the backup before its time.
        EXPECT_TRUE(backup->coin == 1 || backup->coin == 2) << step << ": " << backup->coin;

        Save next = Save::LoadSaveData();
        const int loaded = next.coin;
        EXPECT_TRUE(loaded == 2 || loaded == 3) << step << ": " << loaded;
        // What the kill left half done is cleared away by the next write.
        ASSERT_TRUE(next.WriteData());
        EXPECT_EQ(FilesNamed(dir.Path(), "Save.json.tmp"), 0) << step;
        EXPECT_EQ(FilesNamed(dir.Path(), "Save.json.bak.tmp"), 0) << step;
        if (!fired) {
            EXPECT_TRUE(written);
            EXPECT_EQ(loaded, 3);
            // Keeps the loop from passing at once should the steps no longer be counted.
            EXPECT_GE(step, 5) << "a write has at least five steps";
            break;
        }
        // Stops the loop if a write never gets through without the fault firing.
        ASSERT_LT(step, 20);
    }
}

// The same for the settings store: a kill at any step of a save leaves a readable backup.
TEST(SaveKillTest, SettingsBackupPresentAfterAKillAtAnyStep) {
    for (int step = 1;; ++step) {
        TempDataDir dir;
        const fs::path file = dir.Path() / "settings.json";
        engine::KeyValueFile store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("n", 1);
        ASSERT_TRUE(store.Save());
        store.SetInt("n", 2);
        ASSERT_TRUE(store.Save());  // the backup now holds 1

        engine::WriteFaults::Arm(step, engine::WriteFaults::Kind::Kill);
        store.SetInt("n", 3);
        const bool written = store.Save();
        const bool fired = engine::WriteFaults::StepsTaken() >= step;
        engine::WriteFaults::Disarm();

        engine::KeyValueFile backup;
        // The backup is opened as a store in its own right; a true result means it was read
        // without being set aside.
        ASSERT_TRUE(backup.Open(engine::KeyValueFile::BackupPath(file))) << step;
        const int kept = backup.GetInt("n", -1);
        EXPECT_TRUE(kept == 1 || kept == 2) << step << ": " << kept;
        // A fresh store is used because `store` still has 3 in memory whatever became of the file.
        engine::KeyValueFile reread;
        ASSERT_TRUE(reread.Open(file)) << step;
        const int now = reread.GetInt("n", -1);
        // The settings file must be whole after each kill, with either the old value or the new
        // one.
        EXPECT_TRUE(now == 2 || now == 3) << step << ": " << now;
        if (!fired) {
            EXPECT_TRUE(written);
            EXPECT_EQ(now, 3);
            break;
        }
        ASSERT_LT(step, 20);
    }
}

class RecordingNotifier final : public Common::SaveNotifier {
public:
    void OnSaveWriteFailed() override { ++failures; }
    int failures = 0;
};

// A write that fails tells the player, keeps the progress in memory (a reload does not go back
// to the older file) and is tried again by the next write.
TEST(SaveKillTest, FailedWriteIsToldKeptAndRetried) {
    TempDataDir dir;
    RecordingNotifier notifier;
    // Declared after the notifier, so it is destroyed first and the service does not outlast the
    // object it refers to.
    Common::Services::Scope<Common::SaveNotifier> notifierScope(notifier);

    Save save;
    save.coin = 10;
    ASSERT_TRUE(save.WriteData());
    save.coin = 20;
    // Fail makes the step report an error while the program goes on, unlike Kill, which stands for
    // the end of the process.
    engine::WriteFaults::Arm(3, engine::WriteFaults::Kind::Fail);
    EXPECT_FALSE(save.WriteData());
    EXPECT_EQ(notifier.failures, 1);
    EXPECT_TRUE(Save::HasUnwrittenProgress());

    engine::WriteFaults::Arm(5, engine::WriteFaults::Kind::Fail);  // the retry at load fails too
    // The file still says 10. The load tries the pending write again, fails and is told of it a
    // second time, yet returns the 20 kept in memory.
    Save reloaded = Save::LoadSaveData();
    EXPECT_EQ(reloaded.coin, 20);
    EXPECT_EQ(notifier.failures, 2);

    engine::WriteFaults::Disarm();
    Save again = Save::LoadSaveData();  // the retry now succeeds
    EXPECT_EQ(again.coin, 20);
    EXPECT_FALSE(Save::HasUnwrittenProgress());
    // After this the last load has nothing in memory to fall back on, so reading 20 proves that
    // the retry reached the disk.
    Save::ForgetUnwrittenProgress();
    EXPECT_EQ(Save::LoadSaveData().coin, 20);
}

}  // namespace
