// The main menu: one frame while the level map is flung across a hundred rows (recycling
// included), and the way in from the loading scene to the menu's first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/global.h"
#include "core/loader.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/rect_transform.h"
#include "shell/map/level_map.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"

namespace {

struct DataDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "shell-bench";
    DataDir() {
        std::filesystem::create_directories(path);
        engine::Application::SetDataPath(path);
        engine::KeyValueStore::Open(path / "prefs.json");
        engine::KeyValueStore::SetInt("init", 1);
    }
    ~DataDir() {
        engine::KeyValueStore::Close();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_MainFrameWhileFlung(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    DataDir dir;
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
    engine::NullRenderer renderer;
    const int hook = engine::Engine::AddHook(engine::FramePhase::Render, [&renderer] {
        engine::RenderPipeline::RenderFrame(renderer);
    });
    const float lineHigh = main->levelScroll->layout.lineHigh;
    int step = 0;
    for (auto _ : state) {
        // A fling of a hundred rows in one frame, down and back up in turn.
        const float dy = (step++ % 2 == 0 ? -100.f : 100.f) * lineHigh;
        content->SetAnchoredPosition(content->AnchoredPosition() + engine::Vec2{0.f, dy});
        main->levelScroll->ScrollerValueChange();
        eng.Step();
    }
    engine::Engine::RemoveHook(hook);
}
BENCHMARK(BM_MainFrameWhileFlung)->Unit(benchmark::kMicrosecond);

void BM_LoginToFirstMainFrame(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    DataDir dir;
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
