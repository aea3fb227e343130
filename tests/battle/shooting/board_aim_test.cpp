// The board's aim previews.
#include "battle/board_aim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

// Each test builds a small grid from strings, asks BoardAim for one preview and reads the result
// back from the bubbles. Lit and LitSpecial look at two different effect objects, static and
// dynamic, and report false for a null bubble or a missing effect. The fixture supplies one
// BoardAim per test and a shot bubble that stands apart from the grid. The group and rocket rules
// are run as tables of cases.
bool Lit(BubbleT* b) {
    auto* fx = b ? b->selectedStaticFx.Get() : nullptr;
    return fx && fx->IsActiveSelf();
}

bool LitSpecial(BubbleT* b) {
    auto* fx = b ? b->selectedDynamicFx.Get() : nullptr;
    return fx && fx->IsActiveSelf();
}

class BoardAimTest : public ShootingTest {
protected:
    // Created on first use, when board must already be set, and then kept, so successive calls
    // within a test reach the same object and any state it holds.
    Battle::BoardAim& Aim() {
        if (!aim) aim = std::make_unique<Battle::BoardAim>(*board);
        return *aim;
    }
    // The bubble's world position is well below the grid, while cell names the slot it is aimed
    // at; the two are independent.
    BubbleT* Shot(BubbleType type, MapPos cell) {
        BubbleT* b = BoardBubble(type, {0.f, -6.f, 0.f}, cell);
        b->GetGameObject().SetTag("");
        return b;
    }
    std::unique_ptr<Battle::BoardAim> aim;
};

// Rows are listed from the ceiling down, one letter per bubble and a dot for an empty slot,
// alternating 11 and 10 slots. The lit count leaves out the shot itself.
struct GroupCase {
    const char* name;
    std::vector<std::string> rows;
    MapPos shotCell;
    int lit;
};

class NormalGroup : public BoardAimTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(NormalGroup, LightsTheGroupButNotTheShot) {
    const GroupCase& c = GetParam();
    BuildGrid(c.rows);
    BubbleT* shot = Shot(BubbleType::Blue, c.shotCell);
    Aim().ShowNormalBubblesMatched(*shot);
    int lit = 0;
    // Counts over the whole matrix, so a bubble lit outside the group fails the test too.
    for (BubbleT* b : Battle::BubbleMatrix::Instance().Bubbles()) lit += Lit(b) ? 1 : 0;
    EXPECT_EQ(lit, c.lit);
    EXPECT_FALSE(Lit(shot));
    board->ResetAllColorBubbles();
    for (BubbleT* b : Battle::BubbleMatrix::Instance().Bubbles()) EXPECT_FALSE(Lit(b));
}

// The shot's slot (1, 0) touches (0, 0) and (0, 1). With "BG" above, shot and bubble make two, too
// few, so 0 light up; with "BB" they make three, and the 2 on the board light up.
INSTANTIATE_TEST_SUITE_P(Table, NormalGroup,
                         ::testing::Values(GroupCase{"group_of_two", {"BGGGGGGGGGG", ".........."}, {1, 0}, 0},
                                           GroupCase{"group_of_three", {"BBGGGGGGGGG", ".........."}, {1, 0}, 2},
                                           GroupCase{"other_colour", {"GGGGGGGGGGG", ".........."}, {1, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardAimTest, BombBelowTheLastRowKeepsTheRowCount) {
    BuildGrid({"BBBBBBBBBBB", "BBBBBBBBBB", "BBBBBBBBBBB"});
    // Row 3 is one past the last of the three rows, so asking for a range there must not add a row
    // to the matrix.
    const auto range = Aim().GetBombBubbleRange({3, 5});
    EXPECT_EQ(Battle::BubbleMatrix::Instance().BubbleMatrixRow(), 3);
    // Around (3, 5): two cells of row 2 at one step; two more of row 2 and three of row 1
    // at two steps.
    EXPECT_EQ(range.size(), 7u);
    EXPECT_TRUE(range.count(At(1, 5)) == 1 && range.count(At(2, 4)) == 1 && range.count(At(0, 5)) == 0);
}

TEST_F(BoardAimTest, LaserLightsWhatItIsGiven) {
    BuildGrid({"BGRYBGRYBGR"});
    Aim().ShowAimedByLaser({At(0, 1), At(0, 3)});
    // An empty list adds nothing and does not put out what the call before it lit.
    Aim().ShowAimedByLaser({});
    EXPECT_TRUE(Lit(At(0, 1)));
    EXPECT_TRUE(Lit(At(0, 3)));
    EXPECT_FALSE(Lit(At(0, 2)));
}

TEST_F(BoardAimTest, UniversalColourSkipsColourless) {
    BuildGrid({"RRGGGGGGGGG", "RGGGGGGGGG"});
    At(0, 1)->Info.bubbleColor = Battle::Bubble::BubbleColor::None;  // not red any more: not found
    BubbleT* item = Shot(BubbleType::Red, {1, 0});
    Aim().ShowUniversalColor(*item);
    EXPECT_TRUE(LitSpecial(At(0, 0)));
    EXPECT_TRUE(LitSpecial(At(1, 0)));
    EXPECT_FALSE(LitSpecial(At(0, 1)));
    EXPECT_FALSE(LitSpecial(At(0, 2)));
}

struct RocketCase {
    const char* name;
    float y;  // aim point height; row lines at 1.5, 1.0, 0.5 for rows 0..2
    float x;
    bool found;
    MapPos cell;
};

class RocketTarget : public BoardAimTest, public ::testing::WithParamInterface<RocketCase> {};

TEST_P(RocketTarget, TakesTheRowAtOrAboveTheAim) {
    const RocketCase& c = GetParam();
    BuildGrid({"BBBBBBBBBBB", "BBBBB.....", "B.........."});
    engine::Vec3 pos{};
    // Starts as an impossible cell, so a found case cannot pass unless ShowRocket writes the
    // result.
    MapPos cell{-1, -1};
    EXPECT_EQ(Aim().ShowRocket({c.x, c.y, 0.f}, pos, cell), c.found);
    if (c.found) {
        EXPECT_EQ(cell, c.cell);
        const int rows = 3;
        // The returned height is the row's own line, not the aim's: an aim at 0.8 comes back as
        // 1.0. Slot heights depend on the row count, hence the grid's 3 is passed.
        EXPECT_NEAR(pos.y, Battle::BubbleMatrix::SlotPosition(c.cell, rows, Battle::Board::bubbleWidth,
                                                             Battle::Board::bubbleHeight).y, 1e-4f);
    }
}

// Rows are 0.5 apart, so the reach below the last line, 0.5, ends at 0.25: an aim at 0.3 still
// takes row 2 and one at 0.2 finds nothing. Height 9 is clamped to row 0, where x 0 is the middle
// slot, 5. The last case is level with row 2 but far to the right of its single bubble, so it
// finds nothing.
INSTANTIATE_TEST_SUITE_P(Table, RocketTarget,
                         ::testing::Values(RocketCase{"between_lines_takes_upper", 0.8f, -2.9f, true, {1, 0}},
                                           RocketCase{"above_ceiling_takes_row_0", 9.f, 0.f, true, {0, 5}},
                                           RocketCase{"half_row_below_last", 0.2f, -2.9f, false, {}},
                                           RocketCase{"within_half_row_below", 0.3f, -2.9f, true, {2, 0}},
                                           RocketCase{"cell_without_neighbours", 0.5f, 2.9f, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shooting_test
