// One headless frame of a running battle: every component, task and tween of a full board
// and the HUD, with the null renderer.
#include <benchmark/benchmark.h>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/loop/engine.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    engine::test::HeadlessEngine eng;
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    Common::Loader::LoadConfig();
    Battle::RegisterBattleScene();
    Common::Global::BattleData::levelId = static_cast<int>(state.range(0));
    if (!engine::SceneManager::LoadSceneNow("Battle")) {
        state.SkipWithError("no battle scene");
        return;
    }
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    if (!eng.StepUntil([&] { return battle && battle->IsStarted(); }, 2000)) {
        state.SkipWithError("the battle did not start");
        return;
    }
    // The frame draws through the null renderer, as the game draws through SDL.
    engine::NullRenderer renderer;
    const int hook = engine::Engine::AddHook(engine::FramePhase::Render, [&renderer] {
        engine::RenderPipeline::RenderFrame(renderer);
    });
    for (auto _ : state) eng.Step();
    engine::Engine::RemoveHook(hook);
}
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
