/*
 * Checks the manager that collects a battle's task reports and adds them to the saved daily tasks
 * on a win. Reports go into a cache by task type; OnLevelVictory adds the cache to the saved
 * records whose task has that type, and Clear drops it on a scene switch. ResetTask draws a new
 * day's tasks, one from each group that has rows, and writes the save. The manager, the save and
 * the task table are global, so SetUp loads the table anew and the tests call Init or ResetTask
 * before they look at tasks.
 */
#include "features/daily_task/daily_task_manager.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/object/world.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/global.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::Global;

class DailyTaskManagerTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("daily_task_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Save files land in this test's own folder, so a check that a file exists is about this
        // test alone.
        engine::Application::SetDataPath(dir_);
        auto table = Config::LoadTableList<Config::DailyTaskData>("Config/DailyTasksConfig");
        ASSERT_TRUE(table);
        // Tests may replace or empty this global table; loading it here gives the next one the
        // full set again.
        Global::Config::dailyTaskDataList = *table;
    }
    // The world resets what the game touched before the data folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        std::filesystem::remove_all(dir_);
    }
    static DailyTaskManager& Manager() { return DailyTaskManager::Instance(); }
    // Throws on a missing id, so a wrong id fails the test. GetTaskDataById would hide it by
    // returning the first row.
    static const Config::DailyTaskData& Row(int id) {
        for (const auto& row : Global::Config::dailyTaskDataList)
            if (row.id == id) return row;
        throw std::runtime_error("no row " + std::to_string(id));
    }
    std::filesystem::path dir_;
};

TEST_F(DailyTaskManagerTest, InitSeedsAnEmptyListWithoutWritingAndMapsTheTypes) {
    Manager().Init();
    const auto& tasks = Global::Config::save.dailyTaskInfoList;
    ASSERT_EQ(tasks.size(), 5u);
    std::vector<int> ids;
    for (const auto& t : tasks) {
        ids.push_back(t.id);
        EXPECT_EQ(t.taskProgress, 0);
        EXPECT_EQ(t.isClaim, 0);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 6, 10, 12, 17}));
    // Seeding changes the save in memory only; no file appears until something is stored.
    EXPECT_FALSE(std::filesystem::exists(Common::Save::SavePath()));
    ASSERT_EQ(Manager().dailyTaskDic.size(), 5u);
    for (int id : ids) {
        SCOPED_TRACE(id);
        // The map's key is the task type, not the task id, so each id is looked up through its
        // row.
        EXPECT_EQ(Manager().dailyTaskDic.at(Row(id).taskType).id, id);
        EXPECT_TRUE(Manager().IsContainsTheSameType(Row(id).taskType));
    }
    EXPECT_FALSE(Manager().IsContainsTheSameType(static_cast<int>(DailyTaskType::PopRed)));
}

// The battle's reports, scene switches and wins, with what the saved tasks hold afterwards.
// Today's tasks are the seed set: 1 PopAll, 6 Drop, 10 UseRocket, 12 ActiveEnergy, 17 TrigBoom.
TEST_F(DailyTaskManagerTest, CacheAndCreditingAsOneTable) {
    // Trailing fields have defaults, so {K::Win} is a whole step. The type in a Bubbles step only
    // fills the place before the list and is not read.
    struct Step {
        enum Kind { Report, Bubbles, Win, Switch } kind;
        DailyTaskType type = DailyTaskType::PopAll;
        int amount = 0;
        std::vector<int> bubbles = {};
    };
    using K = Step::Kind;
    using T = DailyTaskType;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::map<int, int> progress;  // task id -> saved progress (others 0)
        std::map<T, int> cache;       // the cache after the steps
    };
    // A win leaves the cache as it is, and only a switch empties it. In the two-battle case 40 is
    // credited, the switch drops it, then 25 is credited: the task holds 65 and the cache 25. In
    // the bubbles case two of the eight count for TrigBoom, so task 17 gets 2, while the road
    // block and air reports have no task today and stay in the cache.
    const std::vector<Case> cases = {
        {"pop counts reported at level start count after a win", {{K::Report, T::PopAll, 40}, {K::Win}},
         {{1, 40}}, {{T::PopAll, 40}}},
        {"the same level lost adds nothing", {{K::Report, T::PopAll, 40}, {K::Switch}}, {}, {}},
        {"reports of one type add up", {{K::Report, T::Drop, 3}, {K::Report, T::Drop, 0}, {K::Report, T::Drop, 5}, {K::Win}},
         {{6, 8}}, {{T::Drop, 8}}},
        {"two battles won in a row each add their own cache",
         {{K::Report, T::PopAll, 40}, {K::Win}, {K::Switch}, {K::Report, T::PopAll, 25}, {K::Win}}, {{1, 65}},
         {{T::PopAll, 25}}},
        {"a battle left after a won one adds nothing more",
         {{K::Report, T::UseRocket, 1}, {K::Win}, {K::Switch}, {K::Report, T::UseRocket, 1}, {K::Switch}}, {{10, 1}}, {}},
        {"a type that is not among today's tasks stays in the cache and is ignored",
         {{K::Report, T::PopRed, 12}, {K::Report, T::ActiveEnergy, 1}, {K::Win}}, {{12, 1}},
         {{T::PopRed, 12}, {T::ActiveEnergy, 1}}},
        {"matched bubbles: boom, road block and air report one each; other kinds nothing",
         {{K::Bubbles, T::PopAll, 0, {51, 1, 51, 53, 57, 2, 52, 100}}, {K::Win}}, {{17, 2}},
         {{T::TrigBoom, 2}, {T::TrigRoadBlock, 1}, {T::TrigAir, 1}}},
        {"a win without reports changes nothing", {{K::Win}}, {}, {}},
        {"crediting twice without a switch credits the cache twice (the win flow raises LevelWin once)",
         {{K::Report, T::Drop, 2}, {K::Win}, {K::Win}}, {{6, 4}}, {{T::Drop, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is one instance for all cases. The save is emptied before Init, because Init
        // seeds only an empty list, and ResetForTests removes what the previous case left in the
        // manager.
        Global::Config::save = Common::Save{};
        Manager().ResetForTests();
        Manager().Init();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case K::Report: Manager().OnTriggerTask({s.type, s.amount}); break;
                case K::Bubbles: Manager().TriggerBubbles(s.bubbles); break;
                case K::Win: Manager().OnLevelVictory(); break;
                case K::Switch: Manager().Clear(); break;
            }
        }
        for (const auto& task : Global::Config::save.dailyTaskInfoList) {
            // A task id that the case doesn't list must still be at 0, so progress credited to the
            // wrong task is caught.
            auto it = c.progress.find(task.id);
            EXPECT_EQ(task.taskProgress, it == c.progress.end() ? 0 : it->second) << "task " << task.id;
        }
        // The whole map is compared, so a type that should not have been reported fails here too.
        EXPECT_EQ(Manager().cacheTaskProgress, c.cache);
        // A win that credits something stores it; one that credits nothing leaves the file alone.
        bool changed = false;
        for (const auto& [id, value] : c.progress) changed = changed || value != 0;
        EXPECT_EQ(std::filesystem::exists(Common::Save::SavePath()), changed) << "the save file after the steps";
        // The next case must start without a file, or its check for an unchanged save would see
        // this one. Removing a file that isn't there is no error.
        std::filesystem::remove(Common::Save::SavePath());
    }
}

TEST_F(DailyTaskManagerTest, ProgressCreditedByAWinSurvivesTheNextLoad) {
    Manager().Init();
    Manager().OnTriggerTask({DailyTaskType::PopAll, 40});
    Manager().OnLevelVictory();
    // The save in memory is replaced by the one on disk, so the 40 below can only come from the
    // file.
    Global::Config::save = Common::Save::LoadSaveData();
    ASSERT_FALSE(Global::Config::save.dailyTaskInfoList.empty());
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList[0].id, 1);
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList[0].taskProgress, 40);
}

TEST_F(DailyTaskManagerTest, EveryRecordWithTheTaskIdIsCreditedAndTheArgumentIsNotRead) {
    // Each record is id, progress, claimed. A list that already holds tasks is kept by Init
    // instead of being seeded, even with the id 1 in it twice.
    Global::Config::save.dailyTaskInfoList = {{1, 5, 0}, {1, 7, 1}, {6, 0, 0}};
    Manager().Init();
    Manager().OnTriggerTask({DailyTaskType::PopAll, 10});
    struct LevelWinResult {
        int starCount = 3;
        int scores = 900;
    };
    // The argument's type is local to this test, so the manager can't know its fields.
    Manager().OnLevelVictory(LevelWinResult{});
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList[0].taskProgress, 15);
    // The claimed record grows as well, from 7 to 17: the claimed flag doesn't stop the credit.
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList[1].taskProgress, 17);
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList[2].taskProgress, 0);
}

TEST_F(DailyTaskManagerTest, TriggerBubblesTakesTheBattlesBubblesThroughAProjection) {
    struct FakeBubble {
        int bubbleType;
    };
    std::vector<FakeBubble> matched = {{57}, {57}, {4}};
    Manager().TriggerBubbles(matched, [](const FakeBubble& b) { return b.bubbleType; });
    EXPECT_EQ(Manager().cacheTaskProgress.at(DailyTaskType::TrigAir), 2);
    // The bubble of type 4 adds no entry, not even one with a count of zero.
    EXPECT_EQ(Manager().cacheTaskProgress.size(), 1u);
}

TEST_F(DailyTaskManagerTest, TheDrawGivesFiveGroupsFiveTypesAndWritesTheSave) {
    // A finished and claimed task from before; the draw has to replace it, not add to it.
    Global::Config::save.dailyTaskInfoList = {{1, 99, 1}};
    // The low end, the middle and a value just under 1, where a wrong rounding would step past a
    // group's last row.
    for (double u : {0.0, 0.5, 0.999}) {
        SCOPED_TRACE(u);
        engine::ScopedRandomScript script({u});
        Manager().ResetTask();
        const auto& tasks = Global::Config::save.dailyTaskInfoList;
        ASSERT_EQ(tasks.size(), 5u);
        std::set<int> types;
        for (size_t g = 0; g < tasks.size(); ++g) {
            // Tasks are stored in group order, so the index in the list is also the group.
            EXPECT_EQ(Row(tasks[g].id).Group, static_cast<int>(g));
            EXPECT_EQ(tasks[g].taskProgress, 0);
            EXPECT_EQ(tasks[g].isClaim, 0);
            types.insert(Row(tasks[g].id).taskType);
        }
        EXPECT_EQ(types.size(), 5u);
        // One random number is taken for each of the five groups.
        EXPECT_EQ(script.Drawn(), 5u);
        ASSERT_TRUE(std::filesystem::exists(Common::Save::SavePath()));
        auto reread = Common::Save::LoadSaveData();
        // From the second pass on the file exists anyway; only reading it back shows that this
        // draw was written.
        EXPECT_EQ(reread.dailyTaskInfoList, tasks);
    }
}

TEST_F(DailyTaskManagerTest, TheScriptedDrawPicksByTableOrderWithinAGroup) {
    // Group 0 has five rows; u = 0.5 takes the third, and so on per group.
    engine::ScopedRandomScript script({engine::Random::ScriptFor(2, 0, 5), 0.0, 0.0, 0.0, 0.0});
    Manager().ResetTask();
    // The scripted number stands for index 2 of the range 0 to 5, which is the third row of group
    // 0 and has id 3.
    EXPECT_EQ(Global::Config::save.dailyTaskInfoList.front().id, 3);
}

TEST_F(DailyTaskManagerTest, ADayAfterADayInOneProcessStillDrawsEveryGroup) {
    // Yesterday's map holds every type of group 2 (10, 11, 13): without the per-day reset the
    // draw would find no candidate there.
    Manager().dailyTaskDic[10] = Row(10);
    // Keys are task types, so these entries make the types look already drawn.
    Manager().dailyTaskDic[11] = Row(11);
    Manager().dailyTaskDic[13] = Row(21);
    engine::ScopedRandomScript script({0.3});
    Manager().ResetTask();
    ASSERT_EQ(Global::Config::save.dailyTaskInfoList.size(), 5u);
    EXPECT_EQ(Row(Global::Config::save.dailyTaskInfoList[2].id).Group, 2);
    // Five entries and no more: yesterday's are gone and only today's draw is in the map.
    EXPECT_EQ(Manager().dailyTaskDic.size(), 5u);
}

TEST_F(DailyTaskManagerTest, AGroupWhoseTypesAreAllTakenFallsBackToAnyOfItsRows) {
    auto row = [](int id, int group, int type) {
        Config::DailyTaskData d;
        d.id = id;
        d.Group = group;
        d.taskType = type;
        d.targetNum = 10;
        return d;
    };
    // Group 1 has only type 1, which group 0 takes; group 3 has no row at all.
    Global::Config::dailyTaskDataList = {row(1, 0, 1), row(2, 1, 1), row(3, 2, 9), row(5, 4, 14)};
    engine::ScopedLogCapture log;
    engine::ScopedRandomScript script({0.0});
    // Group 0 takes id 1 and with it type 1. Group 1 has no other type, so it repeats type 1 with
    // id 2 and a warning. Group 3 is skipped with an error and the draw goes on to group 4, which
    // leaves four tasks instead of five.
    Manager().ResetTask();
    std::vector<int> ids;
    for (const auto& t : Global::Config::save.dailyTaskInfoList) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_TRUE(log.Contains("every type of group 1 is already drawn today", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("the task table has no row in group 3", engine::LogLevel::Error));
}

TEST_F(DailyTaskManagerTest, AnUnknownIdGivesTheFirstRowWithAnError) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(Manager().GetTaskDataById(12).id, 12);
    // Checked before the unknown id is asked for, as the capture would hold its error from then
    // on.
    EXPECT_FALSE(log.Contains("Error Task Id"));
    EXPECT_EQ(Manager().GetTaskDataById(999).id, Global::Config::dailyTaskDataList.front().id);
    EXPECT_TRUE(log.Contains("Error Task Id", engine::LogLevel::Error));
    Global::Config::dailyTaskDataList.clear();
    // With an empty table there is no first row to fall back to, and the result has id 0.
    EXPECT_EQ(Manager().GetTaskDataById(1).id, 0);
}

TEST_F(DailyTaskManagerTest, TheShippedTableMeetsWhatTheCodeExpects) {
    std::map<int, std::set<int>> typesByGroup;
    std::set<int> ids;
    for (const auto& row : Global::Config::dailyTaskDataList) {
        // insert reports false in second when the id was already in the set.
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id " << row.id;
        typesByGroup[row.Group].insert(row.taskType);
    }
    // Init builds a first list from these ids, so the table has to contain them.
    for (int id : DailyTaskManager::kSeedTaskIds) EXPECT_TRUE(ids.count(id)) << id;
    std::set<int> allTypes;
    for (int g = 0; g <= 4; ++g) {
        ASSERT_TRUE(typesByGroup.count(g)) << "group " << g;
        // Only types of groups 0 to 4 are gathered, since the draw takes its tasks from these.
        allTypes.insert(typesByGroup[g].begin(), typesByGroup[g].end());
    }
    // Five tasks of different types need at least five types to choose from.
    EXPECT_GE(allTypes.size(), 5u);
}

}  // namespace
}  // namespace Manager
