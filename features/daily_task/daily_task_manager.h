#pragma once
// The daily-task service: the per-battle cache of task progress, crediting a
// won battle to today's saved tasks, and the daily draw of five tasks. The panel that shows
// them is UI::DailyTask (daily_task.h).
//
// The battle reports progress with OnTriggerTask and TriggerBubbles; a win (the LevelWin
// listener the battle registers) credits the cache to Save::dailyTaskInfoList in memory;
// every scene switch calls Clear.
// A win writes the credited progress to the save at once: the challenge and plant win flows
// write nothing after it, and their progress would be lost at the next load. The main menu calls ResetTask on the first start of a
// day, then Init at every start.
//
// Mended: the draw empties its per-day type exclusion before drawing, and when every row of a
// group is excluded it takes any row of that group (a group without rows is skipped with a
// logged error), so a new day never crashes the draw.
//
// A persistent singleton component (GameMain::Singleton): Instance() finds or makes it.
// Main thread only.

#include <map>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/config_tables.h"
#include "core/daily_task_event.h"
#include "core/singleton.h"

namespace Manager {

class DailyTaskManager final : public GameMain::Singleton<DailyTaskManager> {
public:
    // Bubble kinds that count for the "set off" tasks (BubbleType values of the battle).
    static constexpr int kBoom = 51;
    static constexpr int kRoadBlock = 53;
    static constexpr int kAir = 57;
    // The tasks a save without any gets.
    static constexpr int kSeedTaskIds[5] = {1, 6, 10, 12, 17};

    // Task type -> the table row of today's task of that type.
    std::map<int, Config::DailyTaskData> dailyTaskDic;
    // Progress gathered in the current battle, not yet credited.
    std::map<DailyTaskType, int> cacheTaskProgress;

    // Adds the progress to the cache entry of its type (a missing entry starts at 0).
    void OnTriggerTask(const TaskEventArg& arg);
    // One (TrigBoom | TrigRoadBlock | TrigAir, 1) per Boom 51, RoadBlock 53 or Air 57 among
    // the matched bubbles' types; other kinds report nothing.
    void TriggerBubbles(std::span<const int> bubbleTypes);
    // The same over any range of the battle's bubbles, with typeOf giving a bubble's type.
    template <class Range, class TypeOf>
    void TriggerBubbles(const Range& bubbles, TypeOf typeOf) {
        for (const auto& bubble : bubbles) TriggerBubbleType(static_cast<int>(typeOf(bubble)));
    }
    // Credits the cache to the saved tasks of today's types (argument not read) and writes
    // the save when a task changed. Does not empty the cache.
    void OnLevelVictory();
    template <class T>
    void OnLevelVictory(const T&) {
        OnLevelVictory();
    }
    void Clear();

    // Seeds an empty saved list with kSeedTaskIds (no write) and maps the saved tasks' rows.
    void Init();
    // Draws one task of each group 0..4 with five different types, replaces the saved list
    // and writes the save.
    void ResetTask();
    bool IsContainsTheSameType(int taskType) const;
    // The first table row with this id; otherwise "Error Task Id" and the first row (an empty
    // row when the table is empty).
    const Config::DailyTaskData& GetTaskDataById(int id) const;

    // Drops the manager's state (tests).
    void ResetForTests();

private:
    void TriggerBubbleType(int bubbleType);
};

}  // namespace Manager

// The daily features' name for it, after their folder.
namespace Daily {
using DailyTaskManager = Manager::DailyTaskManager;
}  // namespace Daily
