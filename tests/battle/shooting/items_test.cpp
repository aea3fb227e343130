// Items: arming, the spent and unspent release of each, the count of a use; the bomb shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/bubbles/laser_item_bubble.h"
#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

using Battle::ItemType;

// Drives the shooter from arming an item to its release and checks what was spent: the use, the
// reported task, the shot entering the board and the state of the queue. Pointer input goes
// through the fixture's Drag, engine time is stepped by hand, and the results are read from lists
// the fixture records. The table pairs a release that fires with one that does not for each item.
// The later tests cover cancelling, repeated put-aways, the armed rocket and the bomb, which is a
// queued shot and not an item.
const std::vector<std::string> kFullGrid{"BGRYBGRYBGR", "GRYBGRYBGR", "RYBGRYBGRYB", "YBGRYBGRYB",
                                         "BGRYBGRYBGR", "GRYBGRYBGR", "RYBGRYBGRYB", "YBGRYBGRYB"};

struct ItemCase {
    const char* name;
    ItemType item;
    BubbleType kind;
    // Without a grid the shot meets the ceiling, which is no target for lightning or the universal
    // colour.
    bool grid;
    // Decides the laser rows: 12 reaches the grid, 3 falls short of it.
    float laserRange;
    engine::Vec3 pointer;
    bool spent;
    // In an unspent row this is the task that must not be reported.
    int task;  // reported task type, -1 none
};

// ShootingTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ItemRelease : public ShootingTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemRelease, SpendsOnlyWhatFires) {
    const ItemCase& c = GetParam();
    BuildWalls();
    if (c.grid) BuildGrid(kFullGrid);
    shooter->laserRange = c.laserRange;
    shooter->rocketDistance = 0.5f;
    StartBattle(10);
    shooter->UseItem(c.item, c.kind);
    EXPECT_TRUE(shooter->isUseItemBubble);
    // The ordinary queue is hidden while an item is armed and must be back after the release,
    // fired or not.
    EXPECT_FALSE(container->IsActiveSelf());
    eng.StepMs(300);
    // Forgets reports made while starting and arming, so the list holds just what the release
    // causes.
    tasks.clear();
    // Press and release at the same point: a held aim without movement.
    Drag(c.pointer, c.pointer);
    eng.StepMs(600);

    EXPECT_EQ(shooter->CurrentItemType(), ItemType::None);
    EXPECT_TRUE(container->IsActiveSelf());
    EXPECT_FALSE(shooter->isAiming);
    EXPECT_EQ(launcher->CurrentBubbles(), 10);  // items take no shot
    // Each running animation holds a count; one left above 0 would mean an animation never gave
    // its count back.
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    if (c.spent) {
        EXPECT_EQ(usedItems, (std::vector<int>{static_cast<int>(c.item)}));
        EXPECT_EQ(shotBoard->entered.size(), 1u);
        EXPECT_TRUE(shooter->isUseItemBubble);  // the turn end leaves the queue alone
    } else {
        EXPECT_TRUE(usedItems.empty());
        EXPECT_TRUE(shotBoard->entered.empty());
        EXPECT_FALSE(shooter->isUseItemBubble);
    }
    std::vector<std::pair<int, int>> expected;
    // One report with amount 1 for a spent item. The universal colour has -1 and reports nothing
    // even when it fires.
    if (c.spent && c.task >= 0) expected.emplace_back(c.task, 1);
    EXPECT_EQ(tasks, expected);
    // The front bubble stayed loaded.
    EXPECT_NE(Battle::PlayerBubbles::LoadedBubble(launcher->Place(0)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemRelease,
    ::testing::Values(
        ItemCase{"rocket_spent", ItemType::Rocket, BubbleType::RocketProp, true, 8.f, {0.f, -0.2f, 0.f}, true, 10},
        ItemCase{"rocket_below_field", ItemType::Rocket, BubbleType::RocketProp, true, 8.f, {0.3f, -3.f, 0.f}, false, 10},
        ItemCase{"lightning_spent", ItemType::Lightning, BubbleType::LightningProp, true, 8.f, {0.f, 0.f, 0.f}, true, 13},
        ItemCase{"lightning_on_ceiling", ItemType::Lightning, BubbleType::LightningProp, false, 8.f, {0.f, 0.f, 0.f},
                 false, 13},
        ItemCase{"laser_spent", ItemType::Laser, BubbleType::LaserProp, true, 12.f, {0.f, 0.f, 0.f}, true, 11},
        ItemCase{"laser_out_of_reach", ItemType::Laser, BubbleType::LaserProp, true, 3.f, {0.f, 0.f, 0.f}, false, 11},
        ItemCase{"universal_spent", ItemType::UniversalColor, BubbleType::UniversalColorProp, true, 8.f,
                 {0.f, 0.f, 0.f}, true, -1},
        ItemCase{"universal_on_ceiling", ItemType::UniversalColor, BubbleType::UniversalColorProp, false, 8.f,
                 {0.f, 0.f, 0.f}, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, CancelledItemCountsNothingAndCanBeArmedAgain) {
    StartBattle(10);
    shooter->UseItem(ItemType::Rocket, BubbleType::RocketProp);
    eng.Step(2);
    // False puts the item away unused, so nothing is added to the list of used items.
    shooter->CancelUseItem(false);
    eng.Step(2);  // the armed bubble's own destroy step runs now
    EXPECT_TRUE(usedItems.empty());
    EXPECT_TRUE(container->IsActiveSelf());
    EXPECT_FALSE(shooter->isUseItemBubble);
    shooter->UseItem(ItemType::Laser, BubbleType::LaserProp);
    EXPECT_EQ(shooter->CurrentItemType(), ItemType::Laser);
    // Arming again must produce a fresh bubble; the destroy step of the cancelled one has already
    // run.
    EXPECT_NE(launcher->itemBubble.Get(), nullptr);
}

TEST_F(ShootingTest, UsedItemIsSpentOnceWhenPutAwayTwice) {
    StartBattle(10);
    shooter->UseItem(ItemType::Lightning, BubbleType::LightningProp);
    eng.Step(1);
    shooter->CancelUseItem(true);
    // The first call ends item mode, so the repeat finds nothing to spend and the list keeps a
    // single 2.
    shooter->CancelUseItem(true);
    eng.Step(2);  // and the destroyed item bubble calls it a third time
    EXPECT_EQ(usedItems, (std::vector<int>{2}));
}

TEST_F(ShootingTest, ArmedRocketShotCountsOnceThroughBothBubbles) {
    BuildWalls();
    BuildGrid(kFullGrid);
    StartBattle(10);
    shooter->UseItem(ItemType::Rocket, BubbleType::RocketProp);
    Drag({0.f, -0.2f, 0.f}, {0.f, -0.2f, 0.f});
    // Bounded at 200 steps, so a shot that never lands fails the test instead of hanging it.
    ASSERT_TRUE(eng.StepUntil([&] { return !shotBoard->entered.empty(); }, 200));
    eng.Step(3);  // the landed item pops and its destroy step runs
    EXPECT_EQ(usedItems, (std::vector<int>{1}));
    // It destroyed its cell and the cell's neighbours on the board, nothing further.
    EXPECT_EQ(At(6, 4)->GetState(), Battle::Bubble::BubbleState::Destroy);
    EXPECT_EQ(At(7, 4)->GetState(), Battle::Bubble::BubbleState::Destroy);
    // (5, 4) touches the destroyed (6, 4), so its idle state shows that the blast does not spread
    // on from the cells it hits.
    EXPECT_EQ(At(5, 4)->GetState(), Battle::Bubble::BubbleState::Idle);
}

TEST_F(ShootingTest, BombShotFromTheQueue) {
    BuildWalls();
    BuildGrid(kFullGrid);
    StartBattle(10, 2);
    launcher->GeneratorBombProp();
    eng.StepMs(400);
    ASSERT_TRUE(launcher->IsBombWaiting());
    // The bomb brings its own shot, 10 + 1; firing it returns the count to 10.
    EXPECT_EQ(launcher->CurrentBubbles(), 11);
    // Keeps the landed bomb from popping on entry, so that its type can still be read from the
    // entered list.
    shotBoard->popOnEnter = false;
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_TRUE(launcher->isUseBombProp);
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
    EXPECT_EQ(tasks.back(), (std::pair<int, int>{12, 1}));
    ASSERT_TRUE(eng.StepUntil([&] { return !shotBoard->entered.empty(); }, 200));
    EXPECT_EQ(shotBoard->entered[0]->Info.bubbleType, BubbleType::Bomb);
    // The turn end is sent by hand. After it the extra third place is given up and the queue is
    // back to two.
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
    eng.StepMs(400);
    EXPECT_EQ(launcher->curShooterBubbleCount, 2);
    EXPECT_EQ(launcher->QueuedCount(), 2);
}

}  // namespace
}  // namespace shooting_test
