// The paintball and the lightning bubble across the chained passes of a shot.

#include "engine/base/random.h"
#include "tests/battle/kinds_special/special_fixture.h"

namespace special_test {
namespace {

using PaintTest = SpecialTest;

// The shot in (1,0) pops a red group with (0,0) and (0,1), and the paintball in (0,2) takes its
// red from the neighbour in (0,1). It does not join that group but waits for the next pass, where
// it counts with the reds beyond it: two of them make three and all pop, one makes only two and
// both stay.
TEST_F(PaintTest, APaintedPaintballPopsWithItsNewGroupOnlyWhenItHasThree) {
    for (int redsBeyond : {2, 1}) {
        SCOPED_TRACE(redsBeyond);
        matrix().Clear();
        Put(4, {0, 0});
        Put(4, {0, 1});
        auto& paint = static_cast<TestPaintball&>(Put(56, {0, 2}));
        std::vector<engine::Ref<BubbleT>> beyond;
        for (int i = 0; i < redsBeyond; ++i) beyond.emplace_back(&Put(4, {0, 3 + i}));
        Put(1, {0, 9});
        Ready();
        engine::Ref<BubbleT> ref(&paint);
        const int ends = Ends();
        Shoot(4, {1, 0});  // a red group of three beside the paintball
        EXPECT_EQ(paint.cacheColor, BubbleColor::Red);
        EXPECT_EQ(paint.Info.bubbleColor, BubbleColor::Red);
        EXPECT_EQ(paint.GetState(), BubbleState::Trigger);
        // Being on this list is what brings the painted bubble into the next pass, so it must be
        // there before the shot has settled.
        EXPECT_TRUE(Contains(board->nextTurnTriggerBubbles, ref));
        EXPECT_EQ(At(0, 2), &paint);  // stays for the next pass
        ASSERT_TRUE(Settle(ends));
        if (redsBeyond == 2) {
            EXPECT_FALSE((ref.Get() != nullptr));
            for (auto& b : beyond) EXPECT_FALSE((b.Get() != nullptr));
        } else {
            ASSERT_TRUE((ref.Get() != nullptr));
            EXPECT_EQ(paint.GetState(), BubbleState::Idle);
            // The mark must be cleared even though the paintball did not pop, as from now on it is
            // an ordinary red bubble.
            EXPECT_FALSE(paint.Info.IsNextRoundTrigger);
            EXPECT_EQ(At(0, 2), &paint);
            EXPECT_TRUE(beyond[0].Get() != nullptr);
            // Later a red shot group takes it like any red bubble.
            const int again = Ends();
            // The shot in (1,2) touches the paintball and the red in (0,3), which makes the three
            // that were lacking before.
            Shoot(4, {1, 2});
            EXPECT_EQ(paint.GetState(), BubbleState::Matched);
            ASSERT_TRUE(Settle(again));
            EXPECT_FALSE((ref.Get() != nullptr));
        }
    }
}

// A peeled double gives the colour it has just lost, not the one it still shows: peeled red and
// now blue, it paints red. A colourless neighbour paints nothing and leaves the paintball Idle.
TEST_F(PaintTest, APaintballTakesTheColourOfTheFirstNeighbourThatPopsBesideIt) {
    const struct {
        const char* name;
        BubbleColor main, other, peeled;
        BubbleColor expected;
    } cases[] = {
        {"plain blue", BubbleColor::Blue, BubbleColor::None, BubbleColor::None, BubbleColor::Blue},
        {"double colour peeled red, now blue", BubbleColor::Blue, BubbleColor::None, BubbleColor::Red,
         BubbleColor::Red},
        {"colourless", BubbleColor::None, BubbleColor::None, BubbleColor::None, BubbleColor::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().Clear();
        auto& paint = static_cast<TestPaintball&>(Put(56, {0, 2}));
        // PutDouble serves for the plain and colourless neighbours too, with None for the colours
        // they lack, since only such a bubble has MatchedColor.
        auto& n = PutDouble({0, 3}, c.main, c.other);
        n.MatchedColor = c.peeled;
        Ready();
        paint.OnAroundMatched(&n);
        EXPECT_EQ(paint.cacheColor, c.expected);
        EXPECT_EQ(paint.GetState(), c.expected == BubbleColor::None ? BubbleState::Idle : BubbleState::Trigger);
        // Later neighbours change nothing.
        auto& green = Put(2, {0, 1});
        paint.OnAroundMatched(&green);
        // After a colourless neighbour the paintball is still unpainted, so the rule that later
        // neighbours change nothing applies only to the painted cases.
        if (c.expected != BubbleColor::None) {
            EXPECT_EQ(paint.cacheColor, c.expected);
        }
    }
}

// A paintball that pops passes its own new colour on. The second one then waits in Trigger for a
// later pass, so a row of paintballs is painted one after another, not all in one pass.
TEST_F(PaintTest, APoppingPaintballPaintsTheUnpaintedOneBesideIt) {
    auto& first = static_cast<TestPaintball&>(Put(56, {0, 2}));
    auto& second = static_cast<TestPaintball&>(Put(56, {0, 3}));
    Put(4, {0, 0});
    Put(4, {0, 1});
    Ready();
    auto& red = Put(4, {1, 0});
    first.OnAroundMatched(&red);
    first.ForceSetState(BubbleState::Idle);  // its trigger animation has played
    // The paintball is its own trigger here, which is how this test stands for a pop in a chained
    // pass and not for a blast.
    first.OnMatched(&first);                 // the chained pass: a group of three
    EXPECT_EQ(first.GetState(), BubbleState::Matched);
    EXPECT_EQ(second.cacheColor, BubbleColor::Red);
    EXPECT_EQ(second.GetState(), BubbleState::Trigger);
}

// With no colour taken yet there is nothing to show, so the state is Destroy and not Matched. The
// object is gone one step after PlayAnim, without the delay of an ordinary pop.
TEST_F(PaintTest, ASpecialBlastDestroysAnUnpaintedPaintballWithoutEffect) {
    auto& paint = static_cast<TestPaintball&>(Put(56, {0, 2}));
    auto& boom = Put(51, {0, 3});
    Ready();
    engine::Ref<BubbleT> ref(&paint);
    boom.OnMatched(nullptr);
    EXPECT_EQ(paint.GetState(), BubbleState::Destroy);
    EXPECT_TRUE(paint.IsDestroy());
    paint.PlayAnim();
    eng.Step(1);
    EXPECT_FALSE((ref.Get() != nullptr));
}

class LightningTest : public SpecialTest {};

// The lightning needs two passes: the first only cracks it and the second strikes. It can be set
// off by a colourless shot landing beside it or by losing the reds it hangs on. In both ways the
// three greens are the only coloured bubbles left to strike, so the target is certain.
TEST_F(LightningTest, ItCracksFirstAndStrikesAColourGroupInTheNextPass) {
    enum class How { ShotBeside, CutLoose };
    for (How how : {How::ShotBeside, How::CutLoose}) {
        SCOPED_TRACE(static_cast<int>(how));
        matrix().Clear();
        tasks.clear();
        TestLightning* bolt = nullptr;
        if (how == How::ShotBeside) {
            bolt = &static_cast<TestLightning&>(Put(54, {0, 0}));
            Put(55, {0, 1});
        } else {
            Put(4, {0, 0});
            Put(4, {0, 1});
            bolt = &static_cast<TestLightning&>(Put(54, {1, 0}));  // hangs on the reds only
        }
        std::vector<engine::Ref<BubbleT>> greens{&Put(2, {0, 5}), &Put(2, {0, 6}), &Put(2, {0, 7})};
        Put(55, {0, 9});
        Ready();
        engine::Ref<BubbleT> ref(bolt);
        // Read before the shot. In the cut-loose case the bolt has lost its hold, and an unchanged
        // height shows that it does not fall while it cracks.
        const engine::Vec3 at = bolt->GetTransform().Position();
        const int ends = Ends();
        if (how == How::ShotBeside) Shoot(55, {1, 0});  // a colourless shot: no group
        else Shoot(4, {0, 2});
        EXPECT_EQ(bolt->GetState(), BubbleState::Trigger);
        EXPECT_TRUE(Contains(board->nextTurnTriggerBubbles, ref));
        // The crack alone must not count for the task. The step is reported with the strike, so
        // the count goes from 0 here to 1 after the board has settled.
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigLightning], 0);
        for (auto& g : greens) EXPECT_EQ(g->GetState(), BubbleState::Idle);
        // The crack plays in place; the strike comes with the chained pass.
        ASSERT_TRUE(eng.StepUntil([&] { return bolt->isPlayTriggerAnim; }, 600));
        EXPECT_NEAR(bolt->GetTransform().Position().y, at.y, 1e-4);
        ASSERT_TRUE(Settle(ends));
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigLightning], 1);
        for (auto& g : greens) EXPECT_FALSE((g.Get() != nullptr));
        EXPECT_FALSE((ref.Get() != nullptr));
    }
}

// With ten rows the lowest eight are rows 2 to 9, so the red in row 0 is out of reach. With three
// rows all of them qualify and the same red is struck.
TEST_F(LightningTest, TheStrikeChoosesOnlyAmongTheLowestEightRows) {
    const struct {
        int rows;
        bool struck;
    } cases[] = {{10, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        matrix().Clear();
        tasks.clear();
        auto& red = Put(4, {0, 4});
        for (int r = 1; r < c.rows; ++r) Put(55, {r, 4});
        auto& bolt = static_cast<TestLightning&>(Put(54, {0, 0}));
        Ready();
        engine::Ref<BubbleT> ref(&bolt);
        // Marks the crack as already played, so that the next OnMatched strikes at once and no
        // board pass is needed.
        bolt.isPlayTriggerAnim = true;
        bolt.OnMatched(&bolt);
        EXPECT_EQ(bolt.targetBubble.Get() == &red, c.struck);
        EXPECT_EQ(red.GetState(), c.struck ? BubbleState::Matched : BubbleState::Idle);
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigLightning], 1);  // also without a target
        bolt.OnMatched(&bolt);                                        // strikes once
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigLightning], 1);
        bolt.PlayAnim();
        // Without a target the bolt vanishes almost at once. With one it gets 400 ms to play its
        // strike before it must be gone.
        eng.StepMs(c.struck ? 400 : 20);
        EXPECT_FALSE((ref.Get() != nullptr));
    }
}

// No coloured bubble is on the board, so the strike falls on the boom, not on the colourless kind
// 55 beside it. The boom is popped by its own rule, and its ring then takes that neighbour in
// (0,3).
TEST_F(LightningTest, AStruckSpecialBubbleWithoutColourFiresItsOwnRule) {
    auto& boom = Put(51, {0, 4});
    auto& left = Put(55, {0, 3});
    auto& bolt = static_cast<TestLightning&>(Put(54, {0, 0}));
    Ready();
    bolt.isPlayTriggerAnim = true;
    bolt.OnMatched(&bolt);
    EXPECT_EQ(bolt.targetBubble.Get(), &boom);
    EXPECT_EQ(boom.GetState(), BubbleState::Matched);
    EXPECT_EQ(left.GetState(), BubbleState::Matched);  // the boom's ring
}

}  // namespace
}  // namespace special_test
