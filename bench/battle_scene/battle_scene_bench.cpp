// One headless frame of a running battle: every component, task and tween of a full board
// and the HUD, with the null renderer.
#include <benchmark/benchmark.h>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "bench/support/battle_start.h"
#include "bench/support/bench_support.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/loop/headless.h"
#include "engine/render/camera.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    engine::test::HeadlessEngine eng;
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    Common::Loader::LoadConfig();
    Battle::RegisterBattleScene();
    Common::Global::BattleData::levelId = static_cast<int>(state.range(0));
    Battle::Battle* battle = bench::StartBattle(eng, state);
    if (!battle) return;
    // The frame draws through the null renderer, as the game draws through SDL.
    bench::NullRenderEachFrame frames;
    for (auto _ : state) eng.Step();
}
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
