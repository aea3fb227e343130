// Whole shots on fixture levels, stepped frame by frame.

#include "tests/battle/turn/turn_fixture.h"

namespace turn_test {
namespace {

TEST_F(TurnTest, RedThreePopsTheCoinBesideItAndLeavesTheBlue) {
    Load("red_three_coin");
    BubbleT* coin = At(0, 2);
    BubbleT* blue = At(0, 3);
    engine::Ref<BubbleT> coinRef(coin);
    const float coinY = coin->GetTransform().Position().y;

    Shoot(4, {1, 0});
    // The rules ran inside the landing call.
    EXPECT_EQ(At(0, 0), nullptr);
    EXPECT_EQ(At(0, 1), nullptr);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_EQ(At(0, 2), nullptr);
    EXPECT_EQ(At(0, 3), blue);
    EXPECT_EQ(blue->GetState(), BubbleState::Idle);
    EXPECT_EQ(board->scoreCalculation->curScores, 4 * 50);
    ASSERT_EQ(board->matchResult->matchBubbles.size(), 4u);

    // The coin heads for the coin icon instead of falling.
    eng.StepMs(700);
    ASSERT_TRUE(coinRef.IsAlive());
    EXPECT_LT(coinRef->GetTransform().Position().x, 0.f);
    EXPECT_NE(coinRef->GetTransform().Position().y, coinY);

    ASSERT_TRUE(Settle(0));
    EXPECT_FALSE(coinRef.IsAlive());
    EXPECT_EQ(playEnds, 1);
    EXPECT_EQ(wins, 0);
    ASSERT_EQ(hud->turnEnds.size(), 1u);
    EXPECT_EQ(hud->turnEnds[0], 4);
    ASSERT_FALSE(hud->progress.empty());
    EXPECT_EQ(hud->progress.back().scores, 200);
    EXPECT_EQ(hud->progress.back().levelTarget, 1);  // the blue one
}

TEST_F(TurnTest, AGroupOfThreeDropsTheIslandItHeld) {
    Load("island_drop");
    engine::Ref<BubbleT> green1(At(1, 1)), green2(At(2, 1));
    Shoot(4, {1, 0});
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(2, 1), nullptr);
    ASSERT_EQ(board->matchResult->droppedBubbles.size(), 2u);
    EXPECT_EQ(board->matchResult->matchBubbles.size(), 3u);
    EXPECT_EQ(board->scoreCalculation->curScores, 3 * 50 + 2 * 100);
    // The empty bottom rows went; the turn remembers the rows before the pass.
    EXPECT_EQ(board->matchResult->removeRowCount, 3);
    EXPECT_EQ(board->matchResult->moveRowCount, 1);
    ASSERT_TRUE(Settle(0));
    EXPECT_FALSE(green1.IsAlive());
    EXPECT_FALSE(green2.IsAlive());
    EXPECT_EQ(dropTasks, std::vector<int>{2});
    EXPECT_EQ(playEnds, 1);
}

TEST_F(TurnTest, AChainedPassRunsBeforeTheVictoryTest) {
    // The chain bubble and an absorber beside the landing cell, on colourless walls.
    matrix().AddRow(MapPos{0, 0});
    matrix().AddRow(MapPos{1, 0});
    auto place = [](BubbleT& b, MapPos pos) -> BubbleT& {
        b.Info.mapPos = pos;
        matrix().bubbleMatrix[pos.x][pos.y] = &b;
        return b;
    };
    auto& chain = place(engine::GameObject::Create("chain", &board->GetGameObject()).AddComponent<ChainBubble>(), {0, 0});
    place(MakeKind(55, &board->GetGameObject()), {0, 1});
    place(MakeKind(55, &board->GetGameObject()), {0, 2});
    auto& absorb = place(engine::GameObject::Create("absorb", &board->GetGameObject()).AddComponent<AbsorbBubble>(), {1, 1});
    matrix().InitBubbleSlot(Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
    board->victoryCondition = Battle::MakeVictoryCondition(Battle::GameMode::Normal, matrix(), {});
    board->scoreCalculation = std::make_unique<Battle::ScoreCalculation>(DefaultInfo());

    // The shot lands beside the chain bubble and the absorber; no group forms.
    Shoot(1, {1, 0});
    EXPECT_EQ(chain.GetState(), BubbleState::Trigger);
    EXPECT_EQ(absorb.GetState(), BubbleState::TriggerAttachemnt);
    ASSERT_TRUE(Settle(0));
    // The chain popped a wall and the shot in its own pass; then the level was won once.
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(playEnds, 0);
    EXPECT_TRUE(board->isEndGame);
    // Pass one: the chain and the absorber advanced (100). Pass two: the chain, the wall and
    // the shot (150); the absorber kept its state and is not collected again.
    ASSERT_GE(hud->progress.size(), 2u);
    EXPECT_EQ(hud->progress[0].scores, 100);
    EXPECT_EQ(hud->progress[1].scores, 250);
    EXPECT_EQ(success, 1);
}

TEST_F(TurnTest, EveryShotEndsWithExactlyOneReport) {
    Load("three_shots");
    hand->count = 3;
    const struct {
        int code;
        MapPos cell;
    } shots[] = {{1, {1, 0}}, {2, {1, 3}}, {3, {1, 6}}};
    int expected = 0;
    int maxOpen = 0;
    for (const auto& s : shots) {
        --hand->count;
        Shoot(s.code, s.cell);
        const bool ended = eng.StepUntil([&] {
            maxOpen = std::max(maxOpen, Battle::Animation::playingAnimCount);
            return Ends() > expected;
        });
        ASSERT_TRUE(ended);
        ++expected;
        eng.StepMs(2500);
        EXPECT_EQ(Ends(), expected);
        // Every open of the turn was closed again.
        EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
        EXPECT_FALSE(anim->mask->IsActiveSelf());
    }
    EXPECT_GE(maxOpen, 1);
    EXPECT_EQ(playEnds, 3);
    // The last shot did not win and left no shot: the level-failed report.
    EXPECT_EQ(failed, 1);
}

TEST_F(TurnTest, AShotIntoATakenCellGoesToTheNearestFreeOne) {
    Load("red_three_coin");
    BubbleT& shot = Shoot(2, {0, 1});  // (0, 1) holds a red bubble
    EXPECT_EQ(shot.Info.mapPos, (MapPos{1, 0}));
    EXPECT_EQ(At(1, 0), &shot);
    EXPECT_EQ(At(0, 1)->Info.bubbleType, BubbleType::Red);
    const auto slot = matrix().GetBubbleSlot(1, 0)->position;
    EXPECT_FLOAT_EQ(shot.GetTransform().LocalPosition().x, slot.x);
    // Far below the grid it still lands in the row under the last one.
    BubbleT& far = Shoot(3, {9, 0});
    EXPECT_EQ(far.Info.mapPos, (MapPos{2, 0}));
    EXPECT_EQ(At(far.Info.mapPos.x, far.Info.mapPos.y), &far);
}

TEST_F(TurnTest, ACoinLevelWinShowsTheCollectedCoinsAndWritesItsRecords) {
    Load("coin_win");
    engine::KeyValueStore::SetString("2026-03", "[17]");  // the day is already there
    engine::Ref<BubbleT> giant(At(0, 0));
    Shoot(4, {1, 1});  // next to the placeholder: the giant coin goes, the shot with it
    ASSERT_TRUE(giant.IsAlive());
    EXPECT_NE(giant->GetState(), BubbleState::Idle);
    ASSERT_TRUE(Settle(0));
    EXPECT_EQ(wins, 1);
    ASSERT_FALSE(hud->coins.empty());
    EXPECT_EQ(hud->coins.back(), 199);  // one ordinary coin is left
    EXPECT_EQ(Common::Global::Config::save.coin, 300);
    EXPECT_TRUE(Common::Global::BattleResult::isChallenge);
    EXPECT_EQ(Battle::BoardTurn::ReadChallengeDays(Common::Global::BattleData::dateInfo), std::vector<int>{17});
}

TEST_F(TurnTest, AWindmillLevelTurnsOncePerShotExceptInCoinMode) {
    const struct {
        int mode;
        int turnEnds;
    } cases[] = {{0, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        matrix().Clear();
        turnEndEvents = 0;
        const int ends = Ends();
        Load("three_shots");
        board->levelConfig.mode = c.mode;
        board->isHaveWheel = true;
        board->isEndGame = false;
        Shoot(5, {1, 0});
        ASSERT_TRUE(Settle(ends));
        EXPECT_EQ(turnEndEvents, c.turnEnds);
        EXPECT_EQ(Ends(), ends + 1);
        EXPECT_FALSE(board->isTriggerTurnEnd);
    }
}

TEST_F(TurnTest, ATurnWhoseOwnerGoesMidwayStopsQuietly) {
    Load("red_three_coin");
    Shoot(4, {1, 0});
    eng.StepMs(200);
    EXPECT_GT(Battle::Animation::playingAnimCount, 0);
    turn.reset();
    eng.StepMs(3000);
    EXPECT_EQ(Ends(), 0);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    EXPECT_FALSE(anim->mask->IsActiveSelf());
}

TEST_F(TurnTest, ANewBattleClearsAMaskLeftOpen) {
    Battle::Animation::playingAnimCount = 3;
    auto& go = engine::GameObject::Create("NextBattleAnimation");
    auto& next = go.AddComponent<Battle::Animation>();
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    next.OpenMask();
    next.OpenMask();
    next.HideMask();
    EXPECT_EQ(Battle::Animation::playingAnimCount, 1);
    next.HideMask();
    next.HideMask();  // a close without an open stays at 0
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
}

}  // namespace
}  // namespace turn_test
