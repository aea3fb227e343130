// Opening the play panel and the win panel over the main menu: the look built and bound,
// the panel filled, shown and laid out in its first frame drawn to the null renderer. Each
// iteration destroys the panel again.
#include <benchmark/benchmark.h>


#include "bench/support/bench_support.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/ui_look.h"
#include "shell/level/battle_panels.h"
#include "shell/level/play_panel.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"

namespace {

template <class Panel, class Param>
void OpenPanel(benchmark::State& state, const Param& param) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    bench::DataDir dir("shell-level-bench");
    engine::KeyValueStore::SetInt("init", 1);
    engine::test::HeadlessEngine eng;
    Common::Loader::LoadConfig();
    engine::ui::RegisterLooks();
    Common::Global::Config::save.curLevelId = 12;
    Shell::InstallShell();
    if (!engine::SceneManager::LoadSceneNow("Main")) {
        state.SkipWithError("no main scene");
        return;
    }
    eng.Step(3);
    Main* main = Common::Global::Object::main.Get();
    if (!main) {
        state.SkipWithError("no menu");
        return;
    }
    bench::NullRenderEachFrame frames;
    for (auto _ : state) {
        Panel* panel = Common::CreatePanel<Panel>(&main->GetGameObject());
        panel->Init(param);
        panel->Show();
        eng.Step();
        state.PauseTiming();
        panel->Hide();
        engine::DestroyImmediate(panel->GetGameObject());
        state.ResumeTiming();
    }
}

void BM_OpenPlayPanel(benchmark::State& state) { OpenPanel<Shell::PlayPanel>(state, 12); }
BENCHMARK(BM_OpenPlayPanel)->Unit(benchmark::kMicrosecond);

void BM_OpenWinPanel(benchmark::State& state) {
    OpenPanel<Shell::WinPanel>(state, ::WinPanel::LevelWinResult{3, 12000});
}
BENCHMARK(BM_OpenWinPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
