/*
 * Checks the arithmetic behind the star stages without an engine or a panel. WalkStages takes the
 * table, the player's total stars and the number of claimed stages, subtracts what the claimed
 * stages needed and measures the rest against the current stage. An index of -1 stands for no
 * stage, and the fill stays between 0 and 1.
 */
#include "features/star_rewards/stage_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/daily_tables.h"

namespace Daily {
namespace {

// Builds rows with ids from 1 and the given needs; the reward fields keep their defaults, as the
// walk is checked on stars alone.
std::vector<Config::StageRewardData> Stages(std::vector<int> stars) {
    std::vector<Config::StageRewardData> rows;
    for (size_t i = 0; i < stars.size(); ++i) {
        Config::StageRewardData row;
        row.id = static_cast<int>(i) + 1;
        row.star = stars[i];
        rows.push_back(row);
    }
    return rows;
}

TEST(StageWalk, FindsTheCurrentStageAndItsStars) {
    struct Case {
        const char* what;
        int total;
        int received;
        int current, next, gathered;
        bool reached;
        float fill;
    };
    // In the second case 25 - 10 leaves 15 of 20, a fill of 0.75. In the last, 5 - 10 is held at 0
    // instead of going negative.
    const std::vector<Case> cases = {
        {"first stage reached with surplus", 25, 0, 0, 1, 25, true, 1.f},
        {"after its claim the surplus counts for the second", 25, 1, 1, 2, 15, false, 0.75f},
        {"exactly the need", 30, 1, 1, 2, 20, true, 1.f},
        {"nothing earned", 0, 0, 0, 1, 0, false, 0.f},
        {"the last stage has no next", 70, 2, 2, -1, 40, true, 1.f},
        {"every stage claimed", 60, 3, -1, -1, 0, false, 0.f},
        {"a claimed index past the table", 60, 99, -1, -1, 0, false, 0.f},
        {"fewer stars than the claimed stages took", 5, 1, 1, 2, 0, false, 0.f},
    };
    const auto rows = Stages({10, 20, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StageWalk walk = WalkStages(rows, c.total, c.received);
        EXPECT_EQ(walk.current, c.current);
        EXPECT_EQ(walk.next, c.next);
        EXPECT_EQ(walk.gathered, c.gathered);
        EXPECT_EQ(walk.reached, c.reached);
        EXPECT_FLOAT_EQ(walk.fill, c.fill);
    }
    EXPECT_EQ(WalkStages({}, 10, 0).current, -1);
}

TEST(StageWalk, TotalStarsAddsEveryLevel) {
    EXPECT_EQ(TotalStars({{1, 3}, {2, 2}, {3, 0}}), 5);
    EXPECT_EQ(TotalStars({}), 0);
}

TEST(StageTable, AStageThatNeedsNoStarsIsReachedNotStuck) {
    auto rows = Stages({10, 0, -3, 20});
    Config::CheckStageRewards(rows);
    ASSERT_EQ(rows.size(), 4u) << "the table keeps every stage";
    struct Case {
        const char* what;
        int total, received;
        int current, gathered;
        bool reached;
        float fill;
    };
    // The last case is 15 - 10 - 0 + 3 = 8, and 8 of 20 gives 0.4. A need of 0 or less counts as
    // full, so the fill never divides by it.
    const std::vector<Case> cases = {
        {"a stage of 0 with nothing gathered", 10, 1, 1, 0, true, 1.f},
        {"a stage of -3 once the 0 is claimed", 10, 2, 2, 0, true, 1.f},
        {"past both, the stars of -3 come back", 15, 3, 3, 8, false, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StageWalk walk = WalkStages(rows, c.total, c.received);
        EXPECT_EQ(walk.current, c.current);
        EXPECT_EQ(walk.gathered, c.gathered);
        EXPECT_EQ(walk.reached, c.reached);
        EXPECT_FLOAT_EQ(walk.fill, c.fill);
    }
}

}  // namespace
}  // namespace Daily
