// The software path on a battle frame at 1080 x 1920, offscreen (nothing presented): the
// whole frame against one 120 x 120 rectangle of it. The rectangle should cost at most a
// tenth of the whole frame.
//   BM_WholeFrame       the frame recorded and drawn whole
//   BM_OneRectangle     the recorded frame drawn inside one 120 x 120 rectangle
//   BM_OneChangeInFrame a 114 px square that changes colour each frame: recorded, compared
//                       with the last frame and drawn by damage (one 120 x 120 rectangle)
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "bench/support/battle_start.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/frame_record.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct BattleFrame {
    engine::test::HeadlessEngine eng;
    std::unique_ptr<engine::SdlRenderer> renderer;

    bool Start(benchmark::State& state) {
        engine::SdlRendererOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.offscreen = true;
        renderer = engine::SdlRenderer::Create(options);
        if (!renderer) {
            state.SkipWithError("no renderer");
            return false;
        }
        engine::Camera::SetScreenSize(renderer->Size());
        Common::Loader::LoadConfig();
        Battle::RegisterBattleScene();
        Common::Global::BattleData::levelId = 4;
        if (!bench::StartBattle(eng, state)) return false;
        eng.Step(120);
        // Warm the sprite, text and resampling caches as the first frames of a battle do.
        engine::RenderPipeline::SetDrawByDamage(false);
        for (int i = 0; i < 5; ++i) engine::RenderPipeline::RenderFrame(*renderer);
        engine::RenderPipeline::SetDrawByDamage(true);
        return true;
    }
};

void BM_WholeFrame(benchmark::State& state) {
    BattleFrame f;
    if (!f.Start(state)) return;
    engine::RenderPipeline::SetDrawByDamage(false);
    for (auto _ : state) engine::RenderPipeline::RenderFrame(*f.renderer);
    engine::RenderPipeline::SetDrawByDamage(true);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_OneRectangle(benchmark::State& state) {
    BattleFrame f;
    if (!f.Start(state)) return;
    engine::FrameRecorder frame;
    frame.Start(*f.renderer, f.renderer.get());
    frame.BeginFrame();
    engine::RenderPipeline::RenderFrame(frame);
    const engine::PixelRect rect{480, 900, 120, 120};
    for (auto _ : state) {
        f.renderer->BeginPartialFrame({&rect, 1});
        f.renderer->PushClipRect({480, 900, 120, 120});
        frame.Replay(*f.renderer, &rect);
        f.renderer->PopClipRect();
        f.renderer->EndFrame();
    }
}
BENCHMARK(BM_OneRectangle)->Unit(benchmark::kMicrosecond);

void BM_OneChangeInFrame(benchmark::State& state) {
    BattleFrame f;
    if (!f.Start(state)) return;
    engine::Camera* cam = engine::Camera::Main();
    float ppu = kHeight / (2.f * (cam ? cam->OrthographicSize() : 5.f));
    auto& go = engine::GameObject::Create("BenchSquare");
    auto& square = go.AddComponent<engine::SpriteRenderer>("white");
    square.SetSize(engine::Vec2{114.f / ppu, 114.f / ppu});
    engine::RenderPipeline::RenderFrame(*f.renderer);
    bool red = false;
    int64_t area = 0;
    for (auto _ : state) {
        red = !red;
        square.SetColor(red ? engine::Color::FromBytes(230, 30, 30) : engine::Color::FromBytes(30, 30, 230));
        engine::RenderPipeline::RenderFrame(*f.renderer);
        for (const engine::PixelRect& r : engine::RenderPipeline::LastDamage()) area += r.Area();
    }
    state.counters["pixels_drawn"] = benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneChangeInFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
