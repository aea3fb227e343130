// The software render of one full battle frame at the window's usual size (518 x 921 on a
// 1280 x 1024 desktop): the board, the HUD and, on level 1, the guide's dimming overlay.
// The scene stands still; every iteration draws the whole frame anyway.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "bench/support/battle_start.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/loop/headless.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"

namespace {

void BM_BattleSoftwareRender(benchmark::State& state) {
    engine::test::HeadlessEngine eng;
    engine::SdlRendererOptions options;
    options.width = static_cast<int>(state.range(1));
    options.height = static_cast<int>(state.range(2));
    options.offscreen = true;
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::Create(options);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    engine::Camera::SetScreenSize(renderer->Size());
    Common::Loader::LoadConfig();
    Battle::RegisterBattleScene();
    Common::Global::BattleData::levelId = static_cast<int>(state.range(0));
    Battle::Battle* battle = bench::StartBattle(eng, state);
    if (!battle) return;
    eng.Step(120);  // past the start animation and into the guide, if any
    // Warm the sprite, text and resampling caches as the first frames of a battle do.
    for (int i = 0; i < 5; ++i) engine::RenderPipeline::RenderFrame(*renderer);
    for (auto _ : state) engine::RenderPipeline::RenderFrame(*renderer);
    // BUBBLE_BENCH_PNG=file keeps the last frame for a look.
    if (const char* png = std::getenv("BUBBLE_BENCH_PNG")) renderer->SavePng(png);
}
BENCHMARK(BM_BattleSoftwareRender)
    ->Args({20, 518, 921})
    ->Args({1, 518, 921})
    ->Args({20, 1080, 1920})
    ->Args({1, 1080, 1920})
    ->ArgNames({"level", "w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
