// Whole shots on fixture levels, stepped frame by frame.

#include "tests/battle/turn/turn_fixture.h"

#include <memory>

#include "engine/base/log.h"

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
    ASSERT_TRUE((coinRef.Get() != nullptr));
    EXPECT_LT(coinRef->GetTransform().Position().x, 0.f);
    EXPECT_NE(coinRef->GetTransform().Position().y, coinY);

    ASSERT_TRUE(Settle(0));
    EXPECT_FALSE((coinRef.Get() != nullptr));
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
    EXPECT_FALSE((green1.Get() != nullptr));
    EXPECT_FALSE((green2.Get() != nullptr));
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

    // A chained pass is the rules working, not an error.
    struct ErrorCount final : engine::LogSink {
        void Write(engine::LogLevel level, std::string_view) override { errors += level == engine::LogLevel::Error; }
        int errors = 0;
    };
    auto errors = std::make_shared<ErrorCount>();
    engine::Log::AddSink(errors);

    // The shot lands beside the chain bubble and the absorber; no group forms.
    Shoot(1, {1, 0});
    EXPECT_EQ(chain.GetState(), BubbleState::Trigger);
    EXPECT_EQ(absorb.GetState(), BubbleState::TriggerAttachemnt);
    ASSERT_TRUE(Settle(0));
    engine::Log::RemoveSink(errors);
    EXPECT_EQ(errors->errors, 0);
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

// A ray that slips down beside the wall meets a bubble whose every neighbour is taken: the
// preview names a free cell, and the shot lands in exactly that cell and place.
TEST_F(TurnTest, APreviewBesideAFullRowAtTheWallIsWhereTheShotLands) {
    Load("full_rows");
    for (const MapPos hit : {MapPos{1, 0}, MapPos{1, 9}}) {
        SCOPED_TRACE(hit.y);
        BubbleT* struck = At(hit.x, hit.y);
        ASSERT_NE(struck, nullptr);
        const float side = hit.y == 0 ? -0.2f : 0.2f;
        const engine::Vec2 ray = board->NewPosToResult(hit) + engine::Vec2{side, -0.2f};
        const auto [pos, cell] = turn->OnRayCastBubble(ray, struck->GetGameObject());
        EXPECT_FALSE(matrix().IsNotEmpty(cell, true)) << cell.x << "," << cell.y;
        EXPECT_NEAR(engine::Vec2::Distance(pos, board->NewPosToResult(cell)), 0.f, 1e-4f);

        const int ends = Ends();
        BubbleT& shot = MakeKind(2, nullptr);
        shot.Info.mapPos = cell;
        turn->EnterPlayerTurn(shot, {pos.x, pos.y, 0.f});
        EXPECT_EQ(shot.Info.mapPos, cell);
        EXPECT_EQ(At(cell.x, cell.y), &shot);
        EXPECT_NEAR(shot.GetTransform().Position().x, pos.x, 1e-4f);
        EXPECT_NEAR(shot.GetTransform().Position().y, pos.y, 1e-4f);
        ASSERT_TRUE(Settle(ends));
    }
}

// The bomb (7000) lands like a coloured shot, re-parented under the board; an item shot
// (7001) stays where it flew and marks the turn as an item's.
TEST_F(TurnTest, ABombShotIsNotAnItemShotAtLanding) {
    Load("red_three_coin");
    struct Case {
        int code;
        bool isItem;
    } cases[] = {{7000, false}, {7001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto& flightParent = engine::GameObject::Create("Flight");
        BubbleT& shot = MakeKind(c.code, &flightParent);
        shot.Info.skillType = Battle::Bubble::SkillType::Special;
        shot.Info.mapPos = {1, 5};
        const int ends = Ends();
        const engine::Vec2 p = board->NewPosToResult(shot.Info.mapPos);
        turn->EnterPlayerTurn(shot, {p.x, p.y, 0.f});
        EXPECT_EQ(board->isUseItem, c.isItem);
        EXPECT_EQ(shot.GetTransform().Parent() == &board->GetTransform(), !c.isItem);
        ASSERT_TRUE(Settle(ends));
    }
}

// A win with shots left: the bonus is counted for exactly the shots left.
TEST_F(TurnTest, AWinWithShotsLeftFinishesWithTheirBonus) {
    Load("two_reds");
    hand->count = 3;
    Shoot(4, {0, 2});
    const int beforeBonus = board->scoreCalculation->curScores;
    ASSERT_GT(beforeBonus, 0);
    ASSERT_TRUE(Settle(0));
    ASSERT_EQ(wins, 1);
    Battle::ScoreCalculation expected(DefaultInfo());
    expected.curScores = beforeBonus;
    EXPECT_EQ(winResult.scores, expected.GetFinishScores(3));
    EXPECT_EQ(winResult.starCount, expected.GetStarCount());
}

TEST_F(TurnTest, ACoinLevelWinShowsTheCollectedCoinsAndWritesItsRecords) {
    Load("coin_win");
    engine::KeyValueStore::SetString("2026-03", "[17]");  // the day is already there
    engine::Ref<BubbleT> giant(At(0, 0));
    Shoot(4, {1, 1});  // next to the placeholder: the giant coin goes, the shot with it
    ASSERT_TRUE((giant.Get() != nullptr));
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
        board->levelConfig.mode = static_cast<Common::GameMode>(c.mode);
        board->isHaveWheel = true;
        board->isEndGame = false;
        Shoot(5, {1, 0});
        ASSERT_TRUE(Settle(ends));
        EXPECT_EQ(turnEndEvents, c.turnEnds);
        EXPECT_EQ(Ends(), ends + 1);
        EXPECT_FALSE(board->isTriggerTurnEnd);
    }
}

// The turn alone, or the whole board with the turn on its object.
class OwnerGoesTest : public TurnTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OwnerGoesTest, ATurnWhoseOwnerGoesMidwayStopsQuietly) {
    Load("red_three_coin");
    Shoot(4, {1, 0});
    eng.StepMs(200);
    EXPECT_GT(Battle::Animation::playingAnimCount, 0);
    if (GetParam()) engine::Destroy(board->GetGameObject());
    else engine::Destroy(*turn);
    eng.StepMs(3000);
    EXPECT_FALSE((turn.Get() != nullptr));
    EXPECT_EQ(Ends(), 0);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    EXPECT_FALSE(anim->mask->IsActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(TurnOrBoard, OwnerGoesTest, ::testing::Bool());

TEST_F(TurnTest, AMaskScopeHoldsOneRequestThatMovesAndIsReleasedOnce) {
    {
        Battle::MaskScope outer = anim->Hold();
        EXPECT_EQ(Battle::Animation::playingAnimCount, 1);
        EXPECT_TRUE(anim->mask->IsActiveSelf());
        Battle::MaskScope moved = std::move(outer);
        EXPECT_FALSE(outer.Held());
        EXPECT_EQ(Battle::Animation::playingAnimCount, 1);
        Battle::MaskScope other = anim->Hold();
        EXPECT_EQ(Battle::Animation::playingAnimCount, 2);
        other = std::move(moved);  // other's own request goes; moved's goes on in it
        EXPECT_EQ(Battle::Animation::playingAnimCount, 1);
        other.Release();
        other.Release();
        EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
        EXPECT_FALSE(anim->mask->IsActiveSelf());
        Battle::MaskScope kept = anim->Hold();
        Battle::MaskScope none(nullptr);
        EXPECT_FALSE(none.Held());
    }
    // Scopes that end release what they hold, and only that.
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
