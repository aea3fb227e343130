#pragma once
// The bubble-collecting event's period, steps and claims over the settings store. A
// period lasts two days; fifteen steps are claimed one after another; the period restarts
// when it runs out or when the fifteenth step is claimed. Stored values that become
// indexes (the step and the claimed flags) are clamped when read.

#include <optional>
#include <string>
#include <vector>

#include "core/config_tables.h"
#include "engine/base/date_time.h"

namespace Manager {

class CollectBubbleEvent {
public:
    static constexpr const char* EndTime = "CollectBubblesEndTime";
    static constexpr const char* Num = "CollectBubblesNum";
    static constexpr const char* Level = "CollectBubblesLevel";
    static constexpr const char* Rewards = "CollectBubblesRewards";
    static constexpr int Steps = 15;
    static constexpr int MaxFlyIn = 15;
    static constexpr int PeriodDays = 2;

    // A run-out (or absent) period starts a new one. True when it did.
    static bool CheckPeriod(engine::DateTime now);
    static void StartPeriod(engine::DateTime now);
    static engine::DateTime GetEndTime();
    // The current step, 0..14.
    static int GetLevel();
    static int GetNum();
    // Fifteen characters of '0' and '1'; anything else stored reads as '0'.
    static std::string GetRewards();
    static bool IsClaimed(int step);
    // The row of the current step; null when the table is empty.
    static const Config::CollectBubbleTaskData* CurrentStep(const std::vector<Config::CollectBubbleTaskData>& table);
    // A row by step index (clamped to the table); null when empty.
    static const Config::CollectBubbleTaskData* Step(const std::vector<Config::CollectBubbleTaskData>& table, int step);

    // A passed level: takes the counted bubbles of the step's colour (at most 15) and stores
    // them at once, before any animation. Returns how many were credited.
    static int CreditPassedLevel(const std::vector<Config::CollectBubbleTaskData>& table);
    // The claim of the current step: the reward to grant, or nullopt when the step is not
    // full. Marks the step, drops the count and moves on (a new period after the last).
    static std::optional<Config::RewardData> Claim(const std::vector<Config::CollectBubbleTaskData>& table,
                                                   engine::DateTime now);

    // "DDd:HHh:MMm" beyond a day, else "HH:MM:SS"; "00:00:00" when over.
    static std::string CountdownText(engine::TimeSpan left);
};

}  // namespace Manager
