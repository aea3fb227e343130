// The UI's own cost per frame for a battle-like HUD: 150 elements, 40 of them texts,
// in nested panels with a layout group; drawn into the null renderer, so only the
// layout, walking and hit testing are measured.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"

namespace {

using namespace engine;

// Builds one fixed HUD and times it in two ways: drawing frames of it, and casting a single point
// into it. Both benchmarks call BuildHud for themselves, since the library may run a function
// several times with different iteration counts, and both clear the world when done. Rect is the
// shared helper: it pins anchors and pivot to the (0, 0) corner, so position and size are plain
// offsets and extents within the parent.
RectTransform& Rect(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    RectTransform& rt = GameObject::Create(name, &parent).AddComponent<RectTransform>();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}

void BuildHud() {
    World::Clear();
    Canvas::SetScreenSize({1080.f, 1920.f});
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    canvas.AddComponent<GraphicRaycaster>();
    int images = 0, texts = 0;
    for (int panel = 0; panel < 10; ++panel) {
        // Two columns of five rows: panel 9 lands at x = 20 + 540 = 560 and y = 20 + 4 * 380 =
        // 1540, so with its height of 360 it ends at 1900, inside the 1920 screen.
        RectTransform& p = Rect(canvas, "Panel", {20.f + (panel % 2) * 540.f, 20.f + (panel / 2) * 380.f}, {500, 360});
        p.GetGameObject().AddComponent<ui::Image>().SetSprite("panel");
        p.GetGameObject().AddComponent<CanvasGroup>();
        auto& row = p.GetGameObject().AddComponent<HorizontalLayoutGroup>();
        row.spacing = 8;
        ++images;
        for (int i = 0; i < 14; ++i) {
            RectTransform& item = Rect(p.GetGameObject(), "Item", {0, 0}, {30, 80});
            // Five of a panel's 14 items qualify (i = 0, 3, 6, 9, 12), so the cap of 40 is reached
            // after eight panels and the last two hold images only.
            if (texts < 40 && i % 3 == 0) {
                item.GetGameObject().AddComponent<Text>().SetText("Score 12345");
                ++texts;
            } else {
                item.GetGameObject().AddComponent<ui::Image>().SetSprite("icon_coin");
                ++images;
            }
        }
    }
}

void BM_UiFrame(benchmark::State& state) {
    BuildHud();
    NullRenderer renderer(1080, 1920);
    for (auto _ : state) {
        renderer.BeginFrame();
        UiRenderer::DrawCanvases(renderer);
        renderer.EndFrame();
        benchmark::DoNotOptimize(renderer.CallCount());
    }
    World::Clear();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    BuildHud();
    // Laid out once before the loop, so the timed part is the hit test alone.
    Canvas::UpdateAllLayouts();
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast({300.f, 1500.f}));
    World::Clear();
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
