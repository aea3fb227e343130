/*
 * Paints small scenes into memory with the software renderer and checks the colours that come out,
 * either at chosen pixels or by counting matching pixels in an area. The fixture makes a 200 x 400
 * renderer for each test; a test then either draws between BeginFrame and EndFrame itself or lets
 * RenderPipeline draw a world. Pixels are read after the frame has ended. Text measuring, the text
 * cache limit, saving to PNG and textures made from raw bytes are checked on the same kind of
 * renderer.
 */
#include <filesystem>
#include <limits>
#include <string>

#include "engine/render/image.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

// Offscreen software rendering of small scenes, checked by the colours at chosen pixels.
class OffscreenRenderTest : public test::RenderFixture {
protected:
    // The base SetUp runs first, then the renderer is made. A null renderer stops the setup here,
    // before the next check would dereference it.
    void SetUp() override {
        RenderFixture::SetUp();
        SdlRendererOptions o;
        o.width = 200;
        o.height = 400;
        o.offscreen = true;
        renderer = SdlRenderer::Create(o);
        ASSERT_TRUE(renderer);
        ASSERT_TRUE(renderer->IsOffscreen());
    }

    // Within a couple of steps of 255 per channel, alpha ignored.
    static bool Near(Color got, Color want, float tolerance = 0.03f) {
        // The default tolerance of 0.03 lets a channel be off by up to 7 of its 255 steps, which
        // leaves room for rounding in blends and edges.
        return std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
               std::fabs(got.b - want.b) <= tolerance;
    }
    static std::string Str(Color c) {
        return "(" + std::to_string(Color::ToByte(c.r)) + "," + std::to_string(Color::ToByte(c.g)) + "," +
               std::to_string(Color::ToByte(c.b)) + ")";
    }
    // A mismatch is reported without ending the test, so one run shows the wrong points together,
    // each with the colour found and the colour wanted.
    void ExpectPixel(int x, int y, Color want, const char* what) {
        Color got = renderer->PixelAt(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at " << x << "," << y << ": got " << Str(got) << " want " << Str(want);
    }
    // The right and bottom edges are excluded, so {0, 0, 100, 50} and {100, 0, 100, 50} share no
    // pixel. Fractions in the area are cut off, and each pixel that passes the test adds one.
    int CountPixels(const Rect& area, const std::function<bool(Color)>& test) {
        int n = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.YMax()); ++y) {
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.XMax()); ++x) n += test(renderer->PixelAt(x, y));
        }
        return n;
    }

    std::unique_ptr<SdlRenderer> renderer;
    const Color bg = Color::FromBytes(10, 20, 30);
    const Color red = Color::FromBytes(230, 20, 20);
    const Color blue = Color::FromBytes(20, 40, 230);
    const Color green = Color::FromBytes(20, 220, 40);
};

TEST_F(OffscreenRenderTest, SceneWithSortingLineAndText) {
    SortingLayers::Add("Bubble");
    // 400 px tall over 10 units: 40 px per unit, world (0, 0) at pixel (100, 200).
    MakeCamera({0, 0}, 5).SetBackgroundColor(bg);
    auto& a = GameObject::Create("red").AddComponent<SpriteRenderer>("white");
    a.SetColor(red);
    a.SetSize(Vec2{2, 2});
    a.SetSortingLayerName("Bubble");
    // Red is made first but has the higher order, so its place on top comes from the order and not
    // from creation.
    a.SetSortingOrder(2);
    auto& bObj = GameObject::Create("blue");
    bObj.GetTransform().SetPosition({1, 0, 0});
    auto& b = bObj.AddComponent<SpriteRenderer>("white");
    b.SetColor(blue);
    b.SetSize(Vec2{2, 2});
    b.SetSortingLayerName("Bubble");
    b.SetSortingOrder(1);
    auto& line = GameObject::Create("line").AddComponent<LineRenderer>();
    line.SetPositions({{-2, -3, 0}, {2, -3, 0}});
    line.SetWidth(0.25f);
    line.SetColor(green);
    RenderPipeline::AddOverlayPass(0, [](Renderer& r) {
        TextDraw t;
        t.text = "Hello";
        t.rect = {10, 10, 180, 60};
        t.fontSize = 40;
        t.color = Color::White();
        r.DrawText(t);
    });

    RenderPipeline::RenderFrame(*renderer);
    // Red spans x 60 to 140 and blue 100 to 180, so they overlap from 100 to 140 and x = 120 tests
    // which is on top. The line at y = -3 lands on row 320 and is 0.25 * 40 = 10 px thick, so row
    // 330 is already background.
    ExpectPixel(80, 200, red, "red alone");
    ExpectPixel(160, 200, blue, "blue alone");
    ExpectPixel(120, 200, red, "overlap, red has the higher order");
    ExpectPixel(100, 320, green, "line");
    ExpectPixel(100, 330, bg, "below the line");
    ExpectPixel(5, 395, bg, "background");
    int bright = CountPixels({10, 10, 180, 60}, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    EXPECT_GT(bright, 100) << "the text drew white pixels in its box";
    EXPECT_EQ(CountPixels({0, 80, 200, 40}, [](Color c) { return c.r > 0.9f && c.g > 0.9f; }), 0)
        << "and none below it";

    // Swapping the orders puts blue on top; a different layer beats any order.
    b.SetSortingOrder(3);
    RenderPipeline::RenderFrame(*renderer);
    ExpectPixel(120, 200, blue, "overlap, blue now higher");
    // The sprite names the layer before the layer is added, and the next frame still sorts by it.
    // Red keeps order 2 against blue's 3, so only the layer can put it on top.
    a.SetSortingLayerName("UI");
    SortingLayers::Add("UI");
    RenderPipeline::RenderFrame(*renderer);
    ExpectPixel(120, 200, red, "overlap, red in a later layer");
}

TEST_F(OffscreenRenderTest, FlipRotationAndAlpha) {
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    // A half disc (left half opaque), mirrored: the opaque half moves to the right.
    SpriteDraw d;
    d.sprite = "half_circle";
    d.quad = Quad::FromRect({0, 0, 100, 100});
    d.color = red;
    renderer->DrawSprite(d);
    d.quad = Quad::FromRect({100, 0, 100, 100});
    // The same draw is reused, so what is set here stays set until it is changed; the flip has to
    // be undone before the rotated draw. The mirroring happens inside the quad, which stays at x
    // 100 to 200.
    d.flipX = true;
    renderer->DrawSprite(d);
    // Rotated 90 degrees counter-clockwise: the left half becomes the bottom half.
    d.flipX = false;
    d.quad = Quad::FromCenter({50, 150}, {100, 100}, 90.f);
    d.color = green;
    renderer->DrawSprite(d);
    // Half transparent white over black.
    d.sprite = "white";
    d.quad = Quad::FromRect({100, 100, 100, 100});
    d.color = Color::White().WithAlpha(0.5f);
    renderer->DrawSprite(d);
    renderer->EndFrame();

    ExpectPixel(25, 50, red, "plain: left half");
    ExpectPixel(75, 50, Color::Black(), "plain: right half empty");
    ExpectPixel(175, 50, red, "flipped: right half");
    ExpectPixel(125, 50, Color::Black(), "flipped: left half empty");
    ExpectPixel(50, 180, green, "rotated: bottom half");
    ExpectPixel(50, 120, Color::Black(), "rotated: top half empty");
    // Half of 255 is 127.5, so 128 per channel is within the tolerance.
    ExpectPixel(150, 150, Color::FromBytes(128, 128, 128), "half alpha");
}

TEST_F(OffscreenRenderTest, UprightAndRotatedDrawsKeepTheirOrder) {
    // Upright copies and fills take the fast path, rotated ones go through SDL: the order
    // of the calls still decides what is on top, across many bands of rows.
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    SpriteDraw d;
    d.sprite = "white";
    d.color = red;
    d.quad = Quad::FromRect({0, 0, 200, 400});
    renderer->DrawSprite(d);
    d.color = green;
    d.quad = Quad::FromCenter({100, 200}, {120, 300}, 30.f);
    renderer->DrawSprite(d);
    // A fill with radius 0 is a plain upright rectangle. It comes between two rotated sprites, so
    // gathering either kind of draw to the front or back of the frame would change the picture.
    renderer->FillRoundedRect({90, 190, 20, 20}, 0, blue);
    d.color = red;
    d.quad = Quad::FromCenter({100, 300}, {10, 10}, 45.f);
    renderer->DrawSprite(d);
    renderer->EndFrame();
    ExpectPixel(5, 5, red, "under everything");
    // The point is 80 px above the centre. Turned back by 30 degrees it is about 40 px sideways
    // and 69 px along, inside the half sizes 60 and 150 of the green box.
    ExpectPixel(100, 120, green, "rotated over the red");
    ExpectPixel(100, 200, blue, "fill over the rotated");
    ExpectPixel(100, 300, red, "rotated over the rotated");
}

TEST_F(OffscreenRenderTest, FillAmountsShowThePartAsked) {
    struct FillCase {
        const char* name;
        // The values are the method, the amount from 0 to 1, the side the fill starts from and,
        // for radial fills, whether it runs clockwise. The number for a side depends on the
        // method: 0 is left for horizontal fills but bottom for vertical and radial ones.
        Fill fill;
        // A pixel the fill must cover, followed by one it must leave black. With 0.3 from the left
        // the fill spans x 50 to 80, so 60 is covered and 120 is not. Three quarters clockwise
        // from the bottom leave out the bottom-right quarter, where (130, 130) lies.
        Vec2 inside;
        Vec2 outside;
    };
    // A 100 x 100 box at (50, 50): left/top = 50, right/bottom = 150.
    const FillCase cases[] = {
        {"horizontal from left", {FillMethod::Horizontal, 0.3f, 0}, {60, 100}, {120, 100}},
        {"horizontal from right", {FillMethod::Horizontal, 0.3f, 1}, {140, 100}, {80, 100}},
        {"vertical from bottom", {FillMethod::Vertical, 0.3f, 0}, {100, 140}, {100, 80}},
        {"vertical from top", {FillMethod::Vertical, 0.3f, 1}, {100, 60}, {100, 120}},
        // A quarter from the top, clockwise: the top-right quarter.
        {"radial from top clockwise", {FillMethod::Radial360, 0.25f, 2, true}, {130, 70}, {70, 70}},
        {"radial from top counter-clockwise", {FillMethod::Radial360, 0.25f, 2, false}, {70, 70}, {130, 70}},
        {"radial three quarters from bottom", {FillMethod::Radial360, 0.75f, 0, true}, {70, 70}, {130, 130}},
    };
    for (const FillCase& c : cases) {
        renderer->BeginFrame();
        // Without a clear for each case, blue from the case before could still lie on the pixel
        // that has to be black.
        renderer->Clear(Color::Black());
        SpriteDraw d;
        d.sprite = "white";
        d.quad = Quad::FromRect({50, 50, 100, 100});
        d.color = blue;
        d.fill = c.fill;
        renderer->DrawSprite(d);
        renderer->EndFrame();
        ExpectPixel(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y), blue, c.name);
        ExpectPixel(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y), Color::Black(), c.name);
    }
}

TEST_F(OffscreenRenderTest, ClipRectsNestAndAnEmptyClipDrawsNothing) {
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    renderer->PushClipRect({0, 0, 100, 100});
    renderer->PushClipRect({50, 50, 100, 100});  // intersects to 50..100
    renderer->FillRoundedRect({0, 0, 200, 400}, 0, red);
    renderer->PopClipRect();
    renderer->PushClipRect({300, 300, 10, 10});  // outside the parent clip: empty
    // The fill is as large as the screen, so if an empty intersection were treated as no clip,
    // green would show at the points checked below.
    renderer->FillRoundedRect({0, 0, 200, 400}, 0, green);
    renderer->PopClipRect();
    renderer->PopClipRect();
    renderer->EndFrame();
    ExpectPixel(75, 75, red, "inside both clips");
    ExpectPixel(25, 25, Color::Black(), "outside the inner clip");
    // The point is inside the second rectangle taken alone, so it stays black only because the
    // outer clip still applies.
    ExpectPixel(120, 120, Color::Black(), "outside the outer clip");
}

TEST_F(OffscreenRenderTest, ShapesCoverWhatTheyShould) {
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    renderer->FillRoundedRect({20, 20, 160, 80}, 30, red);
    renderer->FillCircle({100, 200}, 40, green);
    renderer->StrokeCircle({100, 320}, 40, 6, blue);
    renderer->EndFrame();
    ExpectPixel(100, 60, red, "rounded rect middle");
    // The corner arc is centred on (50, 50) with radius 30, and (22, 22) is about 40 px from it,
    // so it is cut off. The side point (25, 60) lies between the arcs, where the edge is straight.
    ExpectPixel(22, 22, Color::Black(), "rounded corner cut");
    ExpectPixel(25, 60, red, "rounded rect side");
    ExpectPixel(100, 200, green, "disc centre");
    ExpectPixel(100, 245, Color::Black(), "outside the disc");
    // The point is exactly 40 px from the centre, on the ring's radius, while the centre itself
    // must stay empty.
    ExpectPixel(140, 320, blue, "ring");
    ExpectPixel(100, 320, Color::Black(), "inside the ring");
}

TEST_F(OffscreenRenderTest, RichTextColoursItsRuns) {
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    TextDraw t;
    t.text = "<color=#ff0000>RRRR</color>\n<color=#00ff00>GGGG</color>";
    t.rect = {0, 0, 200, 400};
    t.fontSize = 40;
    renderer->DrawText(t);
    renderer->EndFrame();
    auto reddish = [](Color c) { return c.r > 0.8f && c.g < 0.2f; };
    auto greenish = [](Color c) { return c.g > 0.8f && c.r < 0.2f; };
    // Both lines have the same font size, so half the measured height is where the second one
    // starts. Red is then looked for above that row and green below it.
    int lineH = static_cast<int>(renderer->MeasureText(t).height / 2);
    EXPECT_GT(CountPixels({0, 0, 200, static_cast<float>(lineH)}, reddish), 50);
    EXPECT_EQ(CountPixels({0, 0, 200, static_cast<float>(lineH)}, greenish), 0);
    EXPECT_GT(CountPixels({0, static_cast<float>(lineH), 200, static_cast<float>(lineH)}, greenish), 50);
}

TEST_F(OffscreenRenderTest, TextWrapsInsideItsBoxAndAligns) {
    TextDraw t;
    t.text = "one two three four five six";
    t.fontSize = 30;
    t.rect = {0, 0, 1000, 100};
    // Measuring works outside a frame and uses the same text, size and box fields as drawing.
    TextMetrics wide = renderer->MeasureText(t);
    EXPECT_EQ(wide.lines, 1);
    t.rect.width = 120;
    TextMetrics narrow = renderer->MeasureText(t);
    EXPECT_GT(narrow.lines, 2);
    EXPECT_LE(narrow.width, 120.f);
    // With wrapping off the 120 px width no longer breaks the text; only line breaks in the text
    // itself count. Below, \r\n makes a single break and the tab makes none, which gives two
    // lines.
    t.wrap = false;
    EXPECT_EQ(renderer->MeasureText(t).lines, 1);
    t.text = "one\r\ntwo\tthree";
    EXPECT_EQ(renderer->MeasureText(t).lines, 2);
    // Thai has no spaces between words; it still breaks to fit.
    TextDraw thai;
    thai.text = "ยินดีต้อนรับสู่เกมยิงลูกบอลสีสันสดใส";
    thai.fontSize = 30;
    thai.rect = {0, 0, 120, 400};
    TextMetrics tm = renderer->MeasureText(thai);
    EXPECT_GT(tm.lines, 1);
    EXPECT_LE(tm.width, 121.f);

    // Right alignment puts the ink at the right edge.
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    TextDraw r;
    r.text = "99";
    r.rect = {0, 0, 200, 50};
    r.fontSize = 40;
    r.align = TextAlign::Right;
    renderer->DrawText(r);
    renderer->EndFrame();
    auto lit = [](Color c) { return c.r > 0.5f; };
    // Two digits at size 40 fit in the right half of the 200 px box, so the left half must hold no
    // lit pixel. The second count guards against passing with nothing drawn.
    EXPECT_EQ(CountPixels({0, 0, 100, 50}, lit), 0);
    EXPECT_GT(CountPixels({100, 0, 100, 50}, lit), 20);
}

TEST_F(OffscreenRenderTest, TextCacheStaysBounded) {
    SdlRendererOptions o;
    o.width = 64;
    o.height = 64;
    o.offscreen = true;
    // The limit of 8 is far below the 50 different strings drawn in one frame, so older entries
    // have to go while the frame is still being drawn.
    o.textCacheEntries = 8;
    auto small = SdlRenderer::Create(o);
    ASSERT_TRUE(small);
    small->BeginFrame();
    for (int i = 0; i < 50; ++i) {
        std::string s = "n" + std::to_string(i);
        TextDraw t;
        t.text = s;
        small->DrawText(t);
    }
    small->EndFrame();
    EXPECT_LE(small->TextCacheSize(), 8u);
}

TEST_F(OffscreenRenderTest, SavedPngReadsBackTheSamePixels) {
    renderer->BeginFrame();
    renderer->Clear(bg);
    renderer->FillRoundedRect({10, 10, 50, 50}, 0, red);
    renderer->EndFrame();
    // The process id in the name keeps test runs at the same time from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer->SavePng(path));
    auto img = Image::LoadPng(path);
    // The file is removed before the image is checked, so a failed check does not leave it behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 200);
    EXPECT_EQ(img->height, 400);
    EXPECT_TRUE(Near(img->Pixel(30, 30), red));
    EXPECT_TRUE(Near(img->Pixel(100, 300), bg));
}

TEST_F(OffscreenRenderTest, RunawayCoordinatesDrawSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    SpriteDraw d;
    d.sprite = "bubble_red";
    // Sizes far past the screen, a centre that is not a number and an infinite width are each
    // drawn whole and then with a radial fill, since the fill has geometry of its own to work out.
    // The test asks that these calls return and that drawing afterwards still works.
    for (Quad q : {Quad::FromCenter({100, 100}, {1e9f, 1e9f}, 33.f), Quad::FromCenter({100, 100}, {3e9f, 3e9f}),
                   Quad::FromCenter({nan, 0}, {10, 10}), Quad::FromCenter({0, 0}, {inf, 10}, 90.f),
                   Quad::FromCenter({100, 100}, {20000, 20000}, 90.f)}) {
        d.quad = q;
        renderer->DrawSprite(d);
        d.fill = {FillMethod::Radial360, 0.5f, 0, true};
        renderer->DrawSprite(d);
        // The fill is reset so that the next quad is drawn whole first.
        d.fill = {};
    }
    renderer->FillRoundedRect({-1e12f, -1e12f, 2e12f, 2e12f}, nan, Color::Black());
    renderer->StrokeCircle({nan, 5}, 1e30f, 3, Color::White());
    renderer->StrokeRoundedRect({0, 0, inf, 10}, 3, 2, Color::White());
    TextDraw t;
    t.text = "<size=100000>huge</size>";
    t.rect = {nan, 0, 100, 100};
    renderer->DrawText(t);
    // A line reaching far off screen still shows the part that is on it.
    Vec2 far[] = {{100, 380}, {100, -1e7f}};
    // The line runs straight up column 100 from row 380, so it crosses (100, 200). It is drawn
    // after the huge sprites and so has to show on top of them.
    renderer->DrawPolyline(far, 6, green);
    Vec2 bad[] = {{nan, 0}, {5, 5}, {inf, inf}};
    renderer->DrawPolyline(bad, 6, green);
    renderer->EndFrame();
    ExpectPixel(100, 200, green, "the visible part of the far line");
}

TEST_F(OffscreenRenderTest, NineSliceKeepsBordersWhenStretched) {
    const Color border = Color::FromHex(0xC9955A);
    const Color face = Color::FromHex(0xFFF6E6);
    // The first three points expect the same colours both ways, so only x = 7 tells the two modes
    // apart: it is past a 6 px edge but inside one stretched to 6 * 200 / 128, about 9.4 px.
    for (bool sliced : {true, false}) {
        renderer->BeginFrame();
        renderer->Clear(Color::Black());
        SpriteDraw d;
        d.sprite = "panel";
        d.quad = Quad::FromRect({0, 0, 200, 100});
        d.sliced = sliced;
        renderer->DrawSprite(d);
        renderer->EndFrame();
        ExpectPixel(1, 1, Color::Black(), "rounded corner");
        ExpectPixel(100, 50, face, "middle");
        ExpectPixel(2, 50, border, "left edge");
        // The 6 px edge stays 6 px when sliced; stretched 128 -> 200 it grows to about 9.
        ExpectPixel(7, 50, sliced ? face : border, sliced ? "sliced edge width" : "stretched edge width");
    }
}

TEST_F(OffscreenRenderTest, TexturesByHandle) {
    // Four bytes a pixel, 64 in all, start as opaque white; clearing the second and third of each
    // four leaves red and alpha at 255.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = px[i + 2] = 0;  // opaque red
    TextureHandle h = renderer->CreateTexture(4, 4, px);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(renderer->TextureSize(h), Vec2(4, 4));
    // Ten bytes are too few for the 64 that a 4 x 4 texture needs, so the handle comes back
    // invalid.
    EXPECT_FALSE(renderer->CreateTexture(4, 4, std::span<const uint8_t>(px.data(), 10)).IsValid());
    renderer->BeginFrame();
    renderer->Clear(Color::Black());
    SpriteDraw d;
    d.texture = h;
    d.quad = Quad::FromRect({0, 0, 50, 50});
    renderer->DrawSprite(d);
    renderer->EndFrame();
    ExpectPixel(25, 25, Color::Red(), "texture by handle");
    renderer->DestroyTexture(h);
    // Once destroyed, the old handle can still be asked for its size and answers zero.
    EXPECT_EQ(renderer->TextureSize(h), Vec2(0, 0));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A flat image stretched over the screen (a dim, a plain panel) is drawn as a fill: the
// same pixels as the fill itself, and as the textured copy gave.
class FlatImageTest : public test::RenderFixture {};

// One renderer draws the dim and the panel as sprites, the other as fills, over the same
// background and in the same order. The two pictures are then compared byte for byte, without the
// tolerance used for single pixels elsewhere.
TEST_F(FlatImageTest, AStretchedFlatImageBlendsLikeAFill) {
    SdlRendererOptions o;
    o.width = 64;
    o.height = 96;
    o.offscreen = true;
    auto a = SdlRenderer::Create(o);
    auto b = SdlRenderer::Create(o);
    ASSERT_TRUE(a && b);
    Color dim = Color::Black().WithAlpha(0.6f);
    Color back = Color::FromBytes(200, 120, 40);
    Rect panel{8, 10, 40, 50};
    a->BeginFrame();
    a->Clear(back);
    SpriteDraw d;
    d.sprite = "white";
    d.quad = Quad::FromRect({0, 0, 64, 96});
    d.color = dim;
    a->DrawSprite(d);
    d.quad = Quad::FromRect(panel);
    d.color = Color::FromBytes(30, 200, 90);
    a->DrawSprite(d);
    a->EndFrame();
    b->BeginFrame();
    b->Clear(back);
    b->FillRoundedRect({0, 0, 64, 96}, 0.f, dim);
    b->FillRoundedRect(panel, 0.f, Color::FromBytes(30, 200, 90));
    b->EndFrame();
    EXPECT_EQ(a->ReadPixels(), b->ReadPixels());
    // The point is outside the panel, so only the dim covers it. Black at alpha 0.6 leaves 0.4 of
    // the background, which takes red from 200 to 80.
    Color outside = a->PixelAt(2, 2);
    EXPECT_NEAR(outside.r, back.r * 0.4f, 0.01f);
    EXPECT_NEAR(outside.g, back.g * 0.4f, 0.01f);
    // The panel is opaque and drawn after the dim, so its colour comes out exactly, with nothing
    // of the dim mixed in.
    EXPECT_EQ(a->PixelAt(20, 30), Color::FromBytes(30, 200, 90).WithAlpha(1.f));
}

}  // namespace
}  // namespace engine
