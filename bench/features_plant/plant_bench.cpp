// The plant panel: one frame with ten reward bubbles floating and the flower breathing,
// drawn by the null renderer.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "features/events/event_features.h"
#include "features/plant/plant_panel.h"

namespace {

struct DataDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "plant-bench";
    DataDir() {
        std::filesystem::create_directories(path);
        engine::Application::SetDataPath(path);
        engine::KeyValueStore::Open(path / "prefs.json");
    }
    ~DataDir() {
        engine::KeyValueStore::Close();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_PlantPanelFrame(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    DataDir dir;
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
    eng.Step(3);
    auto* panel = engine::FindObjectOfType<UI::Panel::PlantPanel>();
    if (!panel || panel->plantRewardController->RewardItems().size() != 10) {
        state.SkipWithError("the panel does not show ten bubbles");
        return;
    }
    engine::NullRenderer renderer;
    const int hook = engine::Engine::AddHook(engine::FramePhase::Render, [&renderer] {
        engine::RenderPipeline::RenderFrame(renderer);
    });
    for (auto _ : state) eng.Step();
    engine::Engine::RemoveHook(hook);
    engine::WallClock::SetOverride(std::nullopt);
}
BENCHMARK(BM_PlantPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
