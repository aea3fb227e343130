/*
 * Checks the arithmetic behind the wheel without showing a panel. A draw has two parts:
 * WheelDrawRange gives the number of values the random number may take, and WheelPick turns one
 * such value into a row index. Because the value is passed in, each outcome can be tested without
 * chance. The stop angle and the clean-up of a loaded table are checked separately, on small
 * tables built by Rows.
 */
#include "features/lucky_wheel/lucky_wheel_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/daily_tables.h"

namespace Daily {
namespace {

// Ids count from 1 in row order, as the table check expects, while WheelPick answers with an index
// from 0.
std::vector<Config::LuckyWheelRewardData> Rows(std::vector<int> weights) {
    std::vector<Config::LuckyWheelRewardData> rows;
    for (size_t i = 0; i < weights.size(); ++i) {
        Config::LuckyWheelRewardData row;
        row.id = static_cast<int>(i) + 1;
        row.weight = weights[i];
        rows.push_back(row);
    }
    return rows;
}

TEST(WheelDraw, PicksByTheRandomValueAtTheWeightBoundaries) {
    struct Case {
        std::vector<int> weights;
        int r;
        std::optional<size_t> row;
    };
    // With weights 1, 0, 3 the running sums are 1, 1, 4, and the row drawn is the first whose sum
    // is above r. So r 0 gives row 0, and r 1 to 3 give row 2.
    const std::vector<Case> cases = {
        {{1, 0, 3}, 0, 0},          // a quarter of the range: the first row
        {{1, 0, 3}, 1, 2},          // weight 0 is never drawn
        {{1, 0, 3}, 3, 2},          // the last value of the range
        {{1, 0, 3}, 4, std::nullopt},  // past the range
        {{1, 0, 3}, -1, std::nullopt},
        {{5, 5}, 4, 0},
        {{5, 5}, 5, 1},
        {{0, 0, 0}, 0, 0},          // all weights 0: uniform over the rows
        {{0, 0, 0}, 2, 2},
        {{0, 0, 0}, 3, std::nullopt},
        {{-4, 2}, 0, 1},            // a negative weight counts as nothing
        {{}, 0, std::nullopt},      // an empty table draws nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weights of " << c.weights.size() << " rows, r " << c.r);
        EXPECT_EQ(WheelPick(Rows(c.weights), c.r), c.row);
    }
    EXPECT_EQ(WheelDrawRange(Rows({1, 0, 3})), 4);
    EXPECT_EQ(WheelDrawRange(Rows({0, 0, 0})), 3);
    EXPECT_EQ(WheelDrawRange(Rows({})), 0);
    EXPECT_EQ(WheelDraw(Rows({})), std::nullopt);
}

TEST(WheelDraw, OddsFollowTheWeightsOverTheWholeRange) {
    const auto rows = Rows({1, 0, 3});
    std::vector<int> hits(rows.size());
    // Each value in the range must pick a row, as the result is dereferenced unchecked. Counting
    // the hits over the whole range gives the weights back exactly.
    for (int r = 0; r < WheelDrawRange(rows); ++r) ++hits[*WheelPick(rows, r)];
    EXPECT_EQ(hits, (std::vector<int>{1, 0, 3}));
}

TEST(WheelDraw, StopAngleBringsTheSlotUnderThePointerAfterWholeTurns) {
    EXPECT_FLOAT_EQ(WheelStopAngle(8, 0.f), 2880.f);
    // Ten turns less the slot's own angle: 3600 - 40 = 3560.
    EXPECT_FLOAT_EQ(WheelStopAngle(10, 40.f), 3560.f);
}

TEST(WheelTable, RowsThatAreNoSlotAreDroppedAndNegativeWeightsReadAsZero) {
    Config::LuckyWheelConfig config;
    config.freeTimes = -1;
    config.totalTimes = 3;
    config.rewards = Rows({2, -5, 1});
    Config::LuckyWheelRewardData stray;
    stray.id = 9;  // no slot 9 on a wheel of four rows
    stray.weight = 7;
    config.rewards.push_back(stray);
    // A copy of the first row repeats id 1, so of the five rows only the three with ids 1 to 3
    // remain.
    Config::LuckyWheelRewardData repeat = config.rewards[0];
    config.rewards.push_back(repeat);
    Config::CheckLuckyWheel(config);
    ASSERT_EQ(config.rewards.size(), 3u);
    EXPECT_EQ(config.rewards[1].weight, 0);
    EXPECT_EQ(config.freeTimes, 0);
    EXPECT_EQ(config.totalTimes, 3);
    for (size_t i = 0; i < config.rewards.size(); ++i) EXPECT_EQ(config.rewards[i].id, static_cast<int>(i) + 1);
}

}  // namespace
}  // namespace Daily
