// The main menu: one frame while the level map is flung across a hundred rows (recycling
// included), and the way in from the loading scene to the menu's first frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/bench_support.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "shell/map/level_map.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"

namespace {

void BM_MainFrameWhileFlung(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    bench::DataDir dir("shell-bench");
    engine::KeyValueStore::SetInt("init", 1);
    engine::test::HeadlessEngine eng;
    Common::Loader::LoadConfig();
    Common::Global::Config::save.curLevelId = 2000;
    Common::Global::Config::save.WriteData();
    Shell::InstallShell();
    if (!engine::SceneManager::LoadSceneNow("Main")) {
        state.SkipWithError("no main scene");
        return;
    }
    eng.Step(3);
    Main* main = Common::Global::Object::main.Get();
    engine::RectTransform* content = main ? main->levelScroll->content->GetComponent<engine::RectTransform>() : nullptr;
    if (!content) {
        state.SkipWithError("no map");
        return;
    }
    bench::NullRenderEachFrame frames;
    const float lineHigh = main->levelScroll->layout.lineHigh;
    const bool fling = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        // A fling of a hundred rows in one frame, down and back up in turn; without it,
        // a frame in which the map only moves by a pixel, for comparison.
        const float dy = fling ? (step++ % 2 == 0 ? -100.f : 100.f) * lineHigh : (step++ % 2 == 0 ? -1.f : 1.f);
        content->SetAnchoredPosition(content->AnchoredPosition() + engine::Vec2{0.f, dy});
        main->levelScroll->ScrollerValueChange();
        eng.Step();
    }
}
BENCHMARK(BM_MainFrameWhileFlung)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LoginToFirstMainFrame(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    bench::DataDir dir("shell-bench");
    engine::KeyValueStore::SetInt("init", 1);
    for (auto _ : state) {
        engine::test::HeadlessEngine eng;
        engine::SceneManager::Reset();
        Common::Loader::LoadConfig();
        Shell::InstallShell();
        engine::SceneManager::LoadSceneNow("Main");
        eng.Step();
        benchmark::DoNotOptimize(Common::Global::Object::main.Get());
    }
}
BENCHMARK(BM_LoginToFirstMainFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
