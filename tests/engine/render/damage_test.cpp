// Frames drawn by damage rectangles: only what changed is drawn, and the picture equals the
// same frame drawn whole, pixel for pixel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/redraw.h"
#include "engine/render/frame_record.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"
#include "tests/support/pixels.h"

namespace engine {
namespace {

TEST(MergeDamage, JoinsWhatOverlapsOrLiesCloseAndKeepsTheCount) {
    struct Case {
        const char* what;
        std::vector<PixelRect> boxes;
        int maxRects;
        std::vector<PixelRect> want;
    };
    const Case cases[] = {
        {"empty boxes are dropped", {{0, 0, 0, 10}, {5, 5, 10, 10}}, 8, {{5, 5, 10, 10}}},
        {"overlapping boxes become their bounds", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 8, {{0, 0, 15, 15}}},
        {"far boxes stay apart", {{0, 0, 10, 10}, {500, 900, 10, 10}}, 8, {{0, 0, 10, 10}, {500, 900, 10, 10}}},
        {"close boxes join", {{0, 0, 100, 100}, {104, 0, 100, 100}}, 8, {{0, 0, 204, 100}}},
        {"too many: the cheapest pair joins",
         {{0, 0, 10, 10}, {300, 0, 10, 10}, {320, 0, 10, 10}},
         1,
         {{0, 0, 330, 10}}},
        {"the count is kept by joining the nearest",
         {{0, 0, 100, 10}, {0, 200, 100, 10}, {40, 60, 20, 20}},
         2,
         {{0, 0, 100, 80}, {0, 200, 100, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<PixelRect> got = MergeDamage(c.boxes, c.maxRects);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (const PixelRect& w : c.want) {
            EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << c.what << ": missing " << w.x << "," << w.y << " "
                                                                       << w.w << "x" << w.h;
        }
        // Whatever was joined, every box is still covered.
        for (const PixelRect& b : c.boxes) {
            if (b.IsEmpty()) continue;
            bool covered = false;
            for (const PixelRect& g : got) {
                covered |= g.x <= b.x && g.y <= b.y && g.x + g.w >= b.x + b.w && g.y + g.h >= b.y + b.h;
            }
            EXPECT_TRUE(covered) << c.what;
        }
    }
}

// The software path offscreen, and OpenGL windows where a display offers them (run by hand
// with a display: SDL_VIDEODRIVER=x11; under the test runner's dummy driver it is skipped).
enum class Backend { Software, OpenGl };

// Two outputs of one scene: `part` draws by damage, `whole` draws every frame whole.
class DamageFrameTest : public test::RenderFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RenderPipeline::ForgetKeptFrames();
        SdlRendererOptions o;
        o.width = 300;
        o.height = 400;
        o.offscreen = GetParam() == Backend::Software;
        o.backend = WindowBackend::Accelerated;
        o.windowWidth = 300;
        o.windowHeight = 400;
        o.resizable = false;
        o.vsync = false;
        part = SdlRenderer::Create(o);
        whole = SdlRenderer::Create(o);
        ASSERT_TRUE(part && whole);
        if (GetParam() == Backend::OpenGl && (part->IsOffscreen() || part->IsSoftwareWindow())) {
            GTEST_SKIP() << "no OpenGL window here";
        }
        ASSERT_EQ(part->Width(), 300);
        ASSERT_EQ(part->Height(), 400);
        Camera::SetScreenSize({300, 400});
        // 400 px over 10 units: 40 px a unit, world (0, 0) at pixel (150, 200).
        MakeCamera({0, 0}, 5).SetBackgroundColor(Color::FromBytes(10, 20, 30));
    }

    SpriteRenderer& AddSprite(const char* name, const char* sprite, Vec2 at, float size, Color color = Color::White()) {
        auto& go = GameObject::Create(name);
        go.GetTransform().SetPosition({at.x, at.y, 0});
        auto& s = go.AddComponent<SpriteRenderer>(sprite);
        s.SetSize(Vec2{size, size});
        s.SetColor(color);
        return s;
    }

    // Draws the frame on both outputs; empty when their pixels agree, else where they part.
    std::string DrawBoth() {
        RenderPipeline::SetDrawByDamage(true);
        RenderPipeline::RenderFrame(*part);
        reused = RenderPipeline::LastReusedDraws();
        damage = RenderPipeline::LastDamage();
        drewWhole = RenderPipeline::LastFrameWhole();
        RenderPipeline::SetDrawByDamage(false);
        RenderPipeline::RenderFrame(*whole);
        RenderPipeline::SetDrawByDamage(true);
        return test_world::PixelDifference(part->ReadPixels(), whole->ReadPixels(), part->Width());
    }
    int64_t DamageArea() const {
        int64_t area = 0;
        for (const PixelRect& r : damage) area += r.Area();
        return area;
    }

    std::unique_ptr<SdlRenderer> part;
    std::unique_ptr<SdlRenderer> whole;
    std::vector<PixelRect> damage;
    bool drewWhole = true;
    size_t reused = 0;
};

TEST_P(DamageFrameTest, EachChangeDrawsLittleAndMatchesTheWholeFrame) {
    auto& mover = AddSprite("mover", "white", {-2, 3}, 1.f, Color::FromBytes(230, 20, 20));
    auto& bubble = AddSprite("bubble", "bubble_blue", {1, 1}, 1.6f);
    auto& tilted = AddSprite("tilted", "bubble_red", {0, -2}, 2.f);
    tilted.GetGameObject().GetTransform().SetEulerZ(30.f);
    auto& line = GameObject::Create("line").AddComponent<LineRenderer>();
    line.SetPositions({{-3, -4, 0}, {3, -4, 0}});
    line.SetWidth(0.2f);
    std::string label = "12";
    RenderPipeline::AddOverlayPass(0, [&label](Renderer& r) {
        r.FillRoundedRect({20, 20, 120, 50}, 12, Color::FromBytes(40, 160, 90));
        TextDraw t;
        t.text = label;
        t.rect = {20, 20, 120, 50};
        t.fontSize = 36;
        t.align = TextAlign::Center;
        t.valign = TextVAlign::Middle;
        r.DrawText(t);
        r.StrokeCircle({250, 60}, 25, 4, Color::FromBytes(250, 220, 60));
    });
    ASSERT_EQ(DrawBoth(), "");
    EXPECT_TRUE(drewWhole) << "the first frame has nothing to keep";

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a sprite moves", [&] { mover.GetGameObject().GetTransform().SetPosition({-1, 3, 0}); }},
        {"a sprite changes colour", [&] { bubble.SetColor(Color::FromBytes(200, 255, 200)); }},
        {"a label's text changes", [&] { label = "11"; }},
        {"a sprite moves over a rotated one", [&] { mover.GetGameObject().GetTransform().SetPosition({0.3f, -1.6f, 0}); }},
        {"a rotated sprite turns", [&] { tilted.GetGameObject().GetTransform().SetEulerZ(35.f); }},
        {"a line moves", [&] { line.SetPositions({{-3, -4.2f, 0}, {3, -3.8f, 0}}); }},
        {"an object goes", [&] { bubble.GetGameObject().SetActive(false); }},
        {"an object comes back", [&] { bubble.GetGameObject().SetActive(true); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(DrawBoth(), "") << step.what;
        EXPECT_FALSE(drewWhole) << step.what;
        EXPECT_GT(DamageArea(), 0) << step.what;
        EXPECT_LT(DamageArea(), 300 * 400 / 6) << step.what << " drew more than the change";
    }
}

TEST_P(DamageFrameTest, AFrameLikeTheLastDrawsNothing) {
    auto& mover = AddSprite("mover", "white", {-2, 3}, 1.f);
    ASSERT_EQ(DrawBoth(), "");
    // Moved away and back between two frames: marked, but nothing on screen differs.
    mover.GetGameObject().GetTransform().SetPosition({0, 0, 0});
    mover.GetGameObject().GetTransform().SetPosition({-2, 3, 0});
    ASSERT_TRUE(Redraw::Pending());
    EXPECT_FALSE(RenderPipeline::RenderFrameIfChanged(*part));
    EXPECT_TRUE(RenderPipeline::LastDamage().empty());
    EXPECT_FALSE(Redraw::Pending());
}

// The software path swaps a sprite drawn at one size for a resampled copy after a few
// frames; that happens to a sprite outside the damage too, and it must show there as it
// does in a whole frame.
TEST_P(DamageFrameTest, ASpriteThatGetsItsResampledCopyOutsideTheDamageMatches) {
    AddSprite("still", "bubble_blue", {1, -2}, 1.7f);
    // The same sprite at the same size twice: both change look in the frame the copy comes.
    AddSprite("twin", "bubble_blue", {-1, -2}, 1.7f);
    auto& mover = AddSprite("mover", "white", {-3, 3}, 0.5f);
    for (int frame = 0; frame < 8; ++frame) {
        mover.GetGameObject().GetTransform().SetPosition({-3.f + 0.1f * static_cast<float>(frame), 3, 0});
        ASSERT_EQ(DrawBoth(), "") << "frame " << frame;
    }
}

TEST_P(DamageFrameTest, ACopyMadeByALaterDrawChangesTheEarlierDrawsOfItsSizeToo) {
    AddSprite("first", "bubble_blue", {-1, -2}, 1.3f);
    ASSERT_EQ(DrawBoth(), "");
    // Drawn after the first: its use makes the copy, which the first shows as well.
    AddSprite("second", "bubble_blue", {1.5f, 2}, 1.3f);
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(DrawBoth(), "") << "frame " << frame << " after";
}

// The world's draws are taken from the last frame while nothing in it changed, and drawn
// anew once the camera moves or a sprite is made or changed.
TEST_P(DamageFrameTest, TheWorldIsTakenFromTheLastFrameOnlyWhileItStaysStill) {
    AddSprite("left", "bubble_blue", {-1, 0}, 1.5f);
    auto& right = AddSprite("right", "bubble_red", {1.5f, 1}, 1.5f);
    std::string label = "3";
    RenderPipeline::AddOverlayPass(0, [&label](Renderer& r) {
        TextDraw t;
        t.text = label;
        t.rect = {20, 20, 120, 50};
        t.fontSize = 36;
        r.DrawText(t);
    });
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(DrawBoth(), "");
    Camera& cam = *Camera::Main();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool worldTaken;
    };
    const Step steps[] = {
        {"only the overlay changes", [&] { label = "2"; }, true},
        {"the camera moves", [&] { cam.GetGameObject().GetTransform().SetPosition({0.5f, 0.25f, -10}); }, false},
        {"a sprite changes colour", [&] { right.SetColor(Color::FromBytes(120, 250, 120)); }, false},
        {"a sprite is made", [&] { AddSprite("new", "bubble_blue", {0, -2}, 1.f); }, false},
        {"nothing changes but the overlay again", [&] { label = "1"; }, true},
    };
    for (const Step& step : steps) {
        step.change();
        ASSERT_EQ(DrawBoth(), "") << step.what;
        EXPECT_EQ(reused > 0, step.worldTaken) << step.what;
    }
}

// The software path's resampled copies, drawn one sprite a frame as the pipeline does:
// readied, then drawn.
class ResampledCopies : public ::testing::Test {
protected:
    void SetUp() override {
        SdlRendererOptions o;
        o.width = 300;
        o.height = 400;
        o.offscreen = true;
        r = SdlRenderer::Create(o);
        ASSERT_TRUE(r);
    }
    // One frame drawing the sprite as a square of this size; the handle that readies it
    // again (0: none).
    uint64_t FrameAt(float size) {
        SpriteDraw d;
        d.sprite = "bubble_blue";
        d.quad.corners[0] = {100, 100 + size};
        d.quad.corners[1] = {100, 100};
        d.quad.corners[2] = {100 + size, 100};
        d.quad.corners[3] = {100 + size, 100 + size};
        std::optional<uint64_t> again;
        r->PrepareSprite(d, again);
        r->BeginFrame();
        r->DrawSprite(d);
        r->EndFrame();
        return again.value_or(0);
    }
    // Whether that frame made a copy.
    bool MadeAt(float size) {
        const uint64_t copies = r->CopiesMade();
        FrameAt(size);
        return r->CopiesMade() != copies;
    }

    test_world::EngineWorld world;
    std::unique_ptr<SdlRenderer> r;
};

// A copy is made for a size held frame after frame, never for the sizes a pulsing sprite
// passes through (each would be resampled once for nothing).
TEST_F(ResampledCopies, OnlyASizeHeldFrameAfterFrameGetsOne) {
    // Two sizes in turn, each seen every other frame.
    for (int frame = 0; frame < 12; ++frame) {
        EXPECT_FALSE(MadeAt(frame % 2 == 0 ? 61.f : 67.f)) << "frame " << frame;
    }
    int madeAt = -1;
    for (int frame = 0; frame < 6 && madeAt < 0; ++frame) {
        if (MadeAt(73.f)) madeAt = frame;
    }
    EXPECT_EQ(madeAt, 2) << "the third frame at one size makes its copy";
}

TEST_F(ResampledCopies, ACopyDroppedForRoomIsNoLongerReachedByItsHandle) {
    for (int frame = 0; frame < 3; ++frame) FrameAt(50.f);
    const uint64_t first = FrameAt(50.f);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(r->PrepareAgain(first)) << "a copy that stays is readied by its handle";
    // Enough other sizes, each held long enough for its copy, to make room by dropping.
    uint64_t last = 0;
    for (int size = 60; size < 500; ++size) {
        for (int frame = 0; frame < 3; ++frame) last = FrameAt(static_cast<float>(size));
    }
    EXPECT_FALSE(r->PrepareAgain(first)) << "the dropped copy's handle reaches nothing";
    EXPECT_FALSE(r->ChangedLook(first));
    EXPECT_TRUE(r->PrepareAgain(last));
}

INSTANTIATE_TEST_SUITE_P(Backends, DamageFrameTest, ::testing::Values(Backend::Software, Backend::OpenGl),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param == Backend::Software ? "Software" : "OpenGl");
                         });

}  // namespace
}  // namespace engine
