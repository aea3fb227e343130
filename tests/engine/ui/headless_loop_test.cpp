// The UI inside the real frame loop: an input script taps a button, and the canvas
// draws through the render pipeline's overlay pass.

#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"

namespace engine::test {
namespace {

TEST(UiInTheLoop, AnInputScriptTapsAButtonAndTheCanvasDraws) {
    HeadlessEngine eng;
    World::Clear();
    Input::Reset();
    Canvas::SetScreenSize({1080.f, 1920.f});
    NullRenderer renderer(540, 960);  // half size: the scaler maps the reference onto it
    Engine::AddHook(FramePhase::Render, [&] { RenderPipeline::RenderFrame(renderer); });
    InputScript script = InputScript::Parse("frame 5 tap 540 1700\n", "tap");
    // The script speaks reference pixels; the window is half that.
    script.SetMapping([](Vec2 reference) { return reference * 0.5f; });
    int64_t first = -1;
    Engine::AddHook(FramePhase::Input, [&] {
        if (first < 0) first = Time::FrameCount();
        script.Step(Time::FrameCount() - first, 0.0);
    });

    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<CanvasScaler>();
    canvasObject.AddComponent<GraphicRaycaster>();
    GameObject& play = GameObject::Create("Play", &canvasObject);
    RectTransform& rt = play.AddComponent<RectTransform>();
    rt.SetAnchors({0.5f, 0.f}, {0.5f, 0.f});
    rt.SetSizeDelta({400.f, 200.f});
    rt.SetAnchoredPosition({0.f, 220.f});  // centred 220 units above the bottom: y 1700 from the top
    play.AddComponent<ui::Image>().SetSprite("button_green");
    Button& button = play.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    eng.Step(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(script.IsFinished());
    EXPECT_EQ(renderer.LastSprite(), "button_green");
    World::Clear();
    UiRenderer::Uninstall();
}

}  // namespace
}  // namespace engine::test
