// One whole turn's rules on a dense 24-row board: the shot completes a red band of 60,
// which leaves 100 bubbles below it hanging from nothing. The board is rebuilt outside the
// timed part; the turn runs without its animation waits.

#include <benchmark/benchmark.h>

#include <memory>

#include "battle/board.h"
#include "battle/board_turn.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/color_bubble.h"
#include "battle/victory_condition.h"
#include "core/event_center.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"

namespace {

using Battle::BubbleMatrix;
using Battle::MapPos;
using BubbleT = Battle::Bubble::Bubble;

constexpr int kRows = 24;
constexpr MapPos kHole{4, 3};

// Columns 0..6 hang from the ceiling through a red band (rows 1 to 8 and four cells of row
// 9); column 7 stays empty, so the blue pillar of columns 8..10 holds only itself.
int CodeAt(int r, int c) {
    if (c == 7) return 0;
    if (c > 7) return 1;
    if (r == 0) return 1;
    if (r == kHole.x && c == kHole.y) return 0;
    if (r <= 8 || (r == 9 && c < 4)) return 4;
    if (r == kRows - 1 && c == 6) return 0;
    return 2 + (r + c) % 2 * 3;  // green and indigo, never three red
}

BubbleT& Make(int code, engine::GameObject* parent, MapPos pos) {
    auto& go = engine::GameObject::Create("b", parent);
    auto& b = go.AddComponent<Battle::Bubble::NormalBubbleBase>();
    b.Info.bubbleType = static_cast<Battle::BubbleType>(code);
    b.Info.bubbleColor = static_cast<Battle::Bubble::BubbleColor>(code);
    b.Info.mapPos = pos;
    return b;
}

void BM_WholeTurn(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    engine::test::HeadlessEngine eng;
    Config::LevelInfo info;
    info.score1 = 1000;
    info.score2 = 2000;
    info.score3 = 3000;
    int popped = 0, dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BubbleMatrix& m = BubbleMatrix::Instance();
        m.Clear();
        auto& boardGo = engine::GameObject::Create("Board");
        auto& board = boardGo.AddComponent<Battle::Board>();
        board.bubbleMatrix = &m;
        for (int r = 0; r < kRows; ++r) {
            BubbleMatrix::BubbleRow row(BubbleMatrix::GetColumns(r));
            for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
                if (const int code = CodeAt(r, c)) row[c] = &Make(code, &boardGo, {r, c});
            }
            m.AddRow(std::move(row));
        }
        m.InitBubbleSlot(Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
        board.victoryCondition = Battle::MakeVictoryCondition(Battle::GameMode::Normal, m, {});
        board.scoreCalculation = std::make_unique<Battle::ScoreCalculation>(info);
        Battle::BoardTurn* turn = &Battle::BoardTurn::AddTo(board);
        turn->animate = false;
        BubbleT& shot = Make(4, nullptr, kHole);
        state.ResumeTiming();

        turn->OnNewTurnStart(shot);

        state.PauseTiming();
        popped = static_cast<int>(board.matchResult->matchBubbles.size());
        dropped = static_cast<int>(board.matchResult->droppedBubbles.size());
        engine::Destroy(boardGo);
        engine::Destroy(shot.GetGameObject());
        eng.Step(1);
        Common::EventCenter::Clear();
        state.ResumeTiming();
    }
    state.counters["popped"] = popped;
    state.counters["dropped"] = dropped;
}
BENCHMARK(BM_WholeTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
