/*
 * Collects task progress during a battle, adds it to the saved tasks on a win, and draws the tasks
 * of a new day. Events go into cacheTaskProgress by type; OnLevelVictory finds the type's row in
 * dailyTaskDic and credits the saved entry with that row's id. Init or ResetTask must therefore
 * have filled dailyTaskDic before a win, or nothing is credited.
 */
#include "features/daily_task/daily_task_manager.h"

#include <string>

#include "core/counters.h"
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/base/random.h"

namespace Manager {

namespace {

const std::vector<Config::DailyTaskData>& Table() { return Common::Global::Config::dailyTaskDataList; }
Common::Save& TheSave() { return Common::Global::Config::save; }

}  // namespace

void DailyTaskManager::OnTriggerTask(const TaskEventArg& arg) {
    int& cached = cacheTaskProgress[arg.dailyTaskType];
    cached = Common::SaturatingAdd(cached, arg.taskProgress);
}

void DailyTaskManager::TriggerBubbleType(int bubbleType) {
    switch (bubbleType) {
        case kBoom: OnTriggerTask({DailyTaskType::TrigBoom, 1}); break;
        case kRoadBlock: OnTriggerTask({DailyTaskType::TrigRoadBlock, 1}); break;
        case kAir: OnTriggerTask({DailyTaskType::TrigAir, 1}); break;
        default: break;
    }
}

// Types 51, 51, 57 and 3 add 2 to TrigBoom and 1 to TrigAir; the 3 is ignored.
void DailyTaskManager::TriggerBubbles(std::span<const int> bubbleTypes) {
    for (int type : bubbleTypes) TriggerBubbleType(type);
}

// A cached 4 on a saved 3 gives 7 whatever the target is; the panel's Init cuts it back later. The
// cache stays filled, so a second call without Clear in between would credit the same battle
// twice.
void DailyTaskManager::OnLevelVictory() {
    auto& tasks = TheSave().dailyTaskInfoList;
    bool credited = false;
    for (const auto& [type, amount] : cacheTaskProgress) {
        auto row = dailyTaskDic.find(static_cast<int>(type));
        if (row == dailyTaskDic.end() || amount == 0) continue;
        for (Common::DailyTaskInfo& info : tasks) {
            if (info.id != row->second.id) continue;
            Common::AddTo(info.taskProgress, amount);
            credited = true;
        }
    }
    // Not every win flow writes the save afterwards (challenge and plant levels do not), so
    // the progress is stored here.
    if (credited) TheSave().WriteData();
}

void DailyTaskManager::Clear() { cacheTaskProgress.clear(); }

void DailyTaskManager::Init() {
    auto& tasks = TheSave().dailyTaskInfoList;
    if (tasks.empty())
        for (int id : kSeedTaskIds) tasks.push_back({id, 0, 0});
    // Rows are added or overwritten, not removed. A leftover row whose id is no longer in the
    // saved list credits nothing, since OnLevelVictory also matches the id.
    for (const Common::DailyTaskInfo& info : tasks)
        for (const Config::DailyTaskData& row : Table())
            if (row.id == info.id) dailyTaskDic[row.taskType] = row;
}

void DailyTaskManager::ResetTask() {
    auto& tasks = TheSave().dailyTaskInfoList;
    tasks.clear();
    // The exclusion is per day: yesterday's types must not narrow today's draw.
    dailyTaskDic.clear();
    for (int group = 0; group <= 4; ++group) {
        std::vector<const Config::DailyTaskData*> candidates;
        for (const Config::DailyTaskData& row : Table())
            if (row.Group == group && !IsContainsTheSameType(row.taskType)) candidates.push_back(&row);
        // Second pass without the type check. If group 2 holds just types 3 and 4 and both are
        // drawn, all its rows become candidates again.
        if (candidates.empty()) {
            for (const Config::DailyTaskData& row : Table())
                if (row.Group == group) candidates.push_back(&row);
            if (candidates.empty()) {
                engine::Log::Error("[DailyTask] the task table has no row in group " + std::to_string(group));
                continue;
            }
            engine::Log::Warning("[DailyTask] every type of group " + std::to_string(group) +
                                 " is already drawn today; a task of a repeated type is taken");
        }
        const Config::DailyTaskData& drawn =
            *candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
        tasks.push_back({drawn.id, 0, 0});
        // Recorded at once so that the next group's type check sees this draw.
        dailyTaskDic[drawn.taskType] = drawn;
    }
    TheSave().WriteData();
}

// Init and ResetTask both store a row under its own taskType, so comparing the rows gives the same
// answer as a key lookup.
bool DailyTaskManager::IsContainsTheSameType(int taskType) const {
    for (const auto& [type, row] : dailyTaskDic)
        if (row.taskType == taskType) return true;
    return false;
}

// Returns a reference into the table, or to a static empty row that outlives the call, so callers
// need no null check.
const Config::DailyTaskData& DailyTaskManager::GetTaskDataById(int id) const {
    for (const Config::DailyTaskData& row : Table())
        if (row.id == id) return row;
    engine::Log::Error("Error Task Id");
    if (!Table().empty()) return Table().front();
    static const Config::DailyTaskData kEmpty{};
    return kEmpty;
}

// The saved task list is left alone; a test that needs it empty has to clear it separately.
void DailyTaskManager::ResetForTests() {
    dailyTaskDic.clear();
    cacheTaskProgress.clear();
}

}  // namespace Manager
