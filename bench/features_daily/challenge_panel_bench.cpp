// Opening the daily challenge panel: both month grids built from the look and laid out.
#include <benchmark/benchmark.h>

#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "features/daily_challenge/challenge_panel.h"
#include "ui/panel_manager.h"

// Times creating and initialising the panel plus one engine step, with a new panel in each
// iteration. The looks, the pinned clock, the stored month and the panel manager's canvas are set
// up once beforehand, so that work stays out of the timing.
static void BM_OpenChallengePanel(benchmark::State& state) {
    engine::test::HeadlessEngine eng;
    engine::ui::RegisterLook(UI::Panel::ChallengePanel::kLook);
    engine::ui::RegisterLook(UI::Panel::ChallengePanel::kItemLook);
    // A fixed day keeps the grids the same from run to run; its month matches the "2024-03" key
    // stored next.
    engine::WallClock::SetOverride(engine::DateTime(2024, 3, 12, 18, 0, 0));
    engine::KeyValueStore::SetString("2024-03", "[1, 2, 3, 4, 5]");
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Common::PanelManager::Instance().Init(canvas);
    for (auto _ : state) {
        auto* panel = Common::CreatePanel<UI::Panel::ChallengePanel>(&canvas);
        panel->Init();
        eng.Step();  // the layout pass
        benchmark::DoNotOptimize(panel);
        // Destroying the panel is left out of the timing, yet must happen here, or panels would
        // pile up under the canvas and later iterations would measure a fuller scene.
        state.PauseTiming();
        engine::DestroyImmediate(panel->GetGameObject());
        state.ResumeTiming();
    }
    engine::World::Clear();
    engine::WallClock::ResetOverride();
}
BENCHMARK(BM_OpenChallengePanel)->Unit(benchmark::kMillisecond);
