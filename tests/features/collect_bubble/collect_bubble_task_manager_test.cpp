/*
 * Checks the counter that adds up bubbles by colour until somebody takes them. TriggerBubbles adds
 * a batch, GetCount reads one colour, and GetCountAndReset returns one colour while clearing all
 * seven. The tests share one instance through Instance() and expect it to start at zero. Counts
 * outlive battles and scene switches, so taking them is what ends a round of counting.
 */
#include "features/collect_bubble/collect_bubble_task_manager.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/object/world.h"

#include <vector>
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using C = CollectBubbleTaskManager;

class CollectBubbleTaskManagerTest : public test_world::WorldTest {};

TEST_F(CollectBubbleTaskManagerTest, CountsTheSevenColoursAndIgnoresOtherKinds) {
    auto& m = C::Instance();
    // Two turns of one battle: colours 1..7, then kinds that are no colour (0, 8, 51, 100).
    m.TriggerBubbles(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 4, 4});
    // Only the 7 is a colour here; the other values must neither count nor fail.
    m.TriggerBubbles(std::vector<int>{0, 8, 51, 100, -1, 7});
    // Indexed by colour, so slot 0 is a filler. Colour 4 comes once in the run and twice after it,
    // giving 3; colour 7 comes once in each batch, giving 2.
    const int expected[8] = {0, 1, 1, 1, 3, 1, 1, 2};
    for (int colour = 1; colour <= 7; ++colour) EXPECT_EQ(m.GetCount(colour), expected[colour]) << colour;
    EXPECT_EQ(m.blue, 1);
    EXPECT_EQ(m.red, 3);
    EXPECT_EQ(m.violet, 2);
    EXPECT_EQ(m.GetCount(0), 0);
    EXPECT_EQ(m.GetCount(8), 0);
}

TEST_F(CollectBubbleTaskManagerTest, TakingOneColourEmptiesAllSeven) {
    auto& m = C::Instance();
    std::vector<int> turn(40, C::Red);
    turn.insert(turn.end(), 10, C::Blue);
    m.TriggerBubbles(turn);
    EXPECT_EQ(m.GetCountAndReset(C::Red), 40);  // the event caps what flies; the count is whole
    EXPECT_EQ(m.GetCount(C::Blue), 0) << "the other colours are dropped with the reset";
    // The parentheses matter: this is ten entries of Blue, while braces would make a list of two
    // numbers.
    m.TriggerBubbles(std::vector<int>(10, C::Blue));
    // No red was counted, yet the call still drops the ten blue ones.
    EXPECT_EQ(m.GetCountAndReset(C::Red), 0);
    EXPECT_EQ(m.GetCount(C::Blue), 0);
    m.TriggerBubbles(std::vector<int>{C::Green});
    EXPECT_EQ(m.GetCountAndReset(99), 0) << "a value outside 1..7 gives 0 and still resets";
    EXPECT_EQ(m.green, 0);
}

TEST_F(CollectBubbleTaskManagerTest, CountsLastAcrossBattlesUntilTaken) {
    auto& m = C::Instance();
    m.TriggerBubbles(std::vector<int>{C::Yellow, C::Yellow});  // a lost battle
    m.TriggerBubbles(std::vector<int>{C::Yellow});             // the next, passed one
    // 2 + 1: the second batch adds to the first instead of replacing it.
    EXPECT_EQ(m.GetCountAndReset(C::Yellow), 3);
}

TEST_F(CollectBubbleTaskManagerTest, TakesTheBattlesBubblesThroughAProjection) {
    struct FakeBubble {
        int bubbleType;
    };
    std::vector<FakeBubble> matched = {{C::Orange}, {C::Indigo}, {57}};
    // The projection turns the battle's own bubble type into a colour number, so the counter need
    // not know that type. The 57 is no colour and is skipped.
    C::Instance().TriggerBubbles(matched, [](const FakeBubble& b) { return b.bubbleType; });
    EXPECT_EQ(C::Instance().orange, 1);
    EXPECT_EQ(C::Instance().indigo, 1);
}

}  // namespace
}  // namespace Manager

namespace Manager {
namespace {

TEST_F(CollectBubbleTaskManagerTest, IsOnePersistentComponentNamedAfterItsType) {
    auto& m = C::Instance();
    EXPECT_EQ(m.GetGameObject().Name(), "CollectBubbleTaskManager");
    EXPECT_EQ(&C::Instance(), &m);
    m.TriggerBubbles(std::vector<int>{C::Blue});
    // The reference taken before the switch is used after it, so the object itself must survive; a
    // new one with the same name would have another address and a count of zero.
    engine::World::ReplaceActiveScene("Battle", 2);
    EXPECT_EQ(&C::Instance(), &m) << "survives a scene switch";
    EXPECT_EQ(m.blue, 1);
}

}  // namespace
}  // namespace Manager
