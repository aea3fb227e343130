/*
 * Finds the stage in progress from a star total and the last claimed id, treating claimed stages
 * as having spent their stars.
 */
#include "features/star_rewards/stage_walk.h"

#include <algorithm>

namespace Daily {

int TotalStars(const std::vector<Common::LevelData>& levels) {
    // Summed in 64 bits and capped, so the total cannot overflow an int.
    long long total = 0;
    for (const auto& level : levels)
        if (level.starCount > 0) total += level.starCount;
    return static_cast<int>(std::min<long long>(total, INT32_MAX));
}

StageWalk WalkStages(const std::vector<Config::StageRewardData>& rows, int totalStars, int receivedIndex) {
    StageWalk walk;
    int left = totalStars;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Compares ids, not positions. With needs 5 and 10, ids 1 and 2, receivedIndex 1 and 12
        // stars, 7 are left, giving 7 of 10 and a fill of 0.7.
        if (rows[i].id <= receivedIndex) {
            left -= rows[i].star;
            continue;
        }
        walk.current = static_cast<int>(i);
        if (i + 1 < rows.size()) walk.next = static_cast<int>(i + 1);
        break;
    }
    if (walk.current < 0) return walk;
    const int need = rows[static_cast<size_t>(walk.current)].star;
    walk.gathered = std::max(0, left);
    // A stage that needs no stars is reached at once, so the ladder never sticks on it.
    walk.reached = walk.gathered >= need;
    walk.fill = need > 0 ? std::min(1.f, static_cast<float>(walk.gathered) / static_cast<float>(need)) : 1.f;
    return walk;
}

}  // namespace Daily
