// The mascot's goal choice and the cut of the far rows.

#include "tests/battle/turn/turn_fixture.h"

#include "battle/mascot_path.h"

namespace turn_test {
namespace {

// Checks where the mascot may climb and what the board loses when it has climbed. In most tests
// Walls turns text rows into a grid, MascotPath::Find searches it from a given cell, and the test
// reads the goal, the rows gained and the cells of the way. The last test runs a whole shot
// through Load, Shoot and Settle instead, so the climb, the cut and the turn's report are seen
// together. Cells are {row, column} with row 0 at the top.
class MascotTest : public TurnTest {
protected:
    // '.' empty, anything else a colourless wall.
    void Walls(const std::vector<std::string>& rows) {
        // The width comes from GetColumns and not from the string: characters past it are ignored,
        // and a short string leaves the rest of its row empty.
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            BubbleMatrix::BubbleRow row(BubbleMatrix::GetColumns(r));
            for (int c = 0; c < static_cast<int>(row.size()) && c < static_cast<int>(rows[r].size()); ++c) {
                if (rows[r][c] == '.') continue;
                BubbleT& b = MakeKind(55, &board->GetGameObject());
                b.Info.mapPos = {r, c};
                row[c] = &b;
            }
            matrix().AddRow(std::move(row));
        }
        matrix().InitBubbleSlot(Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
    }
};

TEST_F(MascotTest, NoWayUpLeavesTheMascotWhereItIs) {
    Walls({"xxxxxxxxxxx", "xxxxxxxxxx"});
    // With two full rows above, the way is the start cell alone, so the size is 1 while progress
    // is 0.
    const auto path = Battle::MascotPath::Find(matrix(), {2, 5});
    EXPECT_EQ(path.goal, (MapPos{2, 5}));
    EXPECT_EQ(path.progress, 0);
    EXPECT_EQ(path.cells.size(), 1u);
}

TEST_F(MascotTest, TheHighestCellWinsThenTheFewestSteps) {
    // Two shafts reach row 0: at column 1 (far from the start) and column 7 (near it).
    Walls({"x.xxxxx.xxx", "x.xxxxx.xx", "...........", ".........."});
    // Both shafts would gain the same four rows, 4 - 0, so only the number of steps decides
    // between them.
    const auto path = Battle::MascotPath::Find(matrix(), {4, 6});
    EXPECT_EQ(path.goal, (MapPos{0, 7}));
    EXPECT_EQ(path.progress, 4);
    EXPECT_EQ(path.cells.front(), (MapPos{4, 6}));
    EXPECT_EQ(path.cells.back(), (MapPos{0, 7}));
    for (size_t i = 1; i < path.cells.size(); ++i) {
        const auto around = matrix().GetNeighboursPos(path.cells[i - 1]);
        // Each cell must touch the one before it, which shows that the way never jumps over a
        // wall.
        EXPECT_NE(std::find(around.begin(), around.end(), path.cells[i]), around.end()) << "step " << i;
    }
}

TEST_F(MascotTest, EquallyHighAndEquallyFarGoesToTheFirstReached) {
    // (0, 4) and (0, 6) both gain two rows in two steps; (0, 4) is reached first.
    Walls({"xxxx.x.xxxx", "xxxx..xxxx"});
    const auto path = Battle::MascotPath::Find(matrix(), {2, 5});
    EXPECT_EQ(path.progress, 2);
    EXPECT_EQ(path.goal, (MapPos{0, 4}));
}

TEST_F(MascotTest, ABubbleInTheMascotsCellMovesTheStartBesideIt) {
    Walls({"xxxxxxxxxxx", "xxxx.xxxxx", "xxxx.xxxxxx"});
    BubbleT& landed = MakeKind(1, &board->GetGameObject());
    landed.Info.mapPos = {3, 5};
    matrix().Insert(&landed);
    // The landed bubble fills (3, 5), so the search has to begin in another cell. Row 0 is closed,
    // which leaves (1, 4) as the highest cell.
    const auto path = Battle::MascotPath::Find(matrix(), {3, 5});
    EXPECT_FALSE(path.start == (MapPos{3, 5}));
    EXPECT_EQ(path.goal, (MapPos{1, 4}));
    const auto points = path.PathPoints(matrix(), {3, 5}, {9.f, 9.f, 0.f});
    ASSERT_GE(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].x, 9.f);  // from where the mascot is
    const auto startSlot = matrix().GetBubbleSlot(path.start.x, path.start.y)->position;
    EXPECT_FLOAT_EQ(points[1].x, startSlot.x);
    // An argument of 2 gives 0.5 seconds, but 25 gives 3 and not the 6.25 of the same rate.
    EXPECT_FLOAT_EQ(Battle::MascotPath::FlightSeconds(2), 0.5f);
    EXPECT_FLOAT_EQ(Battle::MascotPath::FlightSeconds(25), 3.f);
}

TEST_F(TurnTest, TheMascotClimbsAndTheFarRowsAreCut) {
    Load("mascot_cut");
    ASSERT_EQ(matrix().BubbleMatrixRow(), 9);
    // These references turn null once their bubble is destroyed, so they can be asked after the
    // cut.
    engine::Ref<BubbleT> row7(At(7, 0)), row8(At(8, 0)), row6(At(6, 0));
    Shoot(4, {0, 10});
    ASSERT_TRUE(Settle(0));
    EXPECT_EQ(board->startPos, (MapPos{2, 5}));
    EXPECT_EQ(board->matchResult->marsPos, (MapPos{2, 5}));
    // The mascot starts at (9, 5) and climbs to row 2. Rows 0 to 6 stay, and 7 and 8 go.
    EXPECT_EQ(matrix().BubbleMatrixRow(), 7);
    EXPECT_FALSE((row7.Get() != nullptr));
    EXPECT_FALSE((row8.Get() != nullptr));
    EXPECT_TRUE((row6.Get() != nullptr));
    const auto goal = matrix().GetBubbleSlot(2, 5)->position;
    EXPECT_NEAR(board->mars->GetTransform().LocalPosition().x, goal.x, 1e-4);
    EXPECT_NEAR(board->mars->GetTransform().LocalPosition().y, goal.y, 1e-4);
    EXPECT_EQ(turn->marsAnimState, "VezeVaz");
    // Cut bubbles earn nothing: the shot popped nothing either.
    EXPECT_EQ(board->scoreCalculation->curScores, 0);
    EXPECT_EQ(playEnds, 1);
    EXPECT_EQ(wins, 0);
}

}  // namespace
}  // namespace turn_test
