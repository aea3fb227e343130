/*
 * Repairs or refuses the tables of the lucky wheel, the star stages and the sign-in calendar in
 * place, so callers go on using the object they passed in. Wheel rows are dropped one by one, star
 * rows are only warned about, and a short calendar is emptied as a whole.
 */
#include "core/daily_tables.h"

#include <set>
#include <string>

#include "engine/base/log.h"

namespace Config {

namespace {
constexpr const char* kWheel = "Config/DefaultLuckyWheel";
constexpr const char* kStars = "Config/DefaultStarBonus";
constexpr const char* kBonus = "Config/DefaultDailyBonus";
void Warn(const char* resource, const std::string& why) {
    engine::Log::Warning(std::string("[Config] ") + resource + ": " + why);
}
}  // namespace

void CheckLuckyWheel(LuckyWheelConfig& config) {
    if (config.freeTimes < 0 || config.totalTimes < 0) {
        Warn(kWheel, "negative spin counts are read as 0");
        if (config.freeTimes < 0) config.freeTimes = 0;
        if (config.totalTimes < 0) config.totalTimes = 0;
    }
    std::vector<LuckyWheelRewardData> kept;
    std::set<int> ids;
    // The row count is taken before anything is dropped and stays the upper bound for ids. With
    // four rows of ids 1, 2, 2 and 5, the second 2 is a repeat and 5 is above 4, so two rows
    // remain.
    const int slots = static_cast<int>(config.rewards.size());
    for (LuckyWheelRewardData& row : config.rewards) {
        // The range test comes first, so an id out of range never enters the set; insert reports
        // false for a repeat, which keeps the earlier row.
        if (row.id < 1 || row.id > slots || !ids.insert(row.id).second) {
            Warn(kWheel, "row with id " + std::to_string(row.id) + " is not a free wheel slot; dropped");
            continue;
        }
        if (row.weight < 0) {
            Warn(kWheel, "row " + std::to_string(row.id) + " has a negative weight; read as 0");
            row.weight = 0;
        }
        kept.push_back(std::move(row));
    }
    config.rewards = std::move(kept);
    if (config.rewards.empty()) LogTableError(kWheel, "no wheel rows; the wheel does not spin");
}

void CheckStageRewards(std::vector<StageRewardData>& rows) {
    // Kept: the walk counts such a stage as reached at once, so it is received, not stuck.
    for (const StageRewardData& row : rows)
        if (row.star <= 0) Warn(kStars, "stage " + std::to_string(row.id) + " needs no stars; reached at once");
}

void CheckDailyBonus(std::vector<RewardData>& rows) {
    // Rows beyond the seventh are left in place; only a shortage empties the table.
    if (static_cast<int>(rows.size()) >= kDailyBonusDays) return;
    LogTableError(kBonus, "has " + std::to_string(rows.size()) + " rows, the calendar needs " +
                              std::to_string(kDailyBonusDays) + "; refused, no sign-in reward is offered");
    rows.clear();
}

}  // namespace Config
