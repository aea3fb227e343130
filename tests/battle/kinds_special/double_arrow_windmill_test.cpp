// The double-colour bubble, the arrows and the windmill.

#include "core/event_center.h"
#include "tests/battle/kinds_special/special_fixture.h"

namespace special_test {
namespace {

using DoubleColorTest = SpecialTest;

// The shot in (1,0) makes a red group of three with (0,0) and the double bubble. The double loses
// its red, keeps its cell and goes back to Idle as a plain blue one. The second shot in (0,2) then
// joins it with the blues in (0,3) and (0,4), and this time it leaves for good.
TEST_F(DoubleColorTest, ARedGroupPeelsTheRedAndALaterBlueGroupPopsIt) {
    Put(4, {0, 0});
    auto& dbl = PutDouble({0, 1}, BubbleColor::Red, BubbleColor::Blue);
    Put(1, {0, 3});
    Put(1, {0, 4});
    Put(55, {0, 9});
    Ready();
    engine::Ref<BubbleT> ref(&dbl);
    int ends = Ends();
    Shoot(4, {1, 0});
    // Matched alone does not mean that the bubble goes away. During a peel the state is Matched
    // while IsDestroy stays false and the grid still holds the bubble.
    EXPECT_EQ(dbl.GetState(), BubbleState::Matched);
    EXPECT_FALSE(dbl.IsDestroy());
    EXPECT_EQ(At(0, 1), &dbl);
    EXPECT_EQ(dbl.MatchedColor, BubbleColor::Red);
    EXPECT_EQ(dbl.Info.bubbleColor, BubbleColor::Blue);
    EXPECT_EQ(dbl.Info.anotherColor, BubbleColor::None);
    ASSERT_TRUE(Settle(ends));
    ASSERT_TRUE((ref.Get() != nullptr));
    EXPECT_EQ(dbl.GetState(), BubbleState::Idle);
    // This anotherColor is the part that shows the second colour, not the colour value in Info. It
    // must be off after the peel, or the bubble would still look double.
    EXPECT_FALSE(dbl.anotherColor->IsEnabled());
    EXPECT_EQ(dbl.bubbleSprite->SpriteName(), "bubble_blue");
    ends = Ends();
    Shoot(1, {0, 2});  // blue: the peeled bubble and two blues
    EXPECT_TRUE(dbl.IsDestroy());
    EXPECT_EQ(dbl.MatchedColor, BubbleColor::Red);  // the last colour is no peel
    ASSERT_TRUE(Settle(ends));
    EXPECT_FALSE((ref.Get() != nullptr));
}

// Calls OnColorMatched directly, so each step of a peel can be checked without a shot. The table
// shows that either colour can be taken: if the second one matches, the main colour stays, and if
// both are equal, one match takes only one of them and green is left.
TEST_F(DoubleColorTest, EachMatchPeelsOneColourAndTheLastOnePops) {
    const struct {
        const char* name;
        BubbleColor main, other, matched;
        BubbleColor mainAfter;
    } cases[] = {
        {"main colour matched", BubbleColor::Red, BubbleColor::Blue, BubbleColor::Red, BubbleColor::Blue},
        {"second colour matched", BubbleColor::Red, BubbleColor::Blue, BubbleColor::Blue, BubbleColor::Red},
        {"both colours equal", BubbleColor::Green, BubbleColor::Green, BubbleColor::Green, BubbleColor::Green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().Clear();
        auto& dbl = PutDouble({0, 1}, c.main, c.other);
        auto& trigger = Put(static_cast<int>(c.matched), {0, 5});
        Ready();
        // The trigger lies in (0,5), away from the double in (0,1). It is passed in directly and
        // serves only to bring the matched colour.
        dbl.OnColorMatched(&trigger);
        EXPECT_TRUE(dbl.isChangeColor);
        EXPECT_FALSE(dbl.IsDestroy());
        EXPECT_EQ(dbl.Info.bubbleColor, c.mainAfter);
        // The group search may reach the bubble again before its animation has run. With two equal
        // colours a second peel would use up both in one pass, so the colour must not move until
        // PlayAnim has finished the first peel.
        dbl.OnColorMatched(&trigger);  // one peel per pass
        EXPECT_EQ(dbl.Info.bubbleColor, c.mainAfter);
        dbl.PlayAnim();  // the peel: back to Idle
        EXPECT_EQ(dbl.GetState(), BubbleState::Idle);
        eng.StepMs(300);
        // Carries the colour that is left. For red and blue matched by red this is a blue bubble,
        // and its match ends the double.
        auto& again = Put(static_cast<int>(c.mainAfter), {0, 6});
        dbl.OnColorMatched(&again);
        EXPECT_FALSE(dbl.isChangeColor);
        EXPECT_TRUE(dbl.IsDestroy());
        // Holds the colour of the peel, not of the final pop: for red peeled and blue popped it is
        // still red.
        EXPECT_EQ(dbl.MatchedColor, c.matched);
    }
}

// A pop with no triggering bubble has no colour to choose by, so there is no peel and both colours
// go at once.
TEST_F(DoubleColorTest, ABlastPopsItWithBothColours) {
    auto& dbl = PutDouble({0, 1}, BubbleColor::Red, BubbleColor::Blue);
    Ready();
    engine::Ref<BubbleT> ref(&dbl);
    dbl.OnMatched(nullptr);
    EXPECT_TRUE(dbl.IsDestroy());
    dbl.PlayAnim();
    eng.StepMs(300);
    EXPECT_FALSE((ref.Get() != nullptr));
}

using ArrowTest = SpecialTest;

// The ray must follow the shifted rows. Going up-left from (2,4), it loses a column on leaving the
// even row and reaches (1,3), then keeps the column on leaving the odd row and reaches (0,3). The
// missed cells lie behind the arrow or just beside its line. In the "right" case the gaps in
// columns 4, 6 and 7 show that empty cells do not stop the ray.
TEST_F(ArrowTest, TheRayPopsEveryBubbleOnItsLineOnce) {
    const struct {
        const char* name;
        int type;
        MapPos at;
        std::vector<MapPos> hit, missed;
        bool shot;
    } cases[] = {
        {"left, hit by a shot", 62, {0, 3}, {{0, 0}, {0, 1}, {0, 2}}, {{0, 5}, {1, 1}}, true},
        {"right", 61, {0, 3}, {{0, 5}, {0, 8}}, {{0, 1}, {1, 4}}, false},
        {"up-left", 63, {2, 4}, {{1, 3}, {0, 3}}, {{1, 4}, {0, 4}, {2, 3}}, false},
        {"up-right", 64, {2, 4}, {{1, 4}, {0, 5}}, {{1, 3}, {0, 4}, {2, 5}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().Clear();
        std::vector<CountingBubble*> hit, missed;
        for (MapPos p : c.hit) hit.push_back(static_cast<CountingBubble*>(&Put(kCounting, p)));
        for (MapPos p : c.missed) missed.push_back(static_cast<CountingBubble*>(&Put(kCounting, p)));
        auto& arrow = Put(c.type, c.at);
        Ready();
        engine::Ref<BubbleT> ref(&arrow);
        if (c.shot) {
            // MapPos holds the row in x and the column in y, so this is the cell one row down.
            // From row 0 it touches the arrow at its upper left.
            BubbleT& shot = Shoot(2, {c.at.x + 1, c.at.y});
            EXPECT_EQ(shot.GetState(), BubbleState::Matched);  // consumed
        } else {
            arrow.OnMatched(nullptr);
            arrow.PlayAnim();
        }
        EXPECT_EQ(arrow.GetState(), BubbleState::Matched);
        for (auto* b : hit) EXPECT_EQ(b->matchedCalls, 1);
        for (auto* b : missed) EXPECT_EQ(b->matchedCalls, 0);
        eng.StepMs(2500);
        EXPECT_FALSE((ref.Get() != nullptr));
    }
}

// Each event mirrors the arrow: 64 and 63 swap, as do 61 and 62. Two PlayEnd events bring back the
// first direction and a charge flips it again. Only CurrentType and the sprite's angle follow;
// Info.bubbleType keeps the kind the arrow was put with.
TEST_F(ArrowTest, ItFlipsAtEveryTurnEndAndEveryCharge) {
    const struct {
        int type;
        int flipped;
    } cases[] = {{64, 63}, {61, 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        matrix().Clear();
        auto& arrow = static_cast<TestArrow&>(Put(c.type, {0, 3}));
        Ready();
        const auto type = [&] { return static_cast<int>(arrow.CurrentType()); };
        EXPECT_EQ(type(), c.type);
        Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
        EXPECT_EQ(type(), c.flipped);
        EXPECT_FLOAT_EQ(arrow.bubbleSprite->GetTransform().EulerZ(),
                        BB::ArrowBubbleBase::AngleOf(static_cast<BubbleType>(c.flipped)));
        Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
        EXPECT_EQ(type(), c.type);
        Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
        EXPECT_EQ(type(), c.flipped);
        EXPECT_EQ(arrow.Info.bubbleType, static_cast<BubbleType>(c.type));
        // Compared as a difference, since other objects may listen to the same event. A destroyed
        // arrow must take its listener with it, or the next broadcast would call into a dead
        // object.
        const size_t listening = Common::EventCenter::ListenerCount(Common::EventType::ChargeEnergy);
        engine::Destroy(arrow.GetGameObject());
        eng.Step(2);
        EXPECT_EQ(Common::EventCenter::ListenerCount(Common::EventType::ChargeEnergy), listening - 1);
        Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);  // nobody left to call
    }
}

class WindmillTest : public SpecialTest {
protected:
    // Plain bubbles hanging from the ceiling down a column.
    void Column(int rows, int col = 0) {
        for (int r = 0; r < rows; ++r) Put(55, {r, col});
    }
};

// RingCells lists the six neighbours clockwise from the upper right, and a turn moves the content
// of cell k to cell k + 1, with the last going to the first. For a windmill in (4,4) the bubble of
// (3,4) goes to (4,5). Both row lengths are tried because the columns of the upper and lower
// neighbours depend on the row.
TEST_F(WindmillTest, OneTurnMovesEveryNeighbourOneStepClockwise) {
    for (int row : {4, 5}) {  // an 11-cell row and a 10-cell row
        SCOPED_TRACE(row);
        matrix().Clear();
        // The column ends in (row-2, 4), which touches both upper ring cells. The ring therefore
        // keeps its hold on the ceiling whichever of the two is filled.
        Column(row - 1, 4);  // holds the ring up, before and after the turn
        const MapPos at{row, 4};
        auto& mill = static_cast<TestWindmill&>(Put(80, at));
        std::vector<engine::Ref<BubbleT>> ring;
        std::vector<MapPos> cells = mill.RingCells();
        ASSERT_EQ(cells.size(), 6u);
        for (size_t k = 0; k < cells.size(); ++k) ring.emplace_back(&Put(k == 2 ? 0 : 55, cells[k]));
        // The lower right cell is emptied again to show that a gap travels like a bubble: after
        // the turn the lower left cell must be empty.
        matrix().bubbleMatrix[cells[2].x][cells[2].y].Reset();  // one empty cell
        ring[2] = nullptr;
        Ready();
        // Upper right (0) is the first cell: (row-1, 4) in an 11-cell row, (row-1, 5) in a 10-cell one.
        EXPECT_EQ(cells[0], (MapPos{row - 1, row % 2 == 0 ? 4 : 5}));
        mill.OnNewTurn();
        for (size_t k = 0; k < 6; ++k) {
            const size_t to = (k + 1) % 6;
            SCOPED_TRACE(k);
            if (!ring[k]) {
                EXPECT_EQ(At(cells[to].x, cells[to].y), nullptr);
                continue;
            }
            // Checked before any time passes. The grid and mapPos change at once, while the
            // picture moves to its new slot over the following frames and is compared only after
            // 400 ms.
            EXPECT_EQ(At(cells[to].x, cells[to].y), ring[k].Get());
            EXPECT_EQ(ring[k]->Info.mapPos, cells[to]);
        }
        eng.StepMs(400);
        const BubbleT* moved = ring[0].Get();
        const Battle::BubbleSlot* slot = matrix().GetBubbleSlot(cells[1].x, cells[1].y);
        EXPECT_NEAR(moved->GetTransform().LocalPosition().x, slot->position.x, 1e-4);
        EXPECT_NEAR(moved->GetTransform().LocalPosition().y, slot->position.y, 1e-4);
    }
}

// If the windmill turned, its right neighbour would leave (row, 5) for the lower right cell, so
// finding it in place proves that nothing moved.
TEST_F(WindmillTest, AWindmillInTheTopTwoRowsNeverTurns) {
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        matrix().Clear();
        Column(3);
        auto& mill = static_cast<TestWindmill&>(Put(80, {row, 4}));
        auto& right = Put(55, {row, 5});
        Ready();
        mill.OnNewTurn();
        EXPECT_EQ(At(row, 5), &right);
    }
}

// In (3,9) the right neighbour would be column 10, which a 10-cell row does not have. The ring
// closes over the gap: the upper right bubble from (2,10) goes straight to the lower right in
// (4,10), and the last of the five cells feeds the first.
TEST_F(WindmillTest, AWindmillAtTheEndOfItsRowTurnsTheCellsItHas) {
    Column(5);
    auto& mill = static_cast<TestWindmill&>(Put(80, {3, 9}));  // the last cell of a 10-cell row
    const std::vector<MapPos> cells = mill.RingCells();
    ASSERT_EQ(cells.size(), 5u);  // no cell right of it
    for (MapPos c : cells) EXPECT_LT(c.y, BubbleMatrix::GetColumns(c.x));
    std::vector<engine::Ref<BubbleT>> ring;
    for (MapPos c : cells) ring.emplace_back(&Put(55, c));
    Ready();
    mill.OnNewTurn();
    for (size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(At(cells[(k + 1) % cells.size()].x, cells[(k + 1) % cells.size()].y), ring[k].Get());
}

// The rows run from 0 to 5, so the lower right of (5,4) is (6,5), in a row that does not exist
// yet. The turn must add that row before it can place the bubble, and the board then moves up by
// one bubble height to keep the bottom in view.
TEST_F(WindmillTest, TurningIntoANewBottomRowAddsTheRowAndScrolls) {
    Battle::Board::visibleRows = 3;
    Column(6);
    auto& mill = static_cast<TestWindmill&>(Put(80, {5, 4}));  // the last row
    auto& right = Put(55, {5, 5});
    Ready();
    const int rows = matrix().BubbleMatrixRow();
    const float y0 = board->GetTransform().Position().y;
    mill.OnNewTurn();
    EXPECT_EQ(matrix().BubbleMatrixRow(), rows + 1);  // right went to lower right
    EXPECT_EQ(right.Info.mapPos, (MapPos{6, 5}));
    eng.StepMs(1500);
    EXPECT_NEAR(board->GetTransform().Position().y, y0 + Battle::Board::bubbleHeight, 1e-3);
    // visibleRows is static and would carry the value 3 into the tests that run after this one.
    Battle::Board::visibleRows = Battle::Board::kStartVisibleRows;
}

// The turn moves the bubble in (4,5) to (4,4), and the one in (5,5) loses its only hold. After a
// charge, the windmill itself has to start the pass that drops it. The windmill stays up, because
// the bubble in (2,4) moves to (2,5) and still holds it from there.
TEST_F(WindmillTest, AChargeThatLeavesABubbleHangingDropsItInAChainedPass) {
    for (bool isTurnEnd : {false, true}) {
        SCOPED_TRACE(isTurnEnd);
        matrix().Clear();
        // The charge case leaves a result behind, and the turn-end case expects none, so the old
        // one must go first.
        board->matchResult = nullptr;
        for (int r = 0; r < 3; ++r) Put(55, {r, 4});  // holds the windmill up, before and after
        auto& mill = static_cast<TestWindmill&>(Put(80, {3, 4}));
        auto& a = Put(55, {4, 5});        // the lower right: moves to the lower left
        auto& x = Put(55, {5, 5});        // hangs on a only
        Ready();
        engine::Ref<BubbleT> ref(&x);
        if (isTurnEnd) mill.OnTurnEndTrigger();
        else mill.OnNewTurn();
        EXPECT_EQ(a.Info.mapPos, (MapPos{4, 4}));
        eng.StepMs(3000);
        if (isTurnEnd) {
            // The board runs its own pass after the turn end; the windmill leaves it alone.
            EXPECT_EQ(board->matchResult, nullptr);
            EXPECT_EQ(At(5, 5), &x);
        } else {
            ASSERT_NE(board->matchResult, nullptr);
            EXPECT_TRUE(Contains(board->matchResult->droppedBubbles, ref));
            EXPECT_FALSE((ref.Get() != nullptr));
        }
    }
}

// The green shot lands on a blue bubble and makes no group, so the windmill is all that changes
// the board. The right neighbour must end in (4,5); a second turn would have carried it on to
// (4,4).
TEST_F(WindmillTest, AShotInAWindmillLevelTurnsTheRingOnceAtItsEnd) {
    Column(3, 4);
    Put(80, {3, 4});
    auto& a = Put(55, {3, 5});  // right
    Put(1, {0, 8});
    Ready();
    board->isHaveWheel = true;
    const int ends = Ends();
    Shoot(2, {1, 8});
    ASSERT_TRUE(Settle(ends));
    EXPECT_EQ(turnEndEvents, 1);
    EXPECT_EQ(a.Info.mapPos, (MapPos{4, 5}));  // lower right
    EXPECT_EQ(At(4, 5), &a);
    EXPECT_NE(At(2, 5), nullptr);  // the upper left went to the upper right
    EXPECT_EQ(At(2, 4), nullptr);
}

// A windmill can outlive its place in the grid while its object still plays. In that time it still
// hears the events but must not turn. Once destroyed it must not be listening at all, so both
// moments are checked with the same neighbour.
TEST_F(WindmillTest, AWindmillOffTheGridOrGoneTurnsNothing) {
    Column(3, 4);
    auto& mill = static_cast<TestWindmill&>(Put(80, {3, 4}));
    auto& a = Put(55, {3, 5});
    Ready();
    matrix().RemoveBubble(&mill);  // popped this turn, its object still playing
    Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
    EXPECT_EQ(At(3, 5), &a);
    const size_t listening = Common::EventCenter::ListenerCount(Common::EventType::TurnEnd);
    engine::Destroy(mill.GetGameObject());
    eng.Step(2);
    EXPECT_EQ(Common::EventCenter::ListenerCount(Common::EventType::TurnEnd), listening - 1);
    Common::EventCenter::Broadcast(Common::EventType::TurnEnd);
    Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
    EXPECT_EQ(At(3, 5), &a);
}

}  // namespace
}  // namespace special_test
