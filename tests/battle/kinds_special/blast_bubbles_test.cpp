// The boom, the rocket and the brush on small boards.

#include "battle/player_bubbles.h"
#include "tests/battle/kinds_special/special_fixture.h"

namespace special_test {
namespace {

using BlastTest = SpecialTest;

// Casts without a check, so it is valid only for bubbles put with kCounting. Their matchedCalls
// tells how often a blast reached them, which a state alone could not show.
CountingBubble& Counter(BubbleT* b) { return *static_cast<CountingBubble*>(b); }

// The shot in (1,0) touches (0,0) and the boom in (0,1), and that boom's ring reaches the second
// boom in (0,2), whose ring reaches (0,3). The booms lie in each other's rings, so without a guard
// they would set each other off again. TriggerTimes of 1 on both shows that each fires once, and
// (0,4), two cells from the nearest boom, stays untouched.
TEST_F(BlastTest, AShotBesideABoomSetsOffBothBoomsAndEachRingPopsOnce) {
    auto& first = Counter(&Put(kCounting, {0, 0}));
    auto& a = Put(51, {0, 1});
    auto& b = Put(51, {0, 2});
    auto& second = Counter(&Put(kCounting, {0, 3}));
    auto& outside = Counter(&Put(kCounting, {0, 4}));
    Ready();
    BubbleT& shot = Shoot(2, {1, 0});  // touches (0,0) and the first boom only
    EXPECT_EQ(a.GetState(), BubbleState::Matched);
    EXPECT_EQ(b.GetState(), BubbleState::Matched);
    EXPECT_EQ(a.Info.TriggerTimes, 1);
    EXPECT_EQ(b.Info.TriggerTimes, 1);
    EXPECT_EQ(shot.GetState(), BubbleState::Matched);
    EXPECT_EQ(first.matchedCalls, 1);  // first ring only
    EXPECT_EQ(second.matchedCalls, 1);  // second ring only
    EXPECT_EQ(outside.matchedCalls, 0);
}

// The first pop uses up the ice and still fires the ring. The ring sets off the boom in (0,2),
// whose own ring pops the first boom again inside the same call, which is why it is already
// Matched when OnMatched returns. The left neighbour is counted once, so that inner pop fires no
// second ring.
TEST_F(BlastTest, AnIcedBoomFiresItsRingOnceEvenWhenPoppedAgain) {
    auto& left = Counter(&Put(kCounting, {0, 0}));
    auto& boom = Put(51, {0, 1});
    Put(51, {0, 2});  // pops the iced boom back while its own ring runs
    Ice(boom);
    Ready();
    boom.OnMatched(nullptr);
    EXPECT_EQ(boom.GetState(), BubbleState::Matched);  // the ice took the first pop only
    EXPECT_EQ(left.matchedCalls, 1);
    // A pop from outside, after the whole chain has returned, must not fire the ring again either.
    boom.OnMatched(nullptr);
    EXPECT_EQ(left.matchedCalls, 1);
    EXPECT_EQ(boom.Info.TriggerTimes, 1);
}

// A landing shot, a blast and an item enter the rocket through different calls but must give the
// same result: both ends of row 0 are hit once and one task step is reported. The counters sit in
// columns 0 and 9, far from the rocket in column 3, so only a clear of the whole row can reach
// them.
TEST_F(BlastTest, ARocketClearsItsRowAndReportsOneStep) {
    enum class How { ShotLands, Blast, Item };
    for (How how : {How::ShotLands, How::Blast, How::Item}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Grid and task counts outlive a pass of the loop, so both are emptied. Otherwise the
        // second way would start with a TrigRocket count of 1.
        matrix().Clear();
        tasks.clear();
        auto& left = Counter(&Put(kCounting, {0, 0}));
        auto& rocket = Put(52, {0, 3});
        auto& right = Counter(&Put(kCounting, {0, 9}));
        auto& below = Counter(&Put(kCounting, {1, 0}));  // the row below stays
        Ready();
        switch (how) {
            // The shot in (1,3) touches the rocket in (0,3) but not the counter in (1,0), so a hit
            // on that counter could only come from the rocket clearing the wrong row.
            case How::ShotLands: Shoot(2, {1, 3}); break;
            case How::Blast: rocket.OnMatched(nullptr); break;
            case How::Item: rocket.OnDestroyed(nullptr); break;
        }
        EXPECT_EQ(left.matchedCalls, 1);
        EXPECT_EQ(right.matchedCalls, 1);
        EXPECT_EQ(below.matchedCalls, 0);
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigRocket], 1);
        // Reached again in the same turn, it does nothing more.
        rocket.OnMatched(nullptr);
        EXPECT_EQ(left.matchedCalls, 1);
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigRocket], 1);
        eng.StepMs(2500);
    }
}

// Unlike an iced boom, which fires once in all, an iced rocket fires at both pops: the one that
// takes the ice and the one that takes the rocket. So the far bubble is hit twice and two task
// steps are reported.
TEST_F(BlastTest, AnIcedRocketStaysAndClearsItsRowAgainAtItsNextPop) {
    auto& far = Counter(&Put(kCounting, {0, 8}));
    auto& rocket = Put(52, {0, 3});
    Ice(rocket);
    Ready();
    rocket.OnMatched(nullptr);
    // The state after the pop that only took the ice. The rocket is not Matched yet, which leaves
    // it open to a second pop.
    EXPECT_EQ(rocket.GetState(), BubbleState::TriggerAttachemnt);
    EXPECT_EQ(far.matchedCalls, 1);
    rocket.OnMatched(nullptr);
    EXPECT_EQ(rocket.GetState(), BubbleState::Matched);
    EXPECT_EQ(far.matchedCalls, 2);
    EXPECT_EQ(tasks[Manager::DailyTaskType::TrigRocket], 2);
}

// The blue shot in (0,2) completes a group with (0,0) and (0,1), the only bubbles the rocket in
// (1,0) hangs on. The rocket falls in both cases, but only with CanDropTrigger set does it clear
// row 1 and report a step.
TEST_F(BlastTest, AFallingRocketClearsItsRowOnlyWhenItIsADropTrigger) {
    for (bool dropTrigger : {false, true}) {
        SCOPED_TRACE(dropTrigger);
        matrix().Clear();
        tasks.clear();
        Put(1, {0, 0});
        Put(1, {0, 1});
        Put(kCounting, {0, 6});
        auto& inRow = Counter(&Put(kCounting, {1, 6}));  // hangs on (0,6), in the rocket's row
        auto& rocket = Put(52, {1, 0});  // hangs on the blues only
        rocket.Info.CanDropTrigger = dropTrigger;
        Ready();
        // Taken before the shot because the rocket's object is destroyed later. The Ref then gives
        // null, where a plain reference would dangle.
        engine::Ref<BubbleT> ref(&rocket);
        Shoot(1, {0, 2});
        ASSERT_TRUE(Contains(board->matchResult->droppedBubbles, ref));
        EXPECT_EQ(inRow.matchedCalls, dropTrigger ? 1 : 0);
        EXPECT_EQ(tasks[Manager::DailyTaskType::TrigRocket], dropTrigger ? 1 : 0);
        eng.StepMs(2500);
        EXPECT_FALSE((ref.Get() != nullptr));
    }
}

class BrushTest : public SpecialTest {
protected:
    // The launcher's places 0..3 with these colours (None: an empty place).
    void Launcher(std::vector<BubbleColor> colors) {
        // Builds the launcher as a parent object with one child for each colour. A None colour
        // still gets its place object but no bubble in it, so an empty place differs from a
        // missing launcher.
        auto& go = engine::GameObject::Create("Launcher");
        auto& launcher = go.AddComponent<Battle::PlayerBubbles>();
        Battle::ShotCounter::SetCurrent(hand);
        for (size_t i = 0; i < colors.size(); ++i) {
            auto& slot = engine::GameObject::Create("Place" + std::to_string(i), &go);
            launcher.places[i] = &slot;
            if (colors[i] == BubbleColor::None) continue;
            BubbleT& b = MakeKind(static_cast<int>(colors[i]), &slot);
            (void)b;
        }
    }
};

// The brush takes its colour from place 1, the shot after the current one. In the first case place
// 0 is red and place 1 blue, so the neighbours turn blue. With place 1 empty it does not fall back
// to the red in place 0 or the green in place 2, and nothing is painted.
TEST_F(BrushTest, ThePopRepaintsColouredNormalBubblesWithinTwoStepsInTheNextShotColour) {
    const struct {
        const char* name;
        std::vector<BubbleColor> queue;
        BubbleColor painted;  // None: nothing changes
    } cases[] = {
        {"blue blue green", {BubbleColor::Red, BubbleColor::Blue, BubbleColor::Blue, BubbleColor::Green},
         BubbleColor::Blue},
        {"second place empty", {BubbleColor::Red, BubbleColor::None, BubbleColor::Green, BubbleColor::Green},
         BubbleColor::None},
        {"no launcher", {}, BubbleColor::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().Clear();
        if (!c.queue.empty()) Launcher(c.queue);
        auto& brush = Put(58, {2, 5});
        auto& near = Put(4, {2, 4});          // distance 1
        auto& two = Put(3, {0, 5});           // distance 2
        auto& far = Put(4, {2, 1});           // distance 4
        auto& coin = Put(20, {2, 6});         // colourless Normal kind
        auto& dbl = Put(2, {3, 5});           // a second colour
        // Set by hand on a plain green bubble, so that the test can see whether painting also
        // removes a second colour.
        dbl.Info.anotherColor = BubbleColor::Red;
        auto& boom = Put(51, {1, 5});         // Special
        Ready();
        engine::Ref<BubbleT> brushRef(&brush);
        brush.OnMatched(nullptr);
        // The colours are read only after both calls, the pop and its animation, as the repaint
        // belongs to the two together.
        brush.PlayAnim();
        const BubbleColor nearWas = BubbleColor::Red, twoWas = BubbleColor::Yellow;
        if (c.painted != BubbleColor::None) {
            EXPECT_EQ(near.Info.bubbleColor, c.painted);
            // The plain colour kinds share their numbers with the colours, so a painted bubble
            // must change its type along with its colour. Blue is 1 in both.
            EXPECT_EQ(near.Info.bubbleType, static_cast<BubbleType>(c.painted));
            EXPECT_EQ(two.Info.bubbleColor, c.painted);
            EXPECT_EQ(dbl.Info.bubbleColor, c.painted);
            // Painting leaves one colour only: the green and red bubble becomes plain blue, not
            // blue and red.
            EXPECT_EQ(dbl.Info.anotherColor, BubbleColor::None);
        } else {
            EXPECT_EQ(near.Info.bubbleColor, nearWas);
            EXPECT_EQ(two.Info.bubbleColor, twoWas);
            EXPECT_EQ(dbl.Info.anotherColor, BubbleColor::Red);
        }
        // These checks hold in all cases: distance 4 is out of reach, and the coin and the boom
        // keep their type although both lie next to the brush.
        EXPECT_EQ(far.Info.bubbleColor, BubbleColor::Red);
        EXPECT_EQ(coin.Info.bubbleType, BubbleType::Coin);
        EXPECT_EQ(coin.Info.bubbleColor, BubbleColor::None);
        EXPECT_EQ(boom.Info.bubbleType, BubbleType::Boom);
        eng.StepMs(300);
        EXPECT_TRUE((brushRef.Get() != nullptr));  // waits 0.4 s after its effect
        eng.StepMs(300);
        EXPECT_FALSE((brushRef.Get() != nullptr));
        // A launcher left over from this case would still offer its colours in the next one, and
        // "no launcher" needs a scene without any. The two steps after it let the destruction take
        // effect.
        for (auto* launcher : engine::FindObjectsOfType<Battle::PlayerBubbles>()) engine::Destroy(launcher->GetGameObject());
        eng.Step(2);
    }
}

}  // namespace
}  // namespace special_test
