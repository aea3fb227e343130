/*
 * Tracks a timed, stepped collecting event whose whole progress lives in the settings store: the
 * collected number, the current step, the claimed flags and the end time. CheckPeriod renews an
 * expired period, CreditPassedLevel adds what a level collected, and Claim trades a full count for
 * the step's reward and moves on. Crediting and claiming do not look at the end time, so
 * CheckPeriod has to run before them.
 */
#include "features/collect_bubble/collect_bubble_event.h"

#include <algorithm>
#include <cstdio>

#include "core/settings_store_manager.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"

namespace Manager {

using Common::SettingsStoreManager;

namespace {
const std::string kNoneClaimed(CollectBubbleEvent::Steps, '0');
}

// With no stored date this gives the minimum date, so CheckPeriod sees an expired period and
// starts the first one.
engine::DateTime CollectBubbleEvent::GetEndTime() {
    return SettingsStoreManager::GetDate(EndTime, engine::DateTime::MinValue());
}

// The new end is counted from now, not from the old end, so time away between periods does not
// shorten the next one.
void CollectBubbleEvent::StartPeriod(engine::DateTime now) {
    SettingsStoreManager::SetInt(Num, 0);
    SettingsStoreManager::SetInt(Level, 0);
    SettingsStoreManager::SetString(Rewards, kNoneClaimed);
    SettingsStoreManager::SetDate(EndTime, now.AddDays(PeriodDays));
}

bool CollectBubbleEvent::CheckPeriod(engine::DateTime now) {
    // A period ending exactly at now still counts as running.
    if (GetEndTime() >= now) return false;
    StartPeriod(now);
    return true;
}

// The clamp keeps the level a valid index into the claimed flags, which Claim relies on.
int CollectBubbleEvent::GetLevel() { return std::clamp(SettingsStoreManager::GetInt(Level, 0), 0, Steps - 1); }

int CollectBubbleEvent::GetNum() { return std::max(0, SettingsStoreManager::GetInt(Num, 0)); }

std::string CollectBubbleEvent::GetRewards() {
    std::string stored = SettingsStoreManager::GetString(Rewards, kNoneClaimed);
    std::string out = kNoneClaimed;
    // Repairs the stored text to exactly one flag per step: "1x1" reads as 1, 0, 1 and then zeros,
    // and surplus characters are dropped.
    for (size_t k = 0; k < out.size() && k < stored.size(); ++k) out[k] = stored[k] == '1' ? '1' : '0';
    return out;
}

bool CollectBubbleEvent::IsClaimed(int step) {
    if (step < 0 || step >= Steps) return false;
    return GetRewards()[static_cast<size_t>(step)] == '1';
}

const Config::CollectBubbleTaskData* CollectBubbleEvent::Step(const std::vector<Config::CollectBubbleTaskData>& table,
                                                             int step) {
    if (table.empty()) return nullptr;
    // Steps past the table's end reuse its last row, so step 5 of a three-row table gives row 2.
    // The pointer refers into the caller's table and lasts only as long as that does.
    return &table[static_cast<size_t>(std::clamp(step, 0, static_cast<int>(table.size()) - 1))];
}

const Config::CollectBubbleTaskData* CollectBubbleEvent::CurrentStep(
    const std::vector<Config::CollectBubbleTaskData>& table) {
    return Step(table, GetLevel());
}

int CollectBubbleEvent::CreditPassedLevel(const std::vector<Config::CollectBubbleTaskData>& table) {
    const Config::CollectBubbleTaskData* step = CurrentStep(table);
    // Leaving before the counter is read keeps its count intact when the table is empty.
    if (!step) return 0;
    const int counted = CollectBubbleTaskManager::Instance().GetCountAndReset(step->collectType);
    const int credited = std::min(counted, MaxFlyIn);
    if (credited > 0) SettingsStoreManager::SetInt(Num, GetNum() + credited);
    return credited;
}

// Only records the claim and returns the reward; the caller must hand it out, because the step
// cannot be claimed again afterwards.
std::optional<Config::RewardData> CollectBubbleEvent::Claim(const std::vector<Config::CollectBubbleTaskData>& table,
                                                            engine::DateTime now) {
    const Config::CollectBubbleTaskData* step = CurrentStep(table);
    if (!step || GetNum() < step->collectNum) return std::nullopt;
    Config::RewardData reward;
    reward.reward1 = step->reward1;
    reward.number1 = step->num1;
    const int k = GetLevel();
    std::string rewards = GetRewards();
    rewards[static_cast<size_t>(k)] = '1';
    SettingsStoreManager::SetString(Rewards, rewards);
    // Surplus is not carried over: 12 collected for a step needing 10 still starts the next step
    // at 0.
    SettingsStoreManager::SetInt(Num, 0);
    // Finishing the last step opens a new period at once, which also clears the flags just
    // written.
    if (k >= Steps - 1)
        StartPeriod(now);
    else
        SettingsStoreManager::SetInt(Level, k + 1);
    return reward;
}

// Two days, three hours and four minutes give "02d:03h:04m"; ninety seconds give "00:01:30".
std::string CollectBubbleEvent::CountdownText(engine::TimeSpan left) {
    if (left.Ticks() < 0) return "00:00:00";
    char text[40];
    if (left > engine::TimeSpan(1, 0, 0, 0))
        std::snprintf(text, sizeof text, "%02dd:%02dh:%02dm", left.Days(), left.Hours(), left.Minutes());
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", left.Hours(), left.Minutes(), left.Seconds());
    return text;
}

}  // namespace Manager
