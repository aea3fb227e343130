// The shot count and the next-colour rule of the hand.
#include "battle/hand.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle/match_result.h"
#include "core/event_center.h"

namespace {

using Battle::BubbleType;
using Battle::Hand;
using Common::EventCenter;
using Common::EventType;
using T = BubbleType;

// Runs the hand on stubbed hooks: a colour table, a random source and a difficulty flag go in; the
// colour picked, the remembered previous colour, the forced colour and the rest of the fixed order
// come out. Each table row makes one such pick, after an optional setup pick that plants a
// previous colour. The later tests follow one hand over several calls, through a win, and through
// the clearing of the event hub. The hub is static state shared by the tests, so both fixtures
// empty it after each test.
struct NextColorCase {
    const char* name;
    // Weighed against queued: 2 shots with 2 already queued give None, while 1 shot with 0 queued
    // still gives a colour.
    int shots;
    int queued;
    Hand::ColorCounts counts;
    std::vector<BubbleType> order;
    BubbleType previous;  // set through a forced pick first (None: untouched)
    // 0 takes the normal walk and 1 the hard one; both the visiting order and the fallback differ.
    int ab;
    // Compared with running shares of the table: blue 2, green 2, red 4 make 25, 25 and 50 of 100,
    // so 0.30 passes blue's end at 25 and stops in green's, at 50. A value of 1.5 lies beyond the
    // whole sum and forces the fallback.
    double r01;
    int randomInt;
    BubbleType expected;
    // A colour taken from the fixed order or from the uniform draw on an empty table is not
    // remembered, so those rows expect None here.
    BubbleType expectedPrevious;
    std::optional<BubbleType> forced;  // the colour handed to the launcher
    size_t orderLeft;
};

class HandNextColor : public ::testing::TestWithParam<NextColorCase> {
protected:
    void TearDown() override { EventCenter::Clear(); }
};

TEST_P(HandNextColor, PicksByTheRules) {
    const NextColorCase& c = GetParam();
    // The hook below reads this copy by reference, which lets the setup pick see a different table
    // from the pick under test.
    Hand::ColorCounts counts = c.counts;
    std::optional<BubbleType> forced;
    Hand::Context ctx;
    ctx.rowColors = [&counts] { return counts; };
    ctx.forceChange = [&forced](BubbleType t) { forced = t; };
    ctx.abDifficulty = [&c] { return c.ab; };
    ctx.random.value01 = [&c] { return c.r01; };
    ctx.random.range = [&c](int lo, int hi) {
        // Both ends count as allowed values: the uniform row returns 3, the top of its range.
        EXPECT_LE(lo, c.randomInt);
        EXPECT_GE(hi, c.randomInt);
        return c.randomInt;
    };
    Hand hand(c.shots, c.order, ctx);
    if (c.previous != T::None) {
        // A table with one colour forces that colour, whatever the random value, and makes it the
        // previous one.
        counts = {{c.previous, 1}};
        ASSERT_EQ(hand.GetNextBubble(0), c.previous);
        // The setup pick also reports a forced colour; without this reset it would pass for one
        // from the pick under test.
        forced.reset();
        counts = c.counts;
    }
    EXPECT_EQ(hand.GetNextBubble(c.queued), c.expected);
    EXPECT_EQ(hand.PreBubbleType(), c.expectedPrevious);
    // An empty optional means forceChange was not called, as when removing the previous colour
    // leaves one colour: that pick is not forced.
    EXPECT_EQ(forced, c.forced);
    EXPECT_EQ(hand.HandOrder().size(), c.orderLeft);
}

// The same counts in two orders. At 0.30 the normal walk over the second stops in red, which ends
// at 50; the hard walk meets blue and green before red and stops in green.
const Hand::ColorCounts kMixed{{T::Blue, 2}, {T::Green, 2}, {T::Red, 4}};
const Hand::ColorCounts kRedFirst{{T::Red, 4}, {T::Blue, 2}, {T::Green, 2}};

INSTANTIATE_TEST_SUITE_P(
    Table, HandNextColor,
    ::testing::Values(
        NextColorCase{"no_shot_beyond_the_queue", 2, 2, kMixed, {}, T::None, 0, 0.3, 1, T::None, T::None, {}, 0},
        NextColorCase{"one_shot_empty_queue_still_fires", 1, 0, kMixed, {}, T::None, 0, 0.3, 1, T::Green, T::Green, {}, 0},
        NextColorCase{"forced_lone_colour_keeps_order", 5, 1, {{T::Red, 6}}, {T::Blue}, T::None, 0, 0.3, 1, T::Red, T::Red,
                      T::Red, 1},
        NextColorCase{"previous_removed_leaves_one", 5, 0, {{T::Blue, 3}, {T::Green, 1}}, {}, T::Blue, 0, 0.99, 1,
                      T::Green, T::Green, {}, 0},
        NextColorCase{"weighted_r30_gives_green", 5, 0, kMixed, {}, T::Yellow, 0, 0.30, 1, T::Green, T::Green, {}, 0},
        NextColorCase{"weighted_r20_gives_blue", 5, 0, kMixed, {}, T::Yellow, 0, 0.20, 1, T::Blue, T::Blue, {}, 0},
        // Exactly on the first weight's end (25 of 100) still takes the first colour.
        NextColorCase{"weighted_on_the_boundary_takes_the_first", 5, 0, kMixed, {}, T::Yellow, 0, 0.25, 1, T::Blue,
                      T::Blue, {}, 0},
        NextColorCase{"normal_walk_first_met", 5, 0, kRedFirst, {}, T::Yellow, 0, 0.30, 1, T::Red, T::Red, {}, 0},
        NextColorCase{"hard_walk_by_number", 5, 0, kRedFirst, {}, T::Yellow, 1, 0.30, 1, T::Green, T::Green, {}, 0},
        NextColorCase{"hard_remainder_takes_second", 5, 0, kRedFirst, {}, T::Yellow, 1, 1.5, 1, T::Blue, T::Blue, {}, 0},
        NextColorCase{"normal_remainder_takes_first", 5, 0, kRedFirst, {}, T::Yellow, 0, 1.5, 1, T::Red, T::Red, {}, 0},
        NextColorCase{"hand_order_front", 5, 0, kMixed, {T::Yellow, T::Blue}, T::None, 0, 0.3, 1, T::Yellow, T::None, {},
                      1},
        NextColorCase{"random_colour_in_order_draws", 5, 0, kMixed, {T::RandomColor, T::Blue}, T::None, 0, 0.30, 1,
                      T::Green, T::Green, {}, 1},
        NextColorCase{"stray_zero_in_order_draws", 5, 0, kMixed, {T::None}, T::None, 0, 0.30, 1, T::Green, T::Green, {},
                      0},
        NextColorCase{"stray_big_value_in_order_draws", 5, 0, kMixed, {static_cast<BubbleType>(42)}, T::None, 0, 0.30, 1,
                      T::Green, T::Green, {}, 0},
        NextColorCase{"empty_table_uniform_1_to_3", 5, 0, {}, {}, T::None, 0, 0.3, 3, T::Yellow, T::None, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class HandTest : public ::testing::Test {
protected:
    // Listeners added in the tests capture locals by reference, and those locals are gone by now,
    // so no broadcast may reach them later.
    void TearDown() override { EventCenter::Clear(); }
};

TEST_F(HandTest, HandOrderWithRandomColourInTheMiddle) {
    Hand::Context ctx;
    // Three colours keep the lone-colour rule out of play, so the fixed order decides until its
    // random entry.
    ctx.rowColors = [] { return kMixed; };
    // 0.9 is 90 of 100, past blue (25) and green (50), so the draw lands in red.
    ctx.random.value01 = [] { return 0.9; };
    Hand hand(10, {T::Yellow, T::RandomColor, T::Orange}, ctx);
    EXPECT_EQ(hand.GetNextBubble(0), T::Yellow);
    EXPECT_EQ(hand.GetNextBubble(0), T::Red);  // the 8 is dropped: a draw
    EXPECT_EQ(hand.GetNextBubble(0), T::Orange);
    EXPECT_TRUE(hand.HandOrder().empty());
}

TEST_F(HandTest, CountClampsAndBroadcastsUntilTheWin) {
    std::vector<int> seen;
    // Registered before the hand is built, so a broadcast from its constructor would show up in
    // the list as well.
    EventCenter::AddEventListener<int>(EventType::PlayerBubblesChange, [&](const int& n) { seen.push_back(n); });
    Hand hand(3, {});
    hand.SetCurrentBubbles(-2);
    EXPECT_EQ(hand.CurrentBubbles(), 0);
    EventCenter::Broadcast(EventType::LevelWin, WinPanel::LevelWinResult{3, 100});
    EXPECT_TRUE(hand.IsWin());
    // After the win the count still changes, but the change is no longer broadcast: the list keeps
    // just the clamped 0.
    hand.SetCurrentBubbles(4);
    EXPECT_EQ(hand.CurrentBubbles(), 4);
    EXPECT_EQ(seen, (std::vector<int>{0}));
}

TEST_F(HandTest, WinFlightTakesOneShotEachUntilNone) {
    Hand::Context ctx;
    int asked = 0;
    ctx.random.range = [&](int lo, int hi) {
        ++asked;
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 6);  // never violet
        return 6;
    };
    Hand hand(2, {}, ctx);
    EXPECT_EQ(hand.GetRandomBubbleTypeByAnim(), T::Orange);
    EXPECT_EQ(hand.GetRandomBubbleTypeByAnim(), T::Orange);
    EXPECT_EQ(hand.GetRandomBubbleTypeByAnim(), T::None);
    EXPECT_EQ(hand.CurrentBubbles(), 0);
    // The third call finds no shot left and returns before it asks for a random number.
    EXPECT_EQ(asked, 2);
}

TEST_F(HandTest, DestroyedHandStopsListening) {
    { Hand hand(1, {}); }
    EXPECT_EQ(EventCenter::ListenerCount(EventType::LevelWin), 0u);
}

// A scene switch clears the hub while the old battle's hand still lives; the next battle's
// listeners must survive that hand going afterwards, and it must hear the next win no more.
TEST_F(HandTest, AHandOutlivingAHubClearLeavesTheNextListenersAlone) {
    auto hand = std::make_unique<Hand>(1, std::vector<BubbleType>{});
    // Drops the old hand's subscription behind its back; what it holds for unsubscribing is now
    // stale.
    EventCenter::Clear();
    int heard = 0;
    Hand next(1, {});
    EventCenter::AddEventListener<WinPanel::LevelWinResult>(EventType::LevelWin,
                                                           [&](const WinPanel::LevelWinResult&) { ++heard; });
    EXPECT_EQ(EventCenter::ListenerCount(EventType::LevelWin), 2u);
    // The destructor unsubscribes with that stale registration. Were it to match a newer listener,
    // the count would fall to 1 and the next battle would miss its win.
    hand.reset();
    EXPECT_EQ(EventCenter::ListenerCount(EventType::LevelWin), 2u);
    EventCenter::Broadcast(EventType::LevelWin, WinPanel::LevelWinResult{3, 100});
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(next.IsWin());
}

}  // namespace
