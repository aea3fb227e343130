// Speed of the board's hot paths: the searches of one turn, and building a board from a level.
#include <benchmark/benchmark.h>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_kinds.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"

namespace {

using Battle::BubbleMatrix;
using Battle::MapPos;
using Battle::Bubble::BubbleColor;

// A full grid of `rows` rows in four colours laid in bands, so the groups are sizeable.
Battle::Bubble::Bubble* FillGrid(int rows) {
    BubbleMatrix& m = BubbleMatrix::Instance();
    m.Clear();
    Battle::Bubble::Bubble* start = nullptr;
    for (int r = 0; r < rows; ++r) {
        BubbleMatrix::BubbleRow row;
        for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
            auto& go = engine::GameObject::Create("b");
            auto& b = go.AddComponent<Battle::Bubble::NormalBubble>();
            b.Info.bubbleColor = static_cast<BubbleColor>(1 + (r / 3 + c / 4) % 4);
            b.Info.mapPos = {r, c};
            row.push_back(&b);
            if (r == rows - 1 && c == 5) start = &b;
        }
        m.AddRow(std::move(row));
    }
    m.InitBubbleSlot(0.58f, 0.5f);
    return start;
}

void BM_ColorClusterAndDroppedBubbles(benchmark::State& state) {
    Battle::Bubble::Bubble* shot = FillGrid(24);
    BubbleMatrix& m = BubbleMatrix::Instance();
    for (auto _ : state) {
        auto group = m.ColorCluster(shot);
        auto dropped = m.DroppedBubbles();
        benchmark::DoNotOptimize(group.data());
        benchmark::DoNotOptimize(dropped.data());
    }
    m.Clear();
    engine::World::Clear();
}
BENCHMARK(BM_ColorClusterAndDroppedBubbles)->Unit(benchmark::kMicrosecond);

}  // namespace
