/*
 * Sets up everything a turn needs and drives it one shot at a time. SetUp connects the listeners,
 * board, animation, HUD and shot counter to a BoardTurn; Load then fills the grid and gives the
 * board its victory rule and score. Shoot hands a bubble to the turn, which applies the rules
 * inside that call, and Settle steps the clock until the turn reports its end. The grid is the
 * single BubbleMatrix instance, shared by the board, the rule and the tests. A test that skips
 * Load has to supply the grid, rule and score itself.
 */
#pragma once
// A board on a headless engine, built from a small fixture level with the real bubble
// kinds, a stand-in HUD and shot counter, and counters of what the turn reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_animation.h"
#include "battle/board.h"
#include "battle/board_turn.h"
#include "battle/board_turn_hooks.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/add_ball_bubble.h"
#include "battle/bubbles/coin_bubble.h"
#include "battle/bubbles/color_bubble.h"
#include "battle/bubbles/giant_coin_bubble.h"
#include "battle/bubbles/water_drop_bubble.h"
#include "battle/victory_condition.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/level_config_table.h"
#include "engine/base/file_util.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "tests/battle/fake_battle_services.h"
#include "tests/core/core_test_support.h"
#include "tests/support/test_world.h"

namespace turn_test {

using Battle::BubbleMatrix;
using Battle::BubbleType;
using Battle::MapPos;
using Battle::Bubble::BubbleColor;
using Battle::Bubble::BubbleState;
using BubbleT = Battle::Bubble::Bubble;

// A colourless bubble with the base rules (walls and fillers of the fixtures).
class PlainBubble final : public BubbleT {};

// Hit by a shot it stays in Trigger and fires in the next pass, popping its neighbours.
class ChainBubble final : public BubbleT {
public:
    ChainBubble() { Info.IsNextRoundTrigger = true; }
    void OnHit(BubbleT*) override { SetState(BubbleState::Trigger); }
    void OnMatched(BubbleT* trigger) override {
        // Neighbours are reached only after an accepted state change. Without this stop, two chain
        // bubbles side by side would keep matching each other without end.
        if (!SetState(BubbleState::Matched)) return;
        for (BubbleT* n : BubbleMatrix::Instance().FindNeighbours(Info.mapPos)) n->OnMatched(trigger);
    }
};

// Absorbs a hit the way a cloud or an ice block does: state TriggerAttachemnt, stays.
class AbsorbBubble final : public BubbleT {
public:
    void OnHit(BubbleT*) override { SetState(BubbleState::TriggerAttachemnt); }
};

class FakeHud final : public Battle::TurnHud {
public:
    engine::Task<> ProcessUpdate(const Battle::ScoreResult& result) override {
        // The result is copied before the first wait. It arrives by reference, and the caller's
        // object need not live as long as this coroutine. Tests can also see the entry while the
        // 300 ms are still running.
        progress.push_back(result);
        co_await engine::Delay(300);
    }
    engine::Task<> CoinProcessUpdate(int collected) override {
        coins.push_back(collected);
        co_await engine::Delay(300);
    }
    void OnTurnEnd(int destroyedCount) override { turnEnds.push_back(destroyedCount); }
    // The three places differ in x, so a test can tell where something flies: a coin on its way to
    // its icon ends up left of 0.
    engine::Vec3 TargetImagePosition() const override { return {1.f, 6.f, 0.f}; }
    engine::Vec3 CoinIconPosition() const override { return {-1.f, 6.f, 0.f}; }
    engine::Vec3 ProcessImagePosition() const override { return {0.f, 6.f, 0.f}; }

    std::vector<Battle::ScoreResult> progress;
    std::vector<int> coins;
    std::vector<int> turnEnds;

protected:
    // Registers this component as the current HUD, which is how it can be found without being
    // passed to the turn.
    void Awake() override { SetCurrent(this); }
};

class FakeHand final : public Battle::ShotCounter {
public:
    int CurrentBubbles() const override { return count; }
    // A negative count becomes 0. Tests that write the field directly go round this limit.
    void SetCurrentBubbles(int c) override { count = std::max(0, c); }
    int count = 10;

protected:
    void Awake() override { SetCurrent(this); }
};

inline bool Contains(const std::vector<engine::Ref<BubbleT>>& list, const engine::Ref<BubbleT>& b) {
    return std::find(list.begin(), list.end(), b) != list.end();
}

class TurnTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // These values are global and outlive a single test, so each test starts by setting them
        // again. Coin results build on the 100 set here.
        Common::Global::BattleData::levelId = 7;
        Common::Global::BattleData::dateInfo = *engine::DateTime::TryCreate(2026, 3, 17);
        Common::Global::Config::save.coin = 100;
        Common::Global::Config::save.plantStoreWater = 0;
        Common::Global::Config::save.curPlantLevelId = 1;
        tracking->success = [this](int) { ++success; };
        tracking->failed = [this](int) { ++failed; };
        // Only progress on the Drop task is kept; other task events are passed over.
        taskSink->fn = [this](const Manager::TaskEventArg& arg) {
            if (arg.dailyTaskType == Manager::DailyTaskType::Drop) dropTasks.push_back(arg.taskProgress);
        };
        // A turn reports its end either as PlayEnd or as LevelWin. They are counted apart so that
        // a test can tell which came, and Ends adds them up.
        Common::EventCenter::AddEventListener(Common::EventType::PlayEnd, [this] { ++playEnds; });
        Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(
            Common::EventType::LevelWin, [this](const WinPanel::LevelWinResult& r) {
                ++wins;
                winResult = r;
            });
        Common::EventCenter::AddEventListener(Common::EventType::TurnEnd, [this] { ++turnEndEvents; });

        auto& boardGo = engine::GameObject::Create("Board");
        board = &boardGo.AddComponent<Battle::Board>();
        board->bubbleMatrix = &matrix();
        auto& animGo = engine::GameObject::Create("Animation");
        anim = &animGo.AddComponent<Battle::Animation>();
        auto& maskGo = engine::GameObject::Create("Mask", &animGo);
        // The mask starts hidden, so a test that finds it active knows that the turn or a scope
        // opened it.
        maskGo.SetActive(false);
        anim->mask = &maskGo;
        auto& hudGo = engine::GameObject::Create("Hud");
        hud = &hudGo.AddComponent<FakeHud>();
        hand = &hudGo.AddComponent<FakeHand>();
        turn = &Battle::BoardTurn::AddTo(*board);
        turn->_animation = anim;
    }

    // The turn ends in the frame loop; the world resets the rest.
    void TearDown() override {
        // A test may already have destroyed the turn or its board, so the reference is asked
        // first. The two steps give the loop time to finish the turn while the fixture's members
        // still exist.
        if (Battle::BoardTurn* t = turn.Get()) engine::Destroy(*t);
        eng.Step(2);
    }

    static BubbleMatrix& matrix() { return BubbleMatrix::Instance(); }

    // Turns a level code into a bubble with the matching component. Codes 1 to 7 are also the
    // colour, and gems carry theirs ten higher, so 13 is a gem of colour 3. A code without a
    // branch, such as 55 or 7000, becomes a PlainBubble without colour but keeps the code as its
    // type. The caller still has to set the cell and put the bubble into the grid.
    static BubbleT& MakeKind(int code, engine::GameObject* parent) {
        auto& go = engine::GameObject::Create("bubble" + std::to_string(code), parent);
        BubbleT* b = nullptr;
        BubbleColor color = BubbleColor::None;
        if (code >= 1 && code <= 7) {
            b = &go.AddComponent<Battle::Bubble::NormalBubbleBase>();
            color = static_cast<BubbleColor>(code);
        } else if (code >= 11 && code <= 17) {
            b = &go.AddComponent<Battle::Bubble::GemBubbleBase>();
            color = static_cast<BubbleColor>(code - 10);
        } else if (code == 20) {
            b = &go.AddComponent<Battle::Bubble::CoinBubbleBase>();
        } else if (code == 21) {
            b = &go.AddComponent<Battle::Bubble::GiantCoinPlaceholderBase>();
        } else if (code == 22) {
            b = &go.AddComponent<Battle::Bubble::GiantCoinBubbleBase>();
        } else if (code == 85) {
            b = &go.AddComponent<Battle::Bubble::AddBallBubbleBase>();
        } else if (code == 86) {
            b = &go.AddComponent<Battle::Bubble::WaterDropBubbleBase>();
        } else {
            b = &go.AddComponent<PlainBubble>();
        }
        b->Info.bubbleType = static_cast<BubbleType>(code);
        b->Info.bubbleColor = color;
        return *b;
    }

    // Builds the grid of a fixture level the way the board builder lays it out.
    void Load(const std::string& name, Config::LevelInfo info = DefaultInfo()) {
        const std::string path = std::string(BUBBLE_SOURCE_DIR) + "/tests/battle/turn/fixtures/" + name + ".json";
        auto text = engine::ReadFile(path);
        // A failed ASSERT leaves only Load, not the test that called it, so the test goes on with
        // a board that is not filled.
        ASSERT_TRUE(text.has_value()) << path;
        auto level = Config::LevelConfigTable::ParseLevel(*text, name);
        ASSERT_TRUE(level.has_value()) << name;
        board->levelConfig = Config::Level(level->level, level->levelData, level->handOrder, Common::GameModeFromInt(level->mode));
        const int rows = static_cast<int>(level->levelData.size());
        const float w = Battle::Board::bubbleWidth, h = Battle::Board::bubbleHeight;
        for (int r = 0; r < rows; ++r) {
            BubbleMatrix::BubbleRow row;
            for (int c = 0; c < static_cast<int>(level->levelData[r].size()); ++c) {
                const int code = level->levelData[r][c];
                if (code == 0) {
                    // An empty cell still takes a place in the row; without it the bubbles after
                    // it would move one column to the left.
                    row.emplace_back();
                    continue;
                }
                BubbleT& b = MakeKind(code, &board->GetGameObject());
                b.Info.mapPos = {r, c};
                // The position depends on the total number of rows, so that number is taken from
                // the level before the first row is laid.
                const engine::Vec2 p = BubbleMatrix::SlotPosition({r, c}, rows, w, h);
                b.GetTransform().SetLocalPosition({p.x, p.y, 0.f});
                row.emplace_back(&b);
            }
            matrix().AddRow(std::move(row));
        }
        matrix().InitBubbleSlot(w, h);
        const auto mode = static_cast<Battle::GameMode>(board->levelConfig.mode);
        if (mode == Battle::GameMode::SaveTheMars) {
            // The mascot starts one row below the last one: in a level of nine rows that is (9,
            // 5). In other modes no mascot is made and the start cell is left alone.
            board->startPos = {rows, 5};
            auto& mars = engine::GameObject::Create("Mars", &board->GetGameObject());
            const engine::Vec2 p = BubbleMatrix::SlotPosition({rows, 5}, rows, w, h);
            mars.GetTransform().SetLocalPosition({p.x, p.y, 0.f});
            board->mars = &mars;
        }
        Battle::Board* owner = board;
        board->victoryCondition =
            Battle::MakeVictoryCondition(mode, matrix(), [owner] { return owner->startPos.x; });
        board->scoreCalculation = std::make_unique<Battle::ScoreCalculation>(info);
    }

    static Config::LevelInfo DefaultInfo() {
        Config::LevelInfo info;
        info.score1 = 1000;
        info.score2 = 2000;
        info.score3 = 3000;
        return info;
    }

    // Fires a shot of this kind into a cell, as the shot's flight would end there.
    BubbleT& Shoot(int code, MapPos cell) {
        BubbleT& shot = MakeKind(code, nullptr);
        shot.Info.mapPos = cell;
        const engine::Vec2 p = board->NewPosToResult(cell);
        turn->EnterPlayerTurn(shot, {p.x, p.y, 0.f});
        return shot;
    }

    int Ends() const { return playEnds + wins; }
    // Steps until the shot's turn has reported its end, then lets the animations finish.
    bool Settle(int endsBefore) {
        const bool ended = eng.StepUntil([&] { return Ends() > endsBefore; }, 3000);
        eng.StepMs(2500);
        return ended;
    }

    BubbleT* At(int r, int c) const { return matrix().GetBubble(r, c); }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the others
    // declared here.
    engine::test::HeadlessEngine eng;
    core_test::TempDataDir data;
    Battle::Board* board = nullptr;
    Battle::Animation* anim = nullptr;
    FakeHud* hud = nullptr;
    FakeHand* hand = nullptr;
    // Held as a reference and not a plain pointer, because tests destroy the turn midway and then
    // check that it is gone.
    engine::Ref<Battle::BoardTurn> turn;
    int playEnds = 0, wins = 0, turnEndEvents = 0, success = 0, failed = 0;
    WinPanel::LevelWinResult winResult;
    std::vector<int> dropTasks;
    battle_test::Provided<Battle::ITaskSink, battle_test::TaskSinkFn> taskSink;
    battle_test::Provided<Battle::ILevelTracking, battle_test::TrackingFn> tracking;
};

}  // namespace turn_test
