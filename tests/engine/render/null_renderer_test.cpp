/*
 * Checks the renderer that records draw calls instead of painting them, then uses its record to
 * inspect what the render pipeline, sprites and lines send out. Some tests open and close a frame
 * by hand; the others build a scene, call RenderFrame and read the calls afterwards. The record
 * holds one frame at a time, so it has to be read before the next frame begins.
 */
#include "engine/render/null_renderer.h"

#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using NullRendererTest = test::RenderFixture;

TEST_F(NullRendererTest, RecordsCallsOfTheFrame) {
    NullRenderer r(100, 200);
    r.BeginFrame();
    r.Clear(Color::Blue());
    SpriteDraw d;
    d.sprite = "bubble_red";
    d.quad = Quad::FromRect({10, 10, 20, 20});
    d.fill = Fill{FillMethod::Radial360, 0.25f, 2, true};
    r.DrawSprite(d);
    r.FillRoundedRect({0, 0, 50, 20}, 5, Color::Red());
    r.DrawLine({0, 0}, {10, 10}, 2, Color::Green());
    TextDraw t;
    t.text = "Score: 10";
    r.DrawText(t);
    r.PushClipRect({0, 0, 10, 10});
    EXPECT_EQ(r.ClipDepth(), 1);
    r.PopClipRect();
    r.EndFrame();

    // The four calls are the sprite, the rounded rectangle, the line and the text. The clear and
    // the clip push and pop are not counted, and a single line is recorded as a polyline.
    EXPECT_EQ(r.CallCount(), 4);
    EXPECT_EQ(r.Count(NullRenderer::Kind::Sprite), 1);
    EXPECT_EQ(r.Count(NullRenderer::Kind::Polyline), 1);
    EXPECT_EQ(r.LastText(), "Score: 10");
    EXPECT_EQ(r.LastSprite(), "bubble_red");
    EXPECT_EQ(r.Calls()[0].fill.method, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(r.Calls()[0].fill.amount, 0.25f);
    EXPECT_EQ(r.LastClearColor(), Color::Blue());
    EXPECT_EQ(r.FrameCount(), 1);
    // The red rectangle covers this point, yet the clear colour comes back, because draws are
    // recorded and not painted.
    EXPECT_EQ(r.PixelAt(5, 5), Color::Blue());
}

TEST_F(NullRendererTest, IgnoresDrawsOutsideAFrameAndStartsEachFrameEmpty) {
    NullRenderer r;
    r.FillCircle({0, 0}, 3, Color::White());
    // A draw before BeginFrame leaves no record but is counted as ignored.
    EXPECT_EQ(r.CallCount(), 0);
    EXPECT_EQ(r.IgnoredCalls(), 1);
    EXPECT_TRUE(r.ReadPixels().empty());
    r.BeginFrame();
    r.FillCircle({0, 0}, 3, Color::White());
    r.EndFrame();
    r.BeginFrame();
    EXPECT_EQ(r.CallCount(), 0);
    r.EndFrame();
}

TEST_F(NullRendererTest, RenderFrameDrawsWorldThenOverlaysInOrder) {
    MakeCamera({0, 0}, 5);
    auto& go = GameObject::Create("bubble");
    go.AddComponent<SpriteRenderer>("bubble_blue");
    auto& line = GameObject::Create("aim").AddComponent<LineRenderer>();
    line.SetPositions({{0, 0, 0}, {0, 3, 0}});

    std::vector<std::string> log;
    RenderPipeline::AddOverlayPass(20, [&](Renderer& r) {
        log.push_back("late");
        TextDraw t;
        t.text = "hud";
        r.DrawText(t);
    });
    int early = RenderPipeline::AddOverlayPass(10, [&](Renderer&) { log.push_back("early"); });
    // This pass shares the number 20 with the one that logs "late"; passes with equal numbers run
    // in the order they were added.
    RenderPipeline::AddOverlayPass(20, [&](Renderer&) { log.push_back("late2"); });

    NullRenderer r(1080, 1920);
    RenderPipeline::RenderFrame(r);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "late2"}));
    // Two of the three passes only write to the log, so the calls are the sprite, the line and one
    // text, with the world drawn before the overlay.
    ASSERT_EQ(r.CallCount(), 3);
    EXPECT_EQ(r.Calls()[0].kind, NullRenderer::Kind::Sprite);
    EXPECT_EQ(r.Calls()[0].space, Space::World);
    EXPECT_EQ(r.Calls()[1].kind, NullRenderer::Kind::Polyline);
    EXPECT_EQ(r.Calls()[2].kind, NullRenderer::Kind::Text);
    EXPECT_EQ(RenderPipeline::LastWorldDrawCount(), 2);

    RenderPipeline::RemoveOverlayPass(early);
    log.clear();
    RenderPipeline::RenderFrame(r);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "late2"}));
}

TEST_F(NullRendererTest, APassRemovingItselfDoesNotBreakTheFrame) {
    std::vector<int> ran;
    int token = 0;
    // The lambda captures the token by reference because its value is known only once
    // AddOverlayPass has returned, which is before a frame runs the pass.
    token = RenderPipeline::AddOverlayPass(0, [&](Renderer&) {
        ran.push_back(1);
        RenderPipeline::RemoveOverlayPass(token);
    });
    RenderPipeline::AddOverlayPass(1, [&](Renderer&) { ran.push_back(2); });
    NullRenderer r;
    RenderPipeline::RenderFrame(r);
    RenderPipeline::RenderFrame(r);
    // Pass 1 removes itself during the first frame, and pass 2 must still run in that same frame.
    // The second frame then runs pass 2 alone, which gives 1, 2, 2.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 2}));
}

TEST_F(NullRendererTest, SpriteQuadFollowsTransformSizeAndPivot) {
    auto& go = GameObject::Create("s");
    go.GetTransform().SetPosition({2, 1, 0});
    go.GetTransform().SetLocalScale({2, 2, 1});
    go.GetTransform().SetEulerZ(90);
    auto& sr = go.AddComponent<SpriteRenderer>("bubble_red");
    EXPECT_NEAR(sr.Size().x, 1.28f, 1e-5f);  // 128 px at 100 px per unit
    sr.SetSize(Vec2{1, 0.5f});
    Quad q = sr.WorldQuad();
    // Bottom-left of a 1 x 0.5 box, scaled 2 and turned 90 degrees counter-clockwise.
    EXPECT_NEAR(q.corners[0].x, 2 + 0.5f, 1e-4f);
    // The local corner (-0.5, -0.25) scales to (-1, -0.5), turns to (0.5, -1) and moves by (2, 1)
    // to (2.5, 0). Corner 2 is the opposite one and ends at (1.5, 2).
    EXPECT_NEAR(q.corners[0].y, 1 - 1.f, 1e-4f);
    EXPECT_NEAR(q.corners[2].x, 2 - 0.5f, 1e-4f);
    EXPECT_NEAR(q.corners[2].y, 1 + 1.f, 1e-4f);
}

TEST_F(NullRendererTest, TexturedLineStampsEvenlyAcrossCorners) {
    MakeCamera({0, 0}, 5);
    auto& line = GameObject::Create("aim").AddComponent<LineRenderer>();
    line.SetWidth(0.2f);
    line.SetTexture("dot", 1.f);
    // 2.5 units up, then 2.5 across: stamps at 0, 1, 2, then 3 and 4 past the corner, and 5.
    line.SetPositions({{0, 0, 0}, {0, 2.5f, 0}, {2.5f, 2.5f, 0}});
    NullRenderer r;
    RenderPipeline::RenderFrame(r);
    ASSERT_EQ(r.Count(NullRenderer::Kind::Sprite), 6);
    auto centre = [&](int i) {
        const Quad& q = r.Calls()[i].quad;
        return (q.corners[0] + q.corners[2]) * 0.5f;
    };
    // The spacing carries over the corner: stamp 3 lies 3 units along the path, 0.5 past the bend
    // at 2.5. Restarting at the corner would put a stamp on the bend itself.
    EXPECT_NEAR(centre(3).x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre(3).y, 2.5f, 1e-4f);
    EXPECT_NEAR(centre(5).x, 2.5f, 1e-4f);
}

}  // namespace
}  // namespace engine
