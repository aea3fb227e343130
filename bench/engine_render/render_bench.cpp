// The software backend drawing a battle-like frame: 1080 x 1920, 400 bubbles on the
// board, 150 UI quads (panels, buttons, icons, a bar) and 40 texts, a few of which
// change every frame like the score and shot counters.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace {

using namespace engine;

const char* kBubbles[] = {"bubble_blue", "bubble_green", "bubble_yellow", "bubble_red",
                          "bubble_indigo", "bubble_orange", "bubble_violet"};
const char* kIcons[] = {"icon_coin", "icon_heart", "icon_lightning", "icon_bomb", "icon_rocket", "icon_laser",
                        "icon_pause", "icon_plus", "star", "star_empty"};

void BuildBattle() {
    World::Clear();
    SortingLayers::Add("Bubble");
    SortingLayers::Add("Effect");
    auto& camObj = GameObject::Create("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.AddComponent<Camera>().SetOrthographicSize(9.6f);  // 100 px per unit on 1920
    auto& board = GameObject::Create("Board");
    // 11 columns of 0.98-unit bubbles, odd rows shifted, 37 rows: 400 bubbles.
    int n = 0;
    for (int row = 0; n < 400; ++row) {
        for (int col = 0; col < 11 && n < 400; ++col, ++n) {
            auto& b = GameObject::Create("b", &board);
            float x = -4.9f + col * 0.98f + (row % 2 ? 0.49f : 0.f);
            float y = 7.5f - row * 0.85f;
            b.GetTransform().SetLocalPosition({x, y, 0});
            auto& sr = b.AddComponent<SpriteRenderer>(kBubbles[(row * 3 + col) % 7]);
            sr.SetSize(Vec2{0.98f, 0.98f});
            sr.SetSortingLayerName("Bubble");
            sr.SetSortingOrder(row + 1);
        }
    }
    auto& aim = GameObject::Create("Aim").AddComponent<LineRenderer>();
    aim.SetPositions({{0, -7, 0}, {-4.5f, -2, 0}, {2, 4, 0}});
    aim.SetWidth(0.2f);
    aim.SetTexture("dot", 0.5f);
    aim.SetSortingLayerName("Effect");
}

void DrawHud(Renderer& r, int frame) {
    // 150 quads: top bar, goal panel, item buttons with icons, stars, energy bar, badges.
    int quads = 0;
    auto sprite = [&](const char* name, Rect rect, bool sliced = false, Color c = Color::White()) {
        SpriteDraw d;
        d.sprite = name;
        d.quad = Quad::FromRect(rect);
        d.sliced = sliced;
        d.color = c;
        r.DrawSprite(d);
        ++quads;
    };
    sprite("panel_dark", {0, 0, 1080, 180}, true);
    sprite("panel", {340, 20, 400, 140}, true);
    for (int i = 0; i < 3; ++i) sprite(i < 2 ? "star" : "star_empty", {380.f + i * 110, 120, 80, 80});
    sprite("energy_bar", {90, 1780, 900, 60}, true);
    for (int i = 0; i < 4; ++i) {
        sprite("button_blue", {60.f + i * 250, 1620, 200, 130}, true);
        sprite(kIcons[i + 2], {110.f + i * 250, 1630, 100, 100});
    }
    while (quads < 150) {
        int i = quads;
        sprite(kIcons[i % 10], {20.f + (i % 20) * 52, 200.f + (i / 20) * 52, 44, 44}, false,
               Color::White().WithAlpha(0.9f));
    }
    // 40 texts: labels that stay, and counters that change each frame.
    static const std::string labels[] = {"Level 12", "Score", "Goal", "Shots", "Pause", "Rocket", "Laser", "Bomb"};
    for (int i = 0; i < 40; ++i) {
        TextDraw t;
        std::string s = i < 4 ? std::to_string(frame * 10 + i) : labels[i % 8];
        if (i % 10 == 9) s = "<b>x</b><color=#ffcc00>" + std::to_string(i) + "</color>";
        t.text = s;
        t.rect = {20.f + (i % 5) * 210, 240.f + (i / 5) * 170, 200, 60};
        t.fontSize = 28.f + (i % 3) * 8;
        t.align = TextAlign::Center;
        r.DrawText(t);
    }
}

void BM_BattleFrame(benchmark::State& state) {
    SdlRendererOptions o;
    o.width = 1080;
    o.height = 1920;
    o.offscreen = true;
    auto renderer = SdlRenderer::Create(o);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    BuildBattle();
    int frame = 0;
    int token = RenderPipeline::AddOverlayPass(0, [&](Renderer& r) { DrawHud(r, frame); });
    // Warm the caches the way the first frames of a battle do.
    for (int i = 0; i < 5; ++i) RenderPipeline::RenderFrame(*renderer);
    for (auto _ : state) {
        ++frame;
        RenderPipeline::RenderFrame(*renderer);
    }
    // BUBBLE_BENCH_PNG=file keeps the last frame for a look.
    if (const char* png = std::getenv("BUBBLE_BENCH_PNG")) renderer->SavePng(png);
    RenderPipeline::RemoveOverlayPass(token);
    World::Clear();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
