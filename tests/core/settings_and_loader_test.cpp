/*
 * Checks the settings store and the start-up loader through their static interfaces. A test first
 * makes a temporary data directory, then calls setters or a load, and compares the results with
 * global state or with the prefs file. Where persistence matters, the file is opened by a separate
 * reader or the store is reopened, so a value held only in memory cannot pass. Global and the
 * analytics log outlive a single test, so a test that depends on them sets or clears them before
 * it calls the loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "core_test_support.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "platform/analytics.h"

namespace {

using Common::Global;
using Common::Loader;
using Common::SettingsStoreManager;
using core_test::TempDataDir;
using engine::DateTime;
namespace fs = std::filesystem;

// Runs on an untouched directory, so each getter must supply its own default. The daily coin count
// is the one number here that does not start at 0.
TEST(SettingsStoreTest, FreshInstallDefaults) {
    TempDataDir dir;
    struct Case {
        const char* key;
        // A plain pointer to a static getter, which lets one loop check them all; the key is
        // printed on failure to tell the rows apart.
        int (*get)();
        int expected;
    };
    const Case cases[] = {
        {"signNum", SettingsStoreManager::GetSignNum, 0},
        {"freeTimes", SettingsStoreManager::GetFreeTimes, 0},
        {"totalTimes", SettingsStoreManager::GetTotalTimes, 0},
        {"sendFreeSeeds", SettingsStoreManager::GetSendFreeSeeds, 0},
        {"gardenNewbie", SettingsStoreManager::GetGardenNewbie, 0},
        {"dailyCoinsCount", SettingsStoreManager::GetDailyCoinsCount, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.get(), c.expected) << c.key;

    // Dates are kept as text, so they are converted before comparing. The absent value differs by
    // key: the minimum date for signData and loginData, 1970-01-01 for the daily coins.
    EXPECT_EQ(SettingsStoreManager::TextToDate(SettingsStoreManager::GetSignData()), DateTime::MinValue());
    EXPECT_EQ(SettingsStoreManager::TextToDate(SettingsStoreManager::GetLoginData()), DateTime::MinValue());
    EXPECT_EQ(SettingsStoreManager::TextToDate(SettingsStoreManager::GetDailyCoinsTimeSpan()), DateTime(1970, 1, 1));
}

TEST(SettingsStoreTest, SettersAreOnDiskWhenTheyReturn) {
    TempDataDir dir;
    const DateTime when(2026, 12, 27, 10, 5, 9);
    SettingsStoreManager::SetSignNum(3);
    SettingsStoreManager::SetSignData(when);
    // Zero is chosen because the default is 5: a stored 0 must be kept and not be taken for a
    // missing value.
    SettingsStoreManager::SetDailyCoinsCount(0);

    // A reader of its own, so the values must have reached the file. The fallback -1 shows up if a
    // key is missing.
    engine::KeyValueFile onDisk;
    ASSERT_TRUE(onDisk.Open(dir.Path() / "prefs.json"));
    EXPECT_EQ(onDisk.GetInt("signNum", -1), 3);
    EXPECT_EQ(onDisk.GetInt("dailyCoinsCount", -1), 0);
    EXPECT_EQ(onDisk.GetString("signData"), "2026-12-27T10:05:09");

    SettingsStoreManager::DeleteKey("signNum");
    // Opened again because the reader has to take in the file as it is after the deletion.
    ASSERT_TRUE(onDisk.Open(dir.Path() / "prefs.json"));
    EXPECT_FALSE(onDisk.HasKey("signNum"));
}

// Every key the manager owns: its name on disk, its value when absent, and the value a setter
// writes, read back from the file the store wrote.
TEST(SettingsStoreTest, EveryOwnedKeyByItsNameOnDisk) {
    using M = SettingsStoreManager;
    // One row per key. The getters and setters are lambdas without captures, since only those
    // convert to plain function pointers; numbers are turned into text so that all rows share one
    // form.
    struct Key {
        std::string_view constant;
        const char* onDisk;
        std::string (*get)();
        void (*set)();
        const char* absent;   // what the getter gives on a fresh install
        const char* written;  // what the setter below stores, as the getter gives it back
        bool text;            // stored as text (dates), else as an int
    };
    // Static, so that the setter lambdas can use them without a capture.
    static const DateTime kSigned(2026, 3, 4, 5, 6, 7);
    static const DateTime kLogin(2025, 12, 31, 23, 59, 58);
    // These strings must live as long as the table, because rows keep pointers into them through
    // c_str().
    const std::string minDate = M::DateToText(DateTime::MinValue());
    const std::string epoch = M::DateToText(DateTime(1970, 1, 1));
    const Key keys[] = {
        {M::SignNum, "signNum", [] { return std::to_string(M::GetSignNum()); }, [] { M::SetSignNum(6); }, "0", "6", false},
        {M::SignData, "signData", [] { return M::GetSignData(); }, [] { M::SetSignData(kSigned); }, minDate.c_str(),
         "2026-03-04T05:06:07", true},
        {M::WheelFreeTimes, "freeTimes", [] { return std::to_string(M::GetFreeTimes()); }, [] { M::SetFreeTimes(2); },
         "0", "2", false},
        {M::WheelTotalTimes, "totalTimes", [] { return std::to_string(M::GetTotalTimes()); },
         [] { M::SetTotalTimes(9); }, "0", "9", false},
        {M::LoginData, "loginData", [] { return M::GetLoginData(); }, [] { M::SetLoginData(kLogin); }, minDate.c_str(),
         "2025-12-31T23:59:58", true},
        {M::SendFreeSeeds, "sendFreeSeeds", [] { return std::to_string(M::GetSendFreeSeeds()); },
         [] { M::SetSendFreeSeeds(1); }, "0", "1", false},
        {M::GardenNewbie, "gardenNewbie", [] { return std::to_string(M::GetGardenNewbie()); },
         [] { M::SetGardenNewbie(4); }, "0", "4", false},
        {M::DailyCoinsCount, "dailyCoinsCount", [] { return std::to_string(M::GetDailyCoinsCount()); },
         [] { M::SetDailyCoinsCount(0); }, "5", "0", false},
        {M::DailyCoinsTimeSpan, "dailyCoinsTimeSpan", [] { return M::GetDailyCoinsTimeSpan(); },
         [] { M::SetDailyCoinsTimeSpan("2024-02-29T12:00:00"); }, epoch.c_str(), "2024-02-29T12:00:00", true},
    };
    TempDataDir dir;
    std::set<std::string_view> names;
    // This pass must come before any setter runs, as it checks what the getters give for absent
    // keys.
    for (const Key& k : keys) {
        EXPECT_EQ(k.constant, k.onDisk);
        names.insert(k.onDisk);
        EXPECT_EQ(k.get(), k.absent) << k.onDisk;
    }
    // The set folds equal names together, so two rows sharing a key would leave fewer than nine.
    EXPECT_EQ(names.size(), 9u) << "nine keys of their own, none shared";
    EXPECT_EQ(M::TextToDate(minDate), DateTime::MinValue());
    EXPECT_EQ(M::TextToDate(epoch), DateTime(1970, 1, 1));

    // All setters run before anything is read back, so one that overwrites another's key is
    // caught.
    for (const Key& k : keys) k.set();
    // What the store wrote, read by a store of its own.
    engine::KeyValueFile onDisk;
    ASSERT_TRUE(onDisk.Open(dir.Path() / "prefs.json"));
    // Exactly nine keys: a setter that also wrote under a stray name would raise the count.
    EXPECT_EQ(onDisk.Keys().size(), 9u);
    for (const Key& k : keys) {
        ASSERT_TRUE(onDisk.HasKey(k.onDisk)) << k.onDisk;
        // Reads each value by its stored type. The fallbacks "?" and -1 match no expected value,
        // so a value of the wrong type cannot pass as right.
        const std::string stored = k.text ? onDisk.GetString(k.onDisk, "?") : std::to_string(onDisk.GetInt(k.onDisk, -1));
        EXPECT_EQ(stored, k.written) << k.onDisk;
    }
    // And the manager reads the file back after a restart.
    ASSERT_TRUE(engine::KeyValueStore::Open(dir.Path() / "prefs.json"));
    for (const Key& k : keys) EXPECT_EQ(k.get(), k.written) << k.onDisk;
}

TEST(SettingsStoreTest, DatesReadInBothFormsAndBadTextIsAbsent) {
    TempDataDir dir;
    // The slash form may leave out leading zeros and has no time, which then reads as midnight.
    EXPECT_EQ(SettingsStoreManager::TextToDate("2023/11/1"), DateTime(2023, 11, 1));
    EXPECT_EQ(SettingsStoreManager::TextToDate("2023-11-01T08:30:00"), DateTime(2023, 11, 1, 8, 30, 0));
    // Month-first text is refused with an empty result and not guessed at.
    EXPECT_EQ(SettingsStoreManager::TextToDate("11/01/2023 8:30 PM"), std::nullopt);

    const DateTime fallback(2000, 1, 1);
    SettingsStoreManager::SetString("someDate", "not a date");
    // Text that is present but unreadable gives the fallback, just like the missing key on the
    // next line.
    EXPECT_EQ(SettingsStoreManager::GetDate("someDate", fallback), fallback);
    EXPECT_EQ(SettingsStoreManager::GetDate("absentDate", fallback), fallback);
    // 29 February exists in 2024, a leap year, so the date must come back unchanged, down to the
    // second.
    SettingsStoreManager::SetDate("someDate", DateTime(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(SettingsStoreManager::GetDate("someDate", fallback), DateTime(2024, 2, 29, 23, 59, 59));
}

TEST(LoaderTest, FirstStartThenLaterStarts) {
    TempDataDir dir;
    // Events recorded by earlier tests would upset the count of First_open below.
    platform::Analytics::Clear();
    // Starts from 0 so that the 1 set by the first run can be seen.
    Global::BattleData::levelId = 0;

    // LoadPref returns 2 on the first start and 1 on later ones; the init key read below is stored
    // by that first run.
    EXPECT_EQ(Loader::LoadPref(), 2);
    EXPECT_EQ(Global::BattleData::levelId, 1);
    EXPECT_EQ(platform::Analytics::EventsNamed("First_open").size(), 1u);

    // The first-run keys are flushed, so a restart sees them.
    engine::KeyValueStore::Close();
    ASSERT_TRUE(engine::KeyValueStore::Open(dir.Path() / "prefs.json"));
    EXPECT_EQ(engine::KeyValueStore::GetInt("init"), 1);
    EXPECT_EQ(engine::KeyValueStore::GetInt("musicOn"), 1);
    EXPECT_EQ(engine::KeyValueStore::GetInt("soundOn"), 1);
    // Kept in the slash form, which TextToDate accepts as well.
    EXPECT_EQ(engine::KeyValueStore::GetString("challengeData"), "2023/11/1");

    // A later start must leave the level alone: 7 stays 7, and no second First_open event is sent.
    Global::BattleData::levelId = 7;
    EXPECT_EQ(Loader::LoadPref(), 1);
    EXPECT_EQ(Global::BattleData::levelId, 7);
    EXPECT_EQ(platform::Analytics::EventsNamed("First_open").size(), 1u);
}

TEST(LoaderTest, LoadConfigReadsSaveAndEveryShippedTable) {
    TempDataDir dir;
    ASSERT_TRUE(Loader::LoadConfig());
    EXPECT_TRUE(Global::Config::loaded);
    // The directory has no save yet, so the load creates one with the new-player coins.
    EXPECT_EQ(Global::Config::save.coin, 1600);
    EXPECT_TRUE(fs::exists(dir.SaveFile()));

    // The daily draw seeds an empty day with these ids: they exist, in five groups, with five types.
    std::set<int> groups, types;
    for (int id : {1, 6, 10, 12, 17}) {
        auto row = std::find_if(Global::Config::dailyTaskDataList.begin(), Global::Config::dailyTaskDataList.end(),
                                [&](const auto& r) { return r.id == id; });
        // Must stop the test on failure, because the lines after it dereference the iterator.
        ASSERT_NE(row, Global::Config::dailyTaskDataList.end()) << "task " << id;
        groups.insert(row->Group);
        types.insert(row->taskType);
    }
    // Five ids give five entries in each set only if no two of them share a group or a task type.
    EXPECT_EQ(groups.size(), 5u);
    EXPECT_EQ(types.size(), 5u);
    for (int g = 0; g < 5; ++g) {
        std::set<int> groupTypes;
        for (const auto& row : Global::Config::dailyTaskDataList)
            if (row.Group == g) groupTypes.insert(row.taskType);
        // Each of the groups 0 to 4 needs at least two task types, counted as distinct values, so
        // repeated rows of one type are not enough.
        EXPECT_GE(groupTypes.size(), 2u) << "group " << g;
    }

    const auto& wheel = Global::Config::luckyWheelConfig;
    ASSERT_FALSE(wheel.rewards.empty());
    for (size_t i = 0; i < wheel.rewards.size(); ++i) {
        // Ids must run from 1 without gaps and in order: the reward at index 0 has id 1. A weight
        // of 0 is refused too.
        EXPECT_EQ(wheel.rewards[i].id, static_cast<int>(i) + 1);
        EXPECT_GT(wheel.rewards[i].weight, 0);
    }
    EXPECT_GT(wheel.totalTimes, 0);
    EXPECT_EQ(Global::Config::dailyBonusConfigTable.size(), 7u);
    EXPECT_EQ(Global::Config::collectBubbleTaskDataList.size(), 15u);
    for (const auto& step : Global::Config::collectBubbleTaskDataList) {
        EXPECT_GE(step.collectType, 1);
        EXPECT_LE(step.collectType, 7);
    }
    // Starting from 0 makes the first id at least 1, and each later id must be larger than the one
    // before, which also rules out duplicates.
    int lastStage = 0;
    for (const auto& stage : Global::Config::stageRewardDataList) {
        EXPECT_GT(stage.id, lastStage);
        EXPECT_GT(stage.star, 0);
        lastStage = stage.id;
    }

    const auto& garden = Global::Config::nurturingConfigTable;
    // The lookup returns null for an unknown id, so this proves that flowers 1 to 12 all exist.
    for (int id = 1; id <= 12; ++id) EXPECT_NE(garden.GetFlowerDataById(id), nullptr) << "flower " << id;
    EXPECT_NE(garden.GetFertilizerData(1), nullptr);
    for (const auto& product : garden.gardenProductDataList)
        EXPECT_NE(garden.GetFlowerDataById(product.flowerId), nullptr) << "product " << product.id;
    // Compares neighbours, so it starts at 1. Equal unlock levels are allowed, but a pot must not
    // unlock earlier than the one before it.
    for (size_t i = 1; i < garden.flowerPotDataList.size(); ++i)
        EXPECT_LE(garden.flowerPotDataList[i - 1].unlockLevel, garden.flowerPotDataList[i].unlockLevel);

    // Checked with ASSERT because the next line follows the pointer.
    ASSERT_TRUE(Global::Config::unlockPropTable);
    EXPECT_GE(Global::Config::unlockPropTable->propList.size(), 20u);
    std::set<int> plantLevels;
    for (const auto& level : Global::Config::plantConfig.level_config) plantLevels.insert(level.id);
    // Counts distinct ids, so a level listed twice would not make up for a missing one.
    EXPECT_EQ(plantLevels.size(), 50u);
    EXPECT_FALSE(Global::Config::plantConfig.reward_config.empty());
    EXPECT_FALSE(Global::Config::plantConfig.open_config.empty());
}

TEST(LoaderTest, ReloadDropsUnwrittenChangesButKeepsThePropTable) {
    TempDataDir dir;
    ASSERT_TRUE(Loader::LoadConfig());
    // Keeps the pointer itself. The comparison at the end is about identity: a second table with
    // equal contents would fail.
    auto props = Global::Config::unlockPropTable;
    Global::Config::save.coin = 99999;  // never written
    ASSERT_TRUE(Loader::LoadConfig());
    // The second load reads the file made by the first one, so the 99999 held only in memory is
    // lost.
    EXPECT_EQ(Global::Config::save.coin, 1600);
    EXPECT_EQ(Global::Config::unlockPropTable, props);
}

// A resource tree with one table broken: nothing of the tables is replaced and the log names it.
TEST(LoaderTest, ABrokenTableReplacesNothingAndIsNamed) {
    TempDataDir dir;
    ASSERT_TRUE(Loader::LoadConfig());
    const size_t tasksBefore = Global::Config::dailyTaskDataList.size();

    fs::path root = dir.Path() / "resources";
    // The tree is copied so that the damage below stays in the temporary directory and the real
    // resources are untouched.
    fs::copy(engine::Resources::Root(), root, fs::copy_options::recursive);
    ASSERT_TRUE(engine::WriteFileAtomic(root / "Config" / "DefaultLuckyWheel.json", "{ broken"));
    // A second kind of failure: one table is malformed and this one is missing. Both must be
    // reported, so the first error may not end the loading silently.
    fs::remove(root / "Config" / "DailyTasksConfig.json");
    engine::Resources::SetRoot(root);
    Global::Config::dailyTaskDataList.clear();
    // Fills the list with default rows, as many as before. The size then looks right either way,
    // and only the id of the first row, 0 here, tells whether the loader replaced the list.
    Global::Config::dailyTaskDataList.resize(tasksBefore);

    engine::ScopedLogCapture log;
    EXPECT_FALSE(Loader::LoadConfig());
    // The second call loads the tables directly, so both entry points must report the failure.
    EXPECT_FALSE(Loader::LoadDefaultConfiguration());
    // The resource root is shared by the whole process, so it is put back before the checks;
    // otherwise later tests would load from the damaged copy.
    engine::Resources::ResetRoot();
    EXPECT_TRUE(log.Contains("Config/DefaultLuckyWheel", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Config/DailyTasksConfig", engine::LogLevel::Error));
    EXPECT_EQ(Global::Config::dailyTaskDataList.size(), tasksBefore);
    EXPECT_EQ(Global::Config::dailyTaskDataList[0].id, 0);  // untouched placeholder rows
}

}  // namespace
