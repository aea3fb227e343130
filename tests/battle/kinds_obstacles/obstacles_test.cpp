// The obstacle kinds: road block, stone, spiked bubble, slates and the air bubble.

#include <algorithm>

#include "tests/battle/kinds_obstacles/obstacle_fixture.h"

namespace obstacle_test {
namespace {

int Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// Codes are 53 road block, 55 stone, 57 air, 59 spiked, 81 slate placeholder, 82 and 84 slates. In
// this table a stone gives way to Special alone, a spiked bubble to Special and Global, and a road
// block to both types tried on it, while slates and their placeholder give way to none.
TEST_F(ObstacleTest, ABlastOfEachSkillTypeAgainstEachObstacle) {
    const struct {
        int code;
        SkillType skill;
        BubbleState expected;
    } cases[] = {
        {53, SkillType::Normal, BubbleState::Matched},  {53, SkillType::Special, BubbleState::Matched},
        {55, SkillType::Special, BubbleState::Matched}, {55, SkillType::Normal, BubbleState::Idle},
        {55, SkillType::Global, BubbleState::Idle},     {59, SkillType::Special, BubbleState::Matched},
        {59, SkillType::Global, BubbleState::Matched},  {59, SkillType::Normal, BubbleState::Idle},
        {57, SkillType::Normal, BubbleState::Matched},  {82, SkillType::Special, BubbleState::Idle},
        {84, SkillType::Global, BubbleState::Idle},     {81, SkillType::Special, BubbleState::Idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.code << " skill " << static_cast<int>(c.skill));
        matrix().Clear();
        // The blast's kind stays at the default Boom, so the skill type is the one thing about it
        // that changes between rows.
        BlastBubble& blast = PutBlast({0, 0}, c.skill);
        BubbleT& obstacle = Put(c.code, {0, 1});
        blast.OnMatched(&blast);
        EXPECT_EQ(obstacle.GetState(), c.expected);
        EXPECT_EQ(blast.GetState(), BubbleState::Matched);
        if (c.expected == BubbleState::Matched) {
            // A popped obstacle must remember the blast as its trigger, not itself or null.
            EXPECT_EQ(obstacle.Info.TriggerBubble.Get(), &blast);
        }
    }
}

TEST_F(ObstacleTest, ItemsDestroyEveryObstacleButSlates) {
    const struct {
        int code;
        BubbleState expected;
    } cases[] = {{53, BubbleState::Destroy}, {55, BubbleState::Destroy}, {59, BubbleState::Destroy},
                 {57, BubbleState::Destroy}, {82, BubbleState::Idle},    {83, BubbleState::Idle},
                 {81, BubbleState::Idle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        matrix().Clear();
        BubbleT& obstacle = Put(c.code, {0, 0});
        // Items use OnDestroyed, a separate way in from OnMatched with its own end state, Destroy.
        // A null trigger is valid here, and slates ignore the call and stay Idle.
        obstacle.OnDestroyed(nullptr);
        EXPECT_EQ(obstacle.GetState(), c.expected);
        EXPECT_EQ(obstacle.IsDestroy(), c.expected == BubbleState::Destroy);
    }
}

// The shot at (1,1) has no partner of its colour beside it in either round, so its pop can come
// only from the road block at (0,1).
TEST_F(ObstacleTest, AShotBesideARoadBlockPopsItAndIsUsedUpWhateverItsColour) {
    for (int colour : {1, 4}) {
        SCOPED_TRACE(colour);
        matrix().Clear();
        Put(55, {0, 0});
        engine::Ref<BubbleT> block(Put(53, {0, 1}));
        Put(1, {0, 8});
        Ready();
        const int before = Ends();
        BubbleT& shot = Shoot(colour, {1, 1});
        EXPECT_EQ(shot.GetState(), BubbleState::Matched);
        EXPECT_EQ(block->GetState(), BubbleState::Matched);
        // The shot names the block as its trigger: the block, once hit, is what uses the shot up.
        EXPECT_EQ(shot.Info.TriggerBubble.Get(), block.Get());
        // Both cells are empty as soon as the shot has landed, but the block object lives on until
        // the turn settles. That is why its state can still be read above.
        EXPECT_EQ(At(0, 1), nullptr);
        EXPECT_EQ(At(1, 1), nullptr);
        ASSERT_TRUE(Settle(before));
        EXPECT_FALSE((block.Get() != nullptr));
    }
}

// Same cells as in the road block test, with a stone at (0,1). Nothing pops, and the green shot
// keeps the cell it landed in.
TEST_F(ObstacleTest, AShotBesideAStoneStaysAndLeavesItAlone) {
    BubbleT& stone = Put(55, {0, 1});
    Put(1, {0, 8});
    Ready();
    BubbleT& shot = Shoot(2, {1, 1});
    EXPECT_EQ(stone.GetState(), BubbleState::Idle);
    EXPECT_EQ(At(0, 1), &stone);
    EXPECT_EQ(At(1, 1), &shot);
}

TEST_F(ObstacleTest, AShotBesideASpikedBubblePopsAndTheSpikedBubbleStays) {
    // Red: the shot also completes a red group, which still pops. Green: it pops alone.
    const struct {
        int colour;
        bool groupPops;
    } cases[] = {{4, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        matrix().Clear();
        Put(4, {0, 0});
        Put(4, {0, 1});
        // The shot's cell (1,1) touches both the red at (0,1) and the spiked bubble at (0,2). A
        // red shot makes a group of three with (0,0) and (0,1), while a green one has no group and
        // pops through the spiked bubble alone.
        BubbleT& spiked = Put(59, {0, 2});
        auto& net = Attach<Battle::Bubble::NetAttachmentBase>(spiked, AttachmentType::Net);
        Put(1, {0, 8});
        Ready();
        const int before = Ends();
        BubbleT& shot = Shoot(c.colour, {1, 1});
        EXPECT_EQ(shot.GetState(), BubbleState::Matched);
        EXPECT_EQ(At(1, 1), nullptr);
        EXPECT_EQ(At(0, 2), &spiked);
        EXPECT_FALSE(net.isTriggerAnim) << "a spiked bubble tells its attachments nothing of a hit";
        EXPECT_EQ(At(0, 0) == nullptr, c.groupPops);
        EXPECT_EQ(At(0, 1) == nullptr, c.groupPops);
        ASSERT_TRUE(Settle(before));
    }
}

// A spiked bubble answers a pop request by passing it back to the bubble that asked. Two of them
// would keep calling each other without end, so the exchange has to stop by itself, and it leaves
// both Idle.
TEST_F(ObstacleTest, SpikedBubblesPassingARequestBackToEachOtherStopAfterOneRound) {
    auto& a = static_cast<Battle::Bubble::SpikedBubbleBase&>(Put(59, {0, 0}));
    auto& b = static_cast<Battle::Bubble::SpikedBubbleBase&>(Put(59, {0, 1}));
    a.OnMatched(&b);
    EXPECT_EQ(a.GetState(), BubbleState::Idle);
    EXPECT_EQ(b.GetState(), BubbleState::Idle);
    // Asked by itself, with nobody to pass back to, it pops.
    a.OnMatched(&a);
    EXPECT_EQ(a.GetState(), BubbleState::Matched);
}

// The reds at (0,0) and (0,1) pop with the shot at (0,2), and the slate and its placeholder in row
// 1 lose their hold. Both are listed as dropped and both objects are gone after the turn.
TEST_F(ObstacleTest, AFreedSlateFallsAndItsPlaceholderVanishesWithoutAScore) {
    Put(4, {0, 0});
    Put(4, {0, 1});
    Put(1, {0, 8});
    engine::Ref<BubbleT> slate(Put(82, {1, 0}));
    engine::Ref<BubbleT> placeholder(Put(81, {1, 1}));
    Ready();
    const int before = Ends();
    Shoot(4, {0, 2});
    EXPECT_TRUE(turn_test::Contains(board->matchResult->droppedBubbles, slate));
    EXPECT_TRUE(turn_test::Contains(board->matchResult->droppedBubbles, placeholder));
    // Falling is recorded in the drop list and not in the state, so a dropped slate still reads
    // Idle here.
    EXPECT_EQ(slate->GetState(), BubbleState::Idle);
    ASSERT_TRUE(Settle(before));
    EXPECT_FALSE((slate.Get() != nullptr));
    EXPECT_FALSE((placeholder.Get() != nullptr));
    EXPECT_EQ(Count(scores->texts, "100"), 1) << "only the slate shows its drop score";
}

TEST_F(ObstacleTest, AShotFlyingThroughTwoAirBubblesPopsBoth) {
    Put(1, {0, 0});
    engine::Ref<BubbleT> first(Put(57, {2, 3}));
    engine::Ref<BubbleT> second(Put(57, {2, 6}));
    Put(57, {4, 3});  // off the path
    Ready();
    // The positions are copied before the flight, because both Refs read as null once the air
    // bubbles have popped. Both lie in row 2, so the path between them is level.
    const engine::Vec2 a = World(*first), b = World(*second);
    FlyShot({a.x - 1.5f, a.y}, {b.x + 1.5f, b.y}, 30);
    EXPECT_FALSE((first.Get() != nullptr));
    EXPECT_FALSE((second.Get() != nullptr));
    EXPECT_EQ(At(2, 3), nullptr);
    EXPECT_EQ(At(2, 6), nullptr);
    EXPECT_NE(At(4, 3), nullptr);
    EXPECT_EQ(Count(scores->texts, "50"), 2);
    EXPECT_EQ(airSteps, 2);
    EXPECT_EQ(Count(sounds, "AirBubble"), 2);
}

TEST_F(ObstacleTest, AnAirBubbleHitTwiceInOneFramePopsOnce) {
    auto& air = static_cast<Battle::Bubble::AirBubbleBase&>(Put(57, {1, 1}));
    Ready();
    air.OnHit(nullptr);
    // No frame passes between the two calls, so the bubble still exists and has to turn the second
    // one away itself. The step and the sound are counted at once, while the score text is looked
    // for after the next frame.
    air.WhenHit();
    EXPECT_TRUE(air.IsTriggered());
    EXPECT_EQ(airSteps, 1);
    EXPECT_EQ(Count(sounds, "AirBubble"), 1);
    eng.Step(1);
    EXPECT_EQ(Count(scores->texts, "50"), 1);
}

TEST_F(ObstacleTest, AShotLandingInOrBesideAnAirCellPopsIt) {
    const struct {
        MapPos air;
        const char* what;
    } cases[] = {{{1, 0}, "in its cell"}, {{1, 1}, "beside it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        matrix().Clear();
        // The counter belongs to the fixture and outlives a round, so without this reset the
        // second round would start at 1.
        airSteps = 0;
        Put(1, {0, 0});
        Put(1, {0, 1});
        Put(1, {0, 8});
        engine::Ref<BubbleT> air(Put(57, c.air));
        Ready();
        const int before = Ends();
        BubbleT& shot = Shoot(2, {1, 0});
        EXPECT_EQ(At(1, 0), &shot);
        // When the air bubble was in the landing cell (1,0), the shot now holds that cell. When it
        // was at (1,1), its cell is left empty.
        BubbleT* expected = c.air == MapPos(1, 0) ? &shot : nullptr;
        EXPECT_EQ(At(c.air.x, c.air.y), expected);
        EXPECT_EQ(airSteps, 1);
        ASSERT_TRUE(Settle(before));
        EXPECT_FALSE((air.Get() != nullptr));
    }
}

// A closed shell turns the air bubble into an obstacle: the aim ray stops at it and a shot passes
// over it without popping it. PlayEnd opens the shell and both effects are reversed.
TEST_F(ObstacleTest, AnAirBubbleUnderAClosedShellStopsTheAimUntilTheShellOpens) {
    Put(1, {0, 0});
    auto& air = static_cast<Battle::Bubble::AirBubbleBase&>(Put(57, {2, 3}));
    engine::Ref<BubbleT> airRef(air);
    auto& shell = Attach<Battle::Bubble::ShellAttachmentBase>(air, AttachmentType::ShellClose);
    Ready();
    EXPECT_TRUE(shell.IsClosed());
    EXPECT_FALSE(air.CanTrigger());
    const engine::Vec2 p = World(air);
    const unsigned aimMask = engine::LayerMask::GetMask({"Bubble", "Wall"});
    // Brings the colliders in line with the current transforms, since the raycast is asked for
    // directly and not during a frame step.
    engine::Physics2D::SyncTransforms();
    auto hit = engine::Physics2D::Raycast({p.x - 2.f, p.y}, {1.f, 0.f}, 4.f, aimMask);
    ASSERT_TRUE(hit);
    // The fixture makes air bubbles on the ignore-raycast layer, which is not in the aim mask. A
    // hit on this very object shows that the closed shell has moved it to a layer the aim can see.
    EXPECT_EQ(hit.HitObject(), &air.GetGameObject());

    FlyShot({p.x - 1.5f, p.y}, {p.x + 1.5f, p.y}, 20);
    ASSERT_TRUE((airRef.Get() != nullptr));
    EXPECT_EQ(airSteps, 0);

    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
    EXPECT_FALSE(shell.IsClosed());
    EXPECT_TRUE(air.CanTrigger());
    engine::Physics2D::SyncTransforms();
    // The first shot was left at p.x + 1.5, within the ray's reach of p.x + 2, but it was put on
    // neither masked layer. A miss therefore speaks for the air bubble alone.
    EXPECT_FALSE(engine::Physics2D::Raycast({p.x - 2.f, p.y}, {1.f, 0.f}, 4.f, aimMask));
    FlyShot({p.x + 1.5f, p.y}, {p.x - 1.5f, p.y}, 20);
    EXPECT_FALSE((airRef.Get() != nullptr));
    EXPECT_EQ(airSteps, 1);
}

TEST_F(ObstacleTest, ABubbleRestingBesideAnAirBubbleDoesNotPopIt) {
    engine::Ref<BubbleT> air(Put(57, {1, 1}));
    Ready();
    // A landed shot keeps its body; it sits in the diagonal neighbour cell.
    BubbleT& below = Put(1, {2, 1});
    auto& go = below.GetGameObject();
    // The same radius and kinematic body as the shots made by FlyShot, so what sets this bubble
    // apart is that it rests in a cell instead of flying.
    go.AddComponent<engine::CircleCollider2D>(0.29f);
    go.AddComponent<engine::Rigidbody2D>().SetKinematic(true);
    eng.Step(3);
    // Moving the board carries both bubbles along together. Their positions in the world change
    // but the gap between them does not, and that must not count as a hit.
    board->GetTransform().SetPosition({0.f, -0.02f, 0.f});  // the board scrolls a little
    eng.Step(3);
    EXPECT_TRUE((air.Get() != nullptr));
    EXPECT_EQ(airSteps, 0);
}

}  // namespace
}  // namespace obstacle_test
