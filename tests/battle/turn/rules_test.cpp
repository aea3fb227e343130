// The per-mode victory rules, the score rules and the small rules of the turn, as tables.

#include "tests/battle/turn/turn_fixture.h"

namespace turn_test {
namespace {

using Battle::GameMode;

// Runs the rules that decide a win, a score, a scroll and a listed day against tables of inputs
// and expected results. A victory case becomes one grid row, some of its bubbles are triggered,
// and the rule made for its mode is asked once. The score and scroll tables need no board and call
// the calculation directly, while the day list goes through the key-value store. The last test
// scrolls a real board over time, which ties the scroll table to what the board does.
struct VictoryCase {
    const char* name;
    GameMode mode;
    std::vector<int> row0;          // cell codes of the only row
    std::vector<int> triggered;     // columns whose bubble has left Idle
    int marsRow;                    // the mascot's row (SaveTheMars)
    bool won;
};

class VictoryTest : public TurnTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(VictoryTest, EachModeWinsByItsOwnRule) {
    const VictoryCase& c = GetParam();
    BubbleMatrix::BubbleRow row(11);
    // A code of 0 leaves its cell empty, and so do the columns past the end of the list.
    for (int col = 0; col < static_cast<int>(c.row0.size()); ++col) {
        if (c.row0[col] == 0) continue;
        BubbleT& b = MakeKind(c.row0[col], &board->GetGameObject());
        b.Info.mapPos = {0, col};
        row[col] = &b;
    }
    matrix().AddRow(std::move(row));
    // A triggered column must hold a bubble, since the result of GetBubble is used without a test
    // for null.
    for (int col : c.triggered) matrix().GetBubble(0, col)->OnMatched(nullptr);
    board->startPos = {c.marsRow, 5};
    Battle::Board* owner = board;
    // The rule gets a function and not a number, so it reads the mascot's row at the moment it is
    // asked.
    auto rule = Battle::MakeVictoryCondition(c.mode, matrix(), [owner] { return owner->startPos.x; });
    Battle::MatchResult result;
    result.marsPos = board->startPos;
    EXPECT_EQ(rule->IsComplete(&result), c.won) << c.name;
}

// The numbers are the codes of MakeKind. For example {20, 55} wins in Normal because neither
// bubble has a colour, and {22, 20} wins in CollectCoins once column 0 is hit, although the
// ordinary coin in column 1 is untouched.
INSTANTIATE_TEST_SUITE_P(
    Modes, VictoryTest,
    ::testing::Values(
        VictoryCase{"normal with a colour left", GameMode::Normal, {1, 20}, {}, 0, false},
        VictoryCase{"normal with only colourless left", GameMode::Normal, {20, 55}, {}, 0, true},
        VictoryCase{"wow challenge uses the normal rule", GameMode::WowChallenge, {55}, {}, 0, true},
        VictoryCase{"gems left", GameMode::CollectGems, {11, 1}, {}, 0, false},
        VictoryCase{"no gem at all", GameMode::CollectGems, {1, 2}, {}, 0, true},
        VictoryCase{"mascot on row 1", GameMode::SaveTheMars, {1}, {}, 1, false},
        VictoryCase{"mascot on the ceiling", GameMode::SaveTheMars, {1}, {}, 0, true},
        VictoryCase{"giant coin untouched", GameMode::CollectCoins, {22, 20}, {}, 0, false},
        VictoryCase{"giant coin hit, coins left", GameMode::CollectCoins, {22, 20}, {0}, 0, true},
        VictoryCase{"a drop left", GameMode::CollectDrops, {86, 86}, {0}, 0, false},
        VictoryCase{"every drop collected", GameMode::CollectDrops, {86, 86}, {0, 1}, 0, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            // Test names may hold only letters, digits and underscores, so "gems left" becomes
            // "gems_left". The cast is needed because isalnum is undefined for negative char
            // values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(ScoreRules, PointsBonusStarsAndFill) {
    Config::LevelInfo info;
    info.score1 = 1000;
    info.score2 = 2000;
    info.score3 = 4000;
    // One shot left adds nothing, two add 3000, three add 12000 and four add 26000, so the bonus
    // is not a fixed amount for each shot.
    struct {
        int score;
        int shotsLeft;
        int finished;
        int stars;  // after the bonus
    } finishes[] = {
        {5000, 4, 31000, 3}, {5000, 3, 17000, 3}, {1000, 2, 4000, 3},
        {1500, 1, 1500, 1},  {1500, 0, 1500, 1},  {999, 0, 999, 0},
        // Exactly on a threshold earns its star.
        {1000, 0, 1000, 1},  {2000, 0, 2000, 2},
    };
    for (const auto& f : finishes) {
        Battle::ScoreCalculation calc(info);
        calc.curScores = f.score;
        // The order matters: GetFinishScores stores the total that GetStarCount then reads. A
        // score of 1000 with two shots left would be one star by itself, but it finishes at 4000
        // and earns three.
        EXPECT_EQ(calc.GetFinishScores(f.shotsLeft), f.finished) << f.score << " with " << f.shotsLeft;
        EXPECT_EQ(calc.GetStarCount(), f.stars) << f.finished;
    }
    Battle::ScoreCalculation calc(info);
    struct {
        int score;
        float fill;
    } fills[] = {{0, 0.f}, {500, 0.125f}, {1000, 0.25f}, {1500, 0.4f}, {2000, 0.55f}, {3000, 0.725f}, {4000, 1.f}};
    // The fill runs at a different rate between each pair of thresholds. Halfway from 1000 to 2000
    // gives 0.25 + 0.3 / 2 = 0.4. At 3000 it is 0.725, below the 0.775 midway between 0.55 and 1,
    // so the last stretch is no straight line to the full bar.
    for (const auto& f : fills) EXPECT_FLOAT_EQ(calc.GetTargetValue(f.score), f.fill) << f.score;
    EXPECT_EQ(Battle::ScoreCalculation::GetScoresByNum(3), 3000);

    Config::LevelInfo zeroFirst;
    zeroFirst.score2 = 1000;
    zeroFirst.score3 = 2000;
    Battle::ScoreCalculation fromZero(zeroFirst);
    // With score1 not set, a score of 0 already stands at the first mark and gives 0.25, where the
    // table above gives 0.
    EXPECT_FLOAT_EQ(fromZero.GetTargetValue(0), 0.25f);
}

TEST_F(TurnTest, APassScoresPopsAndDropsButNoPaintball) {
    BubbleT& paint = MakeKind(56, &board->GetGameObject());
    std::vector<engine::Ref<BubbleT>> popped, dropped;
    for (int i = 0; i < 3; ++i) popped.emplace_back(&MakeKind(1, &board->GetGameObject()));
    for (int i = 0; i < 4; ++i) dropped.emplace_back(&MakeKind(2, &board->GetGameObject()));
    Battle::ScoreCalculation calc(DefaultInfo());
    // 50 for each pop and 100 for each drop.
    EXPECT_EQ(calc.GetCurScoresByMatchedAndDropped(popped, dropped), 3 * 50 + 4 * 100);
    popped.emplace_back(&paint);
    dropped.emplace_back(&paint);
    // The calculation keeps a running total: the second call adds 550 to the first 550. Had the
    // paintball counted in both lists, the result would be 150 higher.
    EXPECT_EQ(calc.GetCurScoresByMatchedAndDropped(popped, dropped), 2 * 550);
}

TEST(ScrollRules, OnlyTheRowsBeyondTheViewMoveTheBoard) {
    struct {
        int pre, now, visible, rows;
    } cases[] = {
        {10, 8, 9, 1},   // two went, one of them was beyond the view
        {12, 10, 9, 2},  // both beyond the view
        {8, 6, 9, 0},    // all inside the view
        {8, 11, 9, -2},  // three came, two beyond the view
        {10, 11, 9, -1},
        {6, 8, 9, 0},    // still inside the view
        {9, 9, 9, 0},
    };
    for (const auto& c : cases) {
        // Each expected value is the number of rows beyond the view before, less the number after.
        // For 12 to 10 with 9 visible that is 3 - 1 = 2; for 8 to 11 it is 0 - 2 = -2.
        EXPECT_EQ(Battle::BoardTurn::ScrollRows(c.pre, c.now, c.visible), c.rows) << c.pre << " -> " << c.now;
    }
}

TEST(ChallengeDays, ADayIsListedOnceAndBrokenTextStartsAfresh) {
    core_test::TempDataDir data;
    const engine::DateTime march3 = *engine::DateTime::TryCreate(2026, 3, 3);
    const engine::DateTime march17 = *engine::DateTime::TryCreate(2026, 3, 17);
    EXPECT_EQ(Battle::BoardTurn::MonthKey(march3), "2026-03");
    Battle::BoardTurn::AddChallengeDay(march3);
    Battle::BoardTurn::AddChallengeDay(march17);
    Battle::BoardTurn::AddChallengeDay(march3);
    EXPECT_EQ(engine::KeyValueStore::GetString("2026-03"), "[3,17]");
    // A list cut off in the middle reads as empty, so the next day added replaces it and the 3 is
    // lost.
    engine::KeyValueStore::SetString("2026-03", "[3,");
    EXPECT_TRUE(Battle::BoardTurn::ReadChallengeDays(march3).empty());
    Battle::BoardTurn::AddChallengeDay(march17);
    EXPECT_EQ(engine::KeyValueStore::GetString("2026-03"), "[17]");
}

}  // namespace
}  // namespace turn_test

namespace turn_test {
namespace {

TEST_F(TurnTest, TheBoardFollowsItsBottomRowWhenRowsGo) {
    Load("mascot_cut");  // nine rows of walls
    std::vector<BubbleT*> lowest;
    for (int row : {7, 8}) {
        const auto inRow = matrix().GetBubblesByRow(row);
        ASSERT_TRUE(inRow.has_value());
        lowest.insert(lowest.end(), inRow->begin(), inRow->end());
    }
    matrix().RemoveBubbles(lowest, true);
    // Removing the bubbles only empties the two rows; this call takes the rows themselves away and
    // brings the count from 9 to 7.
    matrix().RemoveEmptyRow();
    ASSERT_EQ(matrix().BubbleMatrixRow(), 7);
    // With 7 rows in view, both removed rows lay beyond it, so going from 9 to 7 scrolls by two
    // whole rows.
    Battle::Board::visibleRows = 7;
    auto scroll = engine::Spawn(*board, turn->BoardAddRow(7, 9));
    eng.StepMs(400);
    EXPECT_FALSE(scroll.IsDone());
    eng.StepMs(500);
    EXPECT_TRUE(scroll.IsDone());
    EXPECT_NEAR(board->GetTransform().Position().y, -2 * Battle::Board::bubbleHeight, 1e-4);
    // Now in place: a second scroll has nothing to do.
    auto again = turn->BoardAddRow(7, 9);
    // This task was never spawned and no frame has passed, so it must have finished inside the
    // call itself.
    EXPECT_TRUE(again.IsDone());
}

}  // namespace
}  // namespace turn_test
