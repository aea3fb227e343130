// One whole shot on the real board turn: aim, release, flight, landing, turn end, refill.
#include <gtest/gtest.h>

#include <memory>

#include "battle/board_turn.h"
#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

// Swaps the fake for the real BoardTurn, so the cell, the landing and PlayEnd all come from the
// board itself.
TEST_F(ShootingTest, ShotLandsAndTheTurnRefillsTheLauncher) {
    BuildWalls();
    BuildGrid({"GGGGGGGGGGG", "GGGGGGGGGG", "GGGGGGGGGGG", "GGGGGGGGGG"});
    board->levelConfig.levelData.assign(4, std::vector<int>(11, 2));
    // Lives on the board object beside the fake; the shooter uses it from the moment shotBoard is
    // set below.
    Battle::BoardTurn* turn = &Battle::BoardTurn::AddTo(*board);
    turn->_animation = anim;
    turn->animate = false;
    shooter->shotBoard = turn;
    int playEnds = 0;
    Common::EventCenter::AddEventListener(Common::EventType::PlayEnd, [&] { ++playEnds; });
    // Must precede StartBattle, because the queue is filled there.
    rowColors = {{BubbleType::Yellow, 1}};  // a yellow shot joins no group
    StartBattle(10);
    const int rowsBefore = Battle::BubbleMatrix::Instance().BubbleMatrixRow();

    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    ASSERT_TRUE(eng.StepUntil([&] { return playEnds > 0; }, 600));
    eng.StepMs(500);
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
    EXPECT_EQ(launcher->QueuedCount(), 2);
    // The four rows are full and green, so a yellow bubble finds no free cell in them and opens a
    // fifth row.
    ASSERT_EQ(Battle::BubbleMatrix::Instance().BubbleMatrixRow(), rowsBefore + 1);
    BubbleT* landed = At(rowsBefore, 5);
    // At x 0 the shot comes up between two columns of the row above, so either neighbour of the
    // middle is a valid landing.
    if (!landed) landed = At(rowsBefore, 4);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->Info.bubbleType, BubbleType::Yellow);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    // Drops the shooter's link to the turn before the scene is taken down.
    shooter->shotBoard.Reset();
}

}  // namespace
}  // namespace shooting_test
