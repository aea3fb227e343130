// The plant panel: one frame with ten reward bubbles floating and the flower breathing,
// drawn by the null renderer.

#include <benchmark/benchmark.h>


#include "ads/base_ads_manager.h"
#include "bench/support/bench_support.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "features/events/event_features.h"
#include "features/plant/plant_panel.h"

namespace {

// Sets up a pinned clock, config and stored settings, loads the plant scene and then times single
// engine steps. The order matters: the clock is set before the claim date is derived from it, and
// the scenes are registered before one is loaded by name. The scene is checked before timing
// starts, so a wrong setup is reported as an error instead of giving a misleading figure.
void BM_PlantPanelFrame(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    bench::DataDir dir("plant-bench");
    engine::test::HeadlessEngine eng;
    engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
    Common::Loader::LoadConfig();
    BaseAdsManager::PLANT_CONFIG = 1;
    BaseAdsManager::PLANT_DATA = 20260301;
    Common::SettingsStoreManager::SetInt("NewPlant", 1);
    Common::SettingsStoreManager::SetInt("FirstPlantPanel", 1);
    // Long enough away for all ten bubbles.
    Common::SettingsStoreManager::SetDate("PlantRewardClaimTime", engine::WallClock::Now().AddDays(-1));
    Features::RegisterEventScenes();
    if (!engine::SceneManager::LoadSceneNow("PlantPanel")) {
        state.SkipWithError("no plant scene");
        return;
    }
    // A few untimed steps let the scene settle before the panel is looked up and its bubbles are
    // counted.
    eng.Step(3);
    auto* panel = engine::FindObjectOfType<UI::Panel::PlantPanel>();
    if (!panel || panel->plantRewardController->RewardItems().size() != 10) {
        state.SkipWithError("the panel does not show ten bubbles");
        return;
    }
    // Lives until the function returns, so it spans the whole timed loop but not the setup steps
    // above.
    bench::NullRenderEachFrame frames;
    for (auto _ : state) eng.Step();
    engine::WallClock::SetOverride(std::nullopt);
}
BENCHMARK(BM_PlantPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
