// The coloured and collectable kinds on the board.

#include "tests/battle/turn/turn_fixture.h"

namespace turn_test {
namespace {

class KindsTest : public TurnTest {
protected:
    // Adds rows until pos.x exists, so a first bubble at row 1 creates rows 0 and 1. The bubble's
    // mapPos and its matrix slot are set together and must agree, since neighbours are found by
    // cell.
    BubbleT& Put(int code, MapPos pos) {
        while (matrix().BubbleMatrixRow() <= pos.x) matrix().AddRow(MapPos{matrix().BubbleMatrixRow(), 0});
        BubbleT& b = MakeKind(code, &board->GetGameObject());
        b.Info.mapPos = pos;
        matrix().bubbleMatrix[pos.x][pos.y] = &b;
        return b;
    }
    // Call after the last Put: the slots and the victory condition are built from the matrix as it
    // stands.
    void Ready() {
        matrix().InitBubbleSlot(Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
        board->victoryCondition = Battle::MakeVictoryCondition(Battle::GameMode::Normal, matrix(), {});
        board->scoreCalculation = std::make_unique<Battle::ScoreCalculation>(DefaultInfo());
    }
};

TEST_F(KindsTest, AShotBesideACoinGoesWithItButBesideADropItStays) {
    // Both layouts are the same except for the middle bubble, so the fate of the shot depends on
    // that kind alone.
    const struct {
        int code;
        bool shotStays;
    } cases[] = {{20, false}, {86, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The second case reuses the world of the first, so the grid is emptied between them.
        matrix().Clear();
        Put(55, {0, 0});
        Put(c.code, {0, 1});
        Put(55, {0, 2});
        Put(1, {0, 5});
        Ready();
        // Taken before the shot, since the slot is empty afterwards while the object lives on
        // until its animation ends.
        engine::Ref<BubbleT> collectable(At(0, 1));
        BubbleT& shot = Shoot(2, {1, 1});
        EXPECT_EQ(At(0, 1), nullptr);
        // Compares addresses and does not read the shot, which may be gone already.
        EXPECT_EQ(At(1, 1) == &shot, c.shotStays);
        eng.StepMs(1500);
        EXPECT_FALSE((collectable.Get() != nullptr));
    }
}

TEST_F(KindsTest, ADroppedGemFliesToTheGoalIcon) {
    // Two reds plus the shot at (0, 2) make the group of three. Their pop takes away the support
    // of the gem below, while the bubble at (0, 8) stays on the board.
    Put(4, {0, 0});
    Put(4, {0, 1});
    Put(1, {0, 8});
    Put(11, {1, 0});  // hangs from the reds only
    Ready();
    engine::Ref<BubbleT> gem(At(1, 0));
    // A copy, because the gem moves before it is compared.
    const engine::Vec3 from = gem->GetTransform().Position();
    Shoot(4, {0, 2});
    ASSERT_TRUE(Contains(board->matchResult->droppedBubbles, gem));
    eng.StepMs(1300);
    ASSERT_TRUE((gem.Get() != nullptr));  // still flying: the drops start after the pops
    // Heading right for the goal icon (at x 1) and up, not falling.
    EXPECT_GT(gem->GetTransform().Position().x, from.x + 0.5f);
    EXPECT_GT(gem->GetTransform().Position().y, from.y);
    eng.StepMs(1500);
    EXPECT_FALSE((gem.Get() != nullptr));
}

TEST_F(KindsTest, EveryPopOfAnAddBallBubbleAddsItsShots) {
    // The cast is unchecked and relies on code 85 creating an AddBallBubbleBase.
    auto& addBall = static_cast<Battle::Bubble::AddBallBubbleBase&>(Put(85, {0, 1}));
    addBall.addBallNum = 5;
    Put(55, {0, 0});
    Put(1, {0, 5});
    Ready();
    // 2 shots plus 5 gives 7 after the first pop, and the direct second match gives 12: the bonus
    // is not limited to once per bubble.
    hand->count = 2;
    Shoot(2, {1, 1});
    EXPECT_EQ(hand->count, 7);
    addBall.OnMatched(nullptr);  // a blast reaching it again in the same turn
    EXPECT_EQ(hand->count, 12);
}

TEST_F(KindsTest, APlaceholderPassesABlastToItsGiantCoin) {
    auto& giant = Put(22, {0, 0});
    auto& placeholder = Put(21, {0, 1});
    Ready();
    // Matches the placeholder alone; the giant's new state shows that the call was passed on.
    placeholder.OnMatched(nullptr);
    EXPECT_EQ(placeholder.GetState(), BubbleState::Matched);
    EXPECT_EQ(giant.GetState(), BubbleState::Matched);
    engine::Ref<BubbleT> coin(giant);
    // Matching changes the state, and the animation removes the object: the coin is still there
    // after 400 ms and gone after 600.
    giant.PlayAnim();
    eng.StepMs(400);
    EXPECT_TRUE((coin.Get() != nullptr));
    eng.StepMs(200);
    EXPECT_FALSE((coin.Get() != nullptr));
}

// The neighbour has another colour, so the group consists of the bubble itself, and the result is
// one entry, not an empty list.
TEST_F(KindsTest, ALoneColourBubbleAimsAtItselfOnly) {
    auto& blue = static_cast<Battle::Bubble::NormalBubbleBase&>(Put(1, {0, 0}));
    Put(2, {0, 1});
    Ready();
    const auto aimed = blue.GetAllAimedBubbles(matrix());
    ASSERT_EQ(aimed.size(), 1u);
    EXPECT_EQ(aimed[0], &blue);
}

}  // namespace
}  // namespace turn_test
