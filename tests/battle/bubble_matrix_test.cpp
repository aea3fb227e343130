/*
 * Checks the hexagonal bubble grid: cell geometry, neighbour and radius searches, edits, colour
 * and support searches, and the choice of a landing cell. A MapPos holds the row in x and the
 * column in y; row 0 is the top, even rows have 11 cells and odd rows 10. Tests fill the grid from
 * text rows with Load or cell by cell with Put, while Make gives a bubble that is not in the grid.
 * Results are compared as lists where order matters and as sets where it does not.
 */
#include "battle/bubble_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "engine/base/log.h"
#include "tests/battle/grid_fixture.h"

namespace battle_test {
namespace {

using Battle::LandingFrame;

// Hex distance through cube coordinates of the "odd rows shifted right" layout, written
// independently of the grid's own tables.
int HexDistance(MapPos a, MapPos b) {
    // Column minus half the row, rounded down, straightens the shifted rows into an axis. From (2,
    // 5) to (1, 4) q stays 4 and the row changes by -1, so the distance is (0 + 1 + 1) / 2 = 1; to
    // (1, 6) q grows by 2, so it is (2 + 1 + 1) / 2 = 2.
    auto q = [](MapPos p) { return p.y - (p.x - (p.x & 1)) / 2; };
    const int dq = q(b) - q(a);
    const int dr = b.x - a.x;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

// Hides order and repeats, which is why the ring test compares list sizes as well.
std::set<std::pair<int, int>> AsSet(const std::vector<MapPos>& positions) {
    std::set<std::pair<int, int>> out;
    for (MapPos p : positions) out.insert({p.x, p.y});
    return out;
}

// ---- geometry ----

TEST(BubbleMatrixGeometry, RowWidthsOffsetsAndNeighbourOrder) {
    struct Case {
        int row;
        int width;
        float offsetOfColumn0;  // in cell widths from the centre line
    };
    // In a row of 11 the first centre lies 5 widths left of the middle, in a row of 10 it lies 4.5
    // widths left. Rows 298 and 299 check that parity still decides far down.
    const Case cases[] = {{0, 11, -5.f}, {1, 10, -4.5f}, {2, 11, -5.f}, {3, 10, -4.5f}, {298, 11, -5.f}, {299, 10, -4.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(BubbleMatrix::GetColumns(c.row), c.width);
        // Row 10 is the reference at y = 0, and y falls by 0.5 per row: row 0 is at 5, row 298 at
        // -144.
        engine::Vec2 p = BubbleMatrix::SlotPosition({c.row, 0}, 10, 0.58f, 0.5f);
        EXPECT_NEAR(p.x, c.offsetOfColumn0 * 0.58f, 1e-5f);
        EXPECT_NEAR(p.y, (10 - c.row) * 0.5f, 1e-5f);
        engine::Vec2 last = BubbleMatrix::SlotPosition({c.row, c.width - 1}, 10, 0.58f, 0.5f);
        EXPECT_NEAR(last.x, -p.x, 1e-5f) << "rows are centred";
    }
}

class GridGeometry : public GridTest {};

TEST_F(GridGeometry, NeighboursComeInTableOrder) {
    Load({"xxxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxxx", "xxxxxxxxxx"});
    struct Case {
        MapPos cell;
        std::vector<MapPos> expected;
    };
    // The order is left, right, lower pair, upper pair. Even rows touch columns c - 1 and c of the
    // rows next to them, odd rows c and c + 1: (2, 5) touches (3, 4) and (3, 5), but (1, 4)
    // touches (2, 4) and (2, 5). Cells off the grid are skipped. Landing ties are settled by this
    // order, so changing it changes where shots stick.
    const Case cases[] = {
        {{2, 0}, {{2, 1}, {3, 0}, {1, 0}}},
        {{1, 9}, {{1, 8}, {2, 9}, {2, 10}, {0, 9}, {0, 10}}},
        {{2, 5}, {{2, 4}, {2, 6}, {3, 4}, {3, 5}, {1, 4}, {1, 5}}},
        {{1, 4}, {{1, 3}, {1, 5}, {2, 4}, {2, 5}, {0, 4}, {0, 5}}},
        {{0, 0}, {{0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cell));
        EXPECT_EQ(Positions(matrix().FindNeighbours(c.cell)), c.expected);
    }
}

TEST_F(GridGeometry, EmptyNeighbourCellsAreClampedAndMayRepeat) {
    Load({"..........x"});
    // Following the table order from (0, 10): left is (0, 9); right clamps to the taken (0, 10);
    // below are (1, 9) and (1, 10), which clamps to (1, 9); above clamps to row 0, giving (0, 9)
    // and the taken (0, 10). Row 1 counts although the grid has one row.
    std::vector<MapPos> expected{{0, 9}, {1, 9}, {1, 9}, {0, 9}};
    EXPECT_EQ(matrix().FindNeighboursMapPos(matrix().GetBubble(0, 10)), expected);
}

TEST_F(GridGeometry, RingsAndRadiiMatchHexDistanceForBothRowParities) {
    // A full grid, so every cell within reach holds a bubble.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) Put({r, c});
    // Both parities, with some centres at the top and side edges so that rings are cut off there.
    // The lowest reach is row 6 + 4 = 10, inside the 12 rows.
    const MapPos centres[] = {{6, 5}, {5, 5}, {6, 0}, {5, 0}, {5, 9}, {6, 10}, {1, 3}, {0, 4}};
    for (MapPos centre : centres) {
        for (int radius = 0; radius <= 4; ++radius) {
            SCOPED_TRACE(testing::PrintToString(centre) + " radius " + std::to_string(radius));
            std::vector<MapPos> ring, disc;
            for (int r = 0; r < matrix().BubbleMatrixRow(); ++r)
                for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
                    const int d = HexDistance(centre, {r, c});
                    if (d == radius) ring.push_back({r, c});
                    if (d <= radius) disc.push_back({r, c});
                }
            std::vector<MapPos> gotRing = Positions(matrix().GetRingByRadius(centre, radius));
            EXPECT_EQ(AsSet(gotRing), AsSet(ring));
            EXPECT_EQ(gotRing.size(), ring.size()) << "no cell twice";

            std::vector<MapPos> gotDisc = Positions(matrix().GetNeighboursInRadius(centre, radius));
            EXPECT_EQ(AsSet(gotDisc), AsSet(disc));
            EXPECT_EQ(gotDisc.size(), disc.size());
            ASSERT_FALSE(gotDisc.empty());
            EXPECT_EQ(gotDisc.front(), centre) << "the centre comes first";
            // Order within one ring is left open; the distance just may not shrink from one entry
            // to the next.
            for (size_t i = 1; i < gotDisc.size(); ++i)
                EXPECT_LE(HexDistance(centre, gotDisc[i - 1]), HexDistance(centre, gotDisc[i])) << "grows outwards";
        }
        EXPECT_EQ(AsSet(Positions(matrix().GetRingByRadius(centre, 1))),
                  AsSet(Positions(matrix().FindNeighbours(centre))));
    }
}

TEST_F(GridGeometry, RadiusWalkCrossesEmptyCells) {
    Load({"...........", "..........", "....x......"});
    // Cell (0, 4) is empty and so are all its neighbours; (2, 4) lies two steps away.
    EXPECT_EQ(Positions(matrix().GetNeighboursInRadius(MapPos{0, 4}, 2)), (std::vector<MapPos>{{2, 4}}));
    EXPECT_TRUE(matrix().GetNeighboursInRadius(MapPos{0, 4}, 1).empty());
}

TEST_F(GridGeometry, CellAccessIsCheckedOnBothSides) {
    Load({"x"});
    matrix().InitBubbleSlot(0.58f, 0.5f);
    struct Case {
        int row, col;
        bool inside;
    };
    // The grid has one row, so (1, 0) is outside it. The slots checked below come from a table of
    // their own, so (0, 10) has a slot although its cell is empty.
    const Case cases[] = {{0, 0, true}, {0, -1, false}, {-1, 0, false}, {0, 11, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(matrix().GetBubble(c.row, c.col) != nullptr, c.inside);
        EXPECT_EQ(matrix().IsNotEmpty(c.row, c.col), c.inside);
    }
    EXPECT_NE(matrix().GetBubbleSlot(0, 10), nullptr);
    EXPECT_EQ(matrix().GetBubbleSlot(0, 11), nullptr);
    EXPECT_EQ(matrix().GetBubbleSlot(1, 10), nullptr) << "odd slot rows have 10 cells";
    EXPECT_EQ(matrix().GetBubbleSlot(0, -1), nullptr);
    EXPECT_EQ(matrix().GetBubbleSlot(-1, 0), nullptr);
    EXPECT_EQ(matrix().GetBubbleSlot(300, 0), nullptr);
    EXPECT_EQ(matrix().GetRowSlots(1000).size(), 10u) << "past the end gives the last slot row";
}

// ---- edits ----

class GridEdits : public GridTest {};

TEST_F(GridEdits, InsertAppendsOneRowClampsTheColumnAndReports) {
    Load({"x", "x"});
    matrix().InitBubbleSlot(0.58f, 0.5f);
    engine::ScopedLogCapture log;

    Bubble* below = Make({2, 3});
    EXPECT_TRUE(matrix().Insert(below));
    EXPECT_EQ(matrix().BubbleMatrixRow(), 3);
    EXPECT_EQ(matrix().GetBubble(2, 3), below);
    EXPECT_EQ(matrix().GetBubbleSlot(2, 3)->bubbleRef.Get(), below);
    EXPECT_TRUE(log.Contains("============Insert: (2, 3)"));

    // The last row is 2 at this point. Insert appends row 3, finds row 4 still out of range and
    // fails, but the new row stays.
    Bubble* far = Make({4, 3});
    EXPECT_FALSE(matrix().Insert(far));
    EXPECT_TRUE(log.Contains("Error mapPos", engine::LogLevel::Error));
    EXPECT_EQ(matrix().BubbleMatrixRow(), 4) << "one row is appended";
    EXPECT_EQ(matrix().bubbleMatrix[3].size(), 10u) << "with the width of its own index";
    EXPECT_EQ(matrix().GetBubble(4, 3), nullptr);

    // Row 3 has no column 10, so the bubble goes to column 9 and its own mapPos is rewritten to
    // match.
    Bubble* wide = Make({3, 10});
    EXPECT_TRUE(matrix().Insert(wide));
    EXPECT_EQ(wide->Info.mapPos, (MapPos{3, 9}));

    Bubble* taken = Make({3, 9});
    EXPECT_FALSE(matrix().Insert(taken)) << "an occupied cell keeps its bubble";
    EXPECT_EQ(matrix().GetBubble(3, 9), wide);

    Bubble* above = Make({-1, 2});
    EXPECT_FALSE(matrix().Insert(above));
    EXPECT_FALSE(matrix().Insert(nullptr));
}

TEST_F(GridEdits, InsertTakesOverAnAirCell) {
    // An air bubble fills its cell with an object, yet Insert treats that cell as free, unlike the
    // occupied cell in the test above.
    Load({"A"});
    Bubble* shot = Make({0, 0});
    EXPECT_TRUE(matrix().Insert(shot));
    EXPECT_EQ(matrix().GetBubble(0, 0), shot);
}

TEST_F(GridEdits, InsertIntoACellOfADestroyedBubble) {
    Bubble* old = Put({0, 0});
    // Nobody clears the cell through the grid, so Insert has to notice that the bubble in it is
    // gone.
    engine::Destroy(old->GetGameObject());
    Bubble* shot = Make({0, 0});
    EXPECT_TRUE(matrix().Insert(shot));
}

TEST_F(GridEdits, RemoveClearsOnlyTheBubblesOwnCell) {
    Bubble* a = Put({0, 0});
    Bubble* stray = Make({0, 0});  // claims the cell but is not in it
    // Removal must compare the bubble itself and not just its mapPos, or the stray would erase a.
    matrix().RemoveBubble(stray);
    EXPECT_EQ(matrix().GetBubble(0, 0), a);
    matrix().RemoveBubble(a);
    EXPECT_EQ(matrix().GetBubble(0, 0), nullptr);

    Bubble* outside = Make({5, -3});
    matrix().RemoveBubble(outside);  // no effect, no crash
}

TEST_F(GridEdits, RemoveBubblesTakesDestroyedOnesOrAllWhenDropped) {
    Bubble* popped = Put({0, 0});
    Bubble* kept = Put({0, 1});
    // OnMatched moves popped to a state that counts as destroyed. The other one stays idle, so a
    // call without the dropped flag passes it over.
    popped->OnMatched(popped);
    std::vector<Bubble*> list{popped, kept};
    matrix().RemoveBubbles(list, false);
    EXPECT_EQ(matrix().GetBubble(0, 0), nullptr);
    EXPECT_EQ(matrix().GetBubble(0, 1), kept);
    matrix().RemoveBubbles(list, true);
    EXPECT_EQ(matrix().GetBubble(0, 1), nullptr);
}

TEST_F(GridEdits, RemoveEmptyRowTrimsOnlyTheBottom) {
    // Row 1 is empty but has a filled row below it. Taking it out would move row 2 to index 1,
    // where rows have another width and sideways shift.
    Load({"x", "", "x", "", ""});
    matrix().RemoveEmptyRow();
    EXPECT_EQ(matrix().BubbleMatrixRow(), 3);
    matrix().RemoveBubble(matrix().GetBubble(0, 0));
    matrix().RemoveBubble(matrix().GetBubble(2, 0));
    matrix().RemoveEmptyRow();
    EXPECT_EQ(matrix().BubbleMatrixRow(), 0);
}

TEST_F(GridEdits, ToStringMarksOccupiedCells) {
    Load({"x", ""});
    EXPECT_EQ(matrix().ToString(), "XOOOOOOOOOO\nOOOOOOOOOO\n");
}

// ---- colour and connection ----

class GridSearch : public GridTest {};

TEST_F(GridSearch, ColorClusterWithDoubleColours) {
    // Row 0: blue, blue, double (red, other blue), red, red.
    Put({0, 0}, BubbleColor::Blue);
    Put({0, 1}, BubbleColor::Blue);
    Bubble* dbl = Put({0, 2}, BubbleColor::Red, BubbleType::DoubleColor, BubbleColor::Blue);
    Put({0, 3}, BubbleColor::Red);
    Put({0, 4}, BubbleColor::Red);
    Put({0, 5}, BubbleColor::Blue);

    // The search asks neighbours for the start's colour, here blue. Column 2 answers with its
    // second colour, column 3 is red, and with no way round the reds the blue in column 5 stays
    // out.
    Bubble* blueStart = matrix().GetBubble(0, 0);
    EXPECT_EQ(AsSet(Positions(matrix().ColorCluster(blueStart))), AsSet({{0, 0}, {0, 1}, {0, 2}}))
        << "the double-colour bubble joins a blue group; blue does not flow through it";

    EXPECT_EQ(AsSet(Positions(matrix().ColorCluster(dbl))), AsSet({{0, 2}, {0, 3}, {0, 4}}))
        << "a double-colour start groups by its main colour only";

    BubbleMatrix::BubbleSet visited;
    EXPECT_EQ(matrix().ColorClusterRecursive(dbl, visited).size(), 3u);
}

TEST_F(GridSearch, ABlueGroupFlowsThroughADoubleColourToTheBlueBeyondIt) {
    // Row 0: blue, blue, double (red, other blue), blue: every neighbour is asked for the
    // start's colour, so the blue beyond the double joins.
    Put({0, 0}, BubbleColor::Blue);
    Put({0, 1}, BubbleColor::Blue);
    Put({0, 2}, BubbleColor::Red, BubbleType::DoubleColor, BubbleColor::Blue);
    Put({0, 3}, BubbleColor::Blue);
    EXPECT_EQ(AsSet(Positions(matrix().ColorCluster(matrix().GetBubble(0, 0)))),
              AsSet({{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(GridSearch, ColorClusterStartNeedNotBeInTheGrid) {
    Load({"GG.........", "R........."});
    // The shot counts itself, then reaches (0, 1) from its mapPos and (0, 0) through that, which
    // makes three.
    Bubble* shot = Make({0, 2}, BubbleColor::Green);
    EXPECT_EQ(matrix().ColorCluster(shot).size(), 3u);
    Bubble* coin = Make({0, 2}, BubbleColor::None, BubbleType::Coin);
    // Without a colour there is no group, not even one holding the start.
    EXPECT_TRUE(matrix().ColorCluster(coin).empty());
}

TEST_F(GridSearch, ColourlessBubblesNeverMatch) {
    // Both have the same colour value, None. It must not count as a match, or coins side by side
    // would form a group.
    Bubble* a = Make({0, 0}, BubbleColor::None, BubbleType::Coin);
    Bubble* b = Make({0, 1}, BubbleColor::None, BubbleType::Coin);
    EXPECT_FALSE(BubbleMatrix::IsSameColor(a, b));
    Bubble* red = Make({0, 2}, BubbleColor::Red);
    Bubble* dbl = Make({0, 3}, BubbleColor::Green, BubbleType::DoubleColor, BubbleColor::Red);
    EXPECT_TRUE(BubbleMatrix::IsSameColor(red, dbl));
    EXPECT_TRUE(BubbleMatrix::IsSameColor(dbl, red));
}

TEST_F(GridSearch, DestroyedBubblesCountAsEmpty) {
    Load({"BBB"});
    engine::Destroy(matrix().GetBubble(0, 1)->GetGameObject());
    // Column 2 is still blue, but the gap in column 1 cuts it off.
    EXPECT_EQ(matrix().ColorCluster(matrix().GetBubble(0, 0)).size(), 1u);
    EXPECT_EQ(matrix().Bubbles().size(), 2u);
    EXPECT_FALSE(matrix().IsNotEmpty(0, 1));
}

TEST_F(GridSearch, DroppedBubbles) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::set<std::pair<int, int>> dropped;
    };
    // Support starts at row 0 and passes between touching bubbles whatever their colour; bubbles
    // it does not reach drop. Both searches must give the same answer.
    const Case cases[] = {
        {"an air bubble in row 0 holds its chain", {"A..........", "B.........", "BR........"}, {}},
        {"row 0 empty: everything drops", {"...........", "B.........", "BR........"}, {{1, 0}, {2, 0}, {2, 1}}},
        {"a cut-off island drops, the anchored part stays",
         {"BB.........", "..........", "...RR......"},
         {{2, 3}, {2, 4}}},
        {"coins connect like any bubble", {"C..........", "C.........", "C.........."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().Clear();
        Load(c.rows);
        EXPECT_EQ(AsSet(Positions(matrix().DroppedBubbles())), c.dropped);
        EXPECT_EQ(AsSet(Positions(matrix().FindFloatingIslands())), c.dropped);
    }
}

TEST_F(GridSearch, SortBubbleAnimOrdersByDepthFromTheShot) {
    Load({"BBBB"});
    // Listed out of order so that the sort has work to do. Depth counts steps through touching
    // bubbles from the shot: column 3 is three steps away, and the sort stores that as its
    // AnimSortingOrder.
    std::vector<Bubble*> list{matrix().GetBubble(0, 3), matrix().GetBubble(0, 1), matrix().GetBubble(0, 2)};
    Bubble* shot = matrix().GetBubble(0, 0);
    matrix().SortBubbleAnim(list, shot);
    EXPECT_EQ(Positions(list), (std::vector<MapPos>{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(list[2]->Info.AnimSortingOrder, 3);
}

TEST_F(GridSearch, RowQueries) {
    Load({"BG.", "R", "YB"});
    EXPECT_FALSE(matrix().GetBubblesByRow(-1).has_value());
    EXPECT_FALSE(matrix().GetBubblesByRow(3).has_value());
    EXPECT_EQ(matrix().GetBubblesByRow(0)->size(), 2u);
    // The count runs up from the bottom row: 2 takes rows 1 and 2, listed from the top down.
    EXPECT_EQ(Positions(matrix().FindBubblesByRow(2)), (std::vector<MapPos>{{1, 0}, {2, 0}, {2, 1}}));
    auto table = matrix().GetBubbleTypeByRows(3);
    std::vector<std::pair<BubbleType, int>> expected{
        {BubbleType::Blue, 2}, {BubbleType::Green, 1}, {BubbleType::Red, 1}, {BubbleType::Yellow, 1}};
    EXPECT_EQ(table, expected);
    // The bottom row holds one blue, (2, 1). The negative count below takes in both blues of the
    // grid.
    EXPECT_EQ(matrix().FindSameColorBubblesByRow(matrix().GetBubble(0, 0), 1).size(), 1u);
    EXPECT_EQ(matrix().FindSameColorBubblesByRow(matrix().GetBubble(0, 0), -4).size(), 2u);
}

// ---- aiming and view ----

class GridAim : public GridTest {};

TEST_F(GridAim, CeilingSearchOfAnEmptyGridLandsWhereAimed) {
    const float w = 0.58f;
    for (int c = 0; c < 11; ++c) {
        // Centre of column c in a row of 11: column 0 lies at 0.29 - 3.19 = -2.9. The 0.1 added to
        // the aim is less than half a width, 0.29, so column c is still the nearest.
        const float x = w / 2 + c * w - 11 * w / 2;
        auto [pos, map] = matrix().FindCloseEmptyBubblePos(engine::Vec2{x + 0.1f, 3.f}, w);
        EXPECT_EQ(map, (MapPos{0, c}));
        EXPECT_NEAR(pos.x, x, 1e-5f);
    }
}

TEST_F(GridAim, CeilingSearchTiesGoLeftAndSkipTakenCells) {
    // 0.5 is exact in binary floating point, so the ties below are true ties. Column 3 is at -1.0
    // and column 4 at -0.5; the first aim, -0.75, is 0.25 from both.
    const float w = 0.5f;
    Load({"..x", ""});
    // Halfway between columns 3 and 4: the tie goes to 3.
    const float x3 = w / 2 + 3 * w - 11 * w / 2;
    EXPECT_EQ(matrix().FindCloseEmptyBubblePos(engine::Vec2{x3 + w / 2, 0.f}, w).second, (MapPos{0, 3}));
    // Aimed at the taken column 2: columns 1 and 3 are equally near; 1 wins.
    const float x2 = w / 2 + 2 * w - 11 * w / 2;
    EXPECT_EQ(matrix().FindCloseEmptyBubblePos(engine::Vec2{x2, 0.f}, w).second, (MapPos{0, 1}));
}

TEST_F(GridAim, NearestEmptyNeighbourUsesTheLandingFormula) {
    Load({"..x"});
    // Row 1 lands at 0.5 * 7 - 0.5 - 2 = 1. The height is counted from the view's 7 rows although
    // the grid has one; counting from one row would give -2.
    LandingFrame frame{0.58f, 0.5f, 7, -2.f};
    const MapPos below{1, 2};
    engine::Vec2 p = BubbleMatrix::LandingPosition(below, 1, frame);
    auto [pos, map] = matrix().FindCloseEmptyBubblePos(matrix().GetBubble(0, 2), p + engine::Vec2{0.01f, 0.f}, frame);
    EXPECT_EQ(map, below);
    EXPECT_NEAR(pos.y, 0.5f * 7 - 0.5f * 1 - 2.f, 1e-5f) << "short grids keep the view's height";
}

TEST_F(GridAim, NeighbourTiesGoToTheFirstInTableOrder) {
    Load({"..x"});
    // Straight under (0, 2): (1, 1) and (1, 2) are equally near; (1, 1) comes first.
    const LandingFrame frame{0.5f, 0.5f, 7, 0.f};
    const engine::Vec2 a = BubbleMatrix::LandingPosition({1, 1}, 1, frame);
    const engine::Vec2 b = BubbleMatrix::LandingPosition({1, 2}, 1, frame);
    const engine::Vec2 mid{(a.x + b.x) / 2, a.y};
    // Guards the premise: if the distances differed, the result would say nothing about table
    // order.
    ASSERT_FLOAT_EQ(engine::Vec2::Distance(mid, a), engine::Vec2::Distance(mid, b));
    EXPECT_EQ(matrix().FindCloseEmptyBubblePos(matrix().GetBubble(0, 2), mid, frame).second, (MapPos{1, 1}));
}

TEST_F(GridAim, IsVisibleWithFewerRowsThanTheView) {
    Load({"x", "x", "x", "x", "x"});
    // With five rows and a view of 7, the first row expected to be visible is row 2.
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(matrix().IsVisible(matrix().GetBubble(r, 0), 7), r >= 2) << r;
    }
    EXPECT_FALSE(matrix().IsVisible(nullptr, 7));
}

}  // namespace
}  // namespace battle_test
