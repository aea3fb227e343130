#pragma once
// Checks of the daily features' tables, run when they load, so the panels never read a row
// that would break them. Each check logs what it drops or mends, naming the resource.

#include <vector>

#include "core/config_tables.h"

namespace Config {

// The sign-in calendar has this many day cells.
inline constexpr int kDailyBonusDays = 7;

// A row stops the wheel at slot id - 1 and the table has one row per slot, so rows whose id
// is not 1..(rows) or repeats an earlier row's are dropped; negative weights and spin counts
// are read as 0.
void CheckLuckyWheel(LuckyWheelConfig& config);
// Warns of star stages that need 0 stars or fewer (they are reached at once).
void CheckStageRewards(std::vector<StageRewardData>& rows);
// Refuses (empties) a day table with fewer rows than the calendar has cells.
void CheckDailyBonus(std::vector<RewardData>& rows);

}  // namespace Config
