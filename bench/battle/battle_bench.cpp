// Speed of the board's hot paths: the searches of one turn, and building a board from a level.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_kinds.h"
#include "battle/bubbles/bubble_templates.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"

namespace {

using Battle::BubbleMatrix;
using Battle::MapPos;
using Battle::Bubble::BubbleColor;

// A full grid of `rows` rows in four colours laid in bands, so the groups are sizeable.
Battle::Bubble::Bubble* FillGrid(int rows) {
    // The matrix is a singleton, so rows from an earlier run have to go before new ones are added.
    BubbleMatrix& m = BubbleMatrix::Instance();
    m.Clear();
    Battle::Bubble::Bubble* start = nullptr;
    for (int r = 0; r < rows; ++r) {
        BubbleMatrix::BubbleRow row;
        for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
            auto& go = engine::GameObject::Create("b");
            auto& b = go.AddComponent<Battle::Bubble::NormalBubble>();
            // Blocks of three rows by four columns share a colour, and the colour moves on by one
            // per block. Row 4, column 5 gives 1 + (1 + 1) % 4 = 3; the result stays within 1 to
            // 4.
            b.Info.bubbleColor = static_cast<BubbleColor>(1 + (r / 3 + c / 4) % 4);
            b.Info.mapPos = {r, c};
            row.push_back(&b);
            // The search starts from column 5 of the last row. With 24 rows that is row 23, colour
            // 1 + (7 + 1) % 4 = 1. With no rows the function returns null.
            if (r == rows - 1 && c == 5) start = &b;
        }
        m.AddRow(std::move(row));
    }
    m.InitBubbleSlot(0.58f, 0.5f);
    return start;
}

// The loop takes nothing off the grid, so every iteration searches from the same shot over the
// same full board.
void BM_ColorClusterAndDroppedBubbles(benchmark::State& state) {
    Battle::Bubble::Bubble* shot = FillGrid(24);
    BubbleMatrix& m = BubbleMatrix::Instance();
    for (auto _ : state) {
        auto group = m.ColorCluster(shot);
        auto dropped = m.DroppedBubbles();
        benchmark::DoNotOptimize(group.data());
        benchmark::DoNotOptimize(dropped.data());
    }
    // The matrix holds plain pointers to the bubbles, so it is emptied before the world destroys
    // them.
    m.Clear();
    engine::World::Clear();
}
BENCHMARK(BM_ColorClusterAndDroppedBubbles)->Unit(benchmark::kMicrosecond);

// Reads, parses, decodes and builds a 30-row level with attachments and double colours.
void BM_BuildBoard30Rows(benchmark::State& state) {
    Battle::Bubble::RegisterBubbleTemplates();
    const std::string path = std::string(BUBBLE_SOURCE_DIR) + "/tests/battle/fixtures/tall30.json";
    Config::LevelInfo info;
    for (auto _ : state) {
        // The file is opened and read again in each iteration, so the result includes file access
        // as well as parsing and building.
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::optional<Config::LevelStr> parsed = Config::LevelConfigTable::ParseLevel(text.str(), "tall30");
        if (!parsed) {
            state.SkipWithError("the level does not load");
            break;
        }
        Config::Level level(parsed->level, parsed->levelData, parsed->handOrder, Common::GameModeFromInt(parsed->mode));
        // The matrix is already empty here after the first iteration, as the untimed part below
        // clears it; this call matters for rows left by an earlier benchmark.
        BubbleMatrix::Instance().Clear();
        auto& go = engine::GameObject::Create("Board");
        auto& board = go.AddComponent<Battle::Board>();
        board.Init(level, info);
        benchmark::DoNotOptimize(board.GetBubbleCount());
        // Tearing the board down is kept out of the time. It still has to happen in each
        // iteration, or the boards would pile up in the world.
        state.PauseTiming();
        BubbleMatrix::Instance().Clear();
        engine::World::Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBoard30Rows)->Unit(benchmark::kMillisecond);

}  // namespace
