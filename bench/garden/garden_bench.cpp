// Opening the garden screen: its six pots built from a save where all of them are planted,
// the bag filled, the collection's cells made, and one frame laid out and drawn into the null
// renderer. Goal: at most 5 ms.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_renderer.h"
#include "garden/bag_panel.h"
#include "garden/nurturing_main_panel.h"

namespace {

using namespace UI::NurturingSystem;

// Fills the global save with planted pots and bag items, then times building, showing, laying out
// and drawing the garden screen from it. Each iteration starts from an emptied world and a
// rewritten save, prepared while the timer is paused, so nothing carries over from the screen
// before. The config table, looks and renderer are made once and shared by the iterations.
void PrepareSave() {
    Common::Save& save = Common::Global::Config::save;
    save = Common::Save{};
    save.curLevelId = 200;
    const engine::DateTime now = engine::WallClock::Now();
    for (int pot = 1; pot <= 6; ++pot) {
        Common::PlantingData p;
        p.id = pot;
        p.flowerId = pot;
        // Even pots get state 3 and odd ones state 2, so the screen builds both kinds, three of
        // each.
        p.flowerState = pot % 2 == 0 ? 3 : 2;
        // Planting times are relative to the current clock, from 10 minutes ago for pot 1 to 60
        // for pot 6, so their ages do not depend on when the benchmark runs.
        p.plantingTime = now.AddMinutes(-10.0 * pot).ToString();
        save.plantingList.push_back(p);
    }
    for (int id = 1; id <= 12; ++id) save.bagItems.push_back({id, Common::BagItemData::kSeed, id, 0});
    save.bagItems.push_back({1, Common::BagItemData::kFertilizer, 3, 0});
}

void BM_OpenGarden(benchmark::State& state) {
    if (auto table = Config::NurturingConfigTable::Load()) Common::Global::Config::nurturingConfigTable = *table;
    engine::ui::RegisterLooks();
    engine::Canvas::SetScreenSize({1080.f, 1920.f});
    engine::NullRenderer renderer(1080, 1920);
    for (auto _ : state) {
        state.PauseTiming();
        // Tweens go first, so that none is left running on objects the next line removes.
        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        PrepareSave();
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        state.ResumeTiming();

        NurturingMainPanel* screen = NurturingMainPanel::Create(canvas);
        screen->Show();
        // The bag is filled only if the screen has one; otherwise the iteration goes on without
        // it.
        if (BagPanel* bag = screen->bagPanel.Get()) bag->Init({}, false);
        engine::Canvas::UpdateAllLayouts();
        renderer.BeginFrame();
        engine::UiRenderer::DrawCanvases(renderer);
        renderer.EndFrame();
        benchmark::DoNotOptimize(screen->flowerPots.size());
    }
    engine::TweenManager::KillAll(false);
    engine::World::Clear();
}
BENCHMARK(BM_OpenGarden)->Unit(benchmark::kMillisecond);

}  // namespace
