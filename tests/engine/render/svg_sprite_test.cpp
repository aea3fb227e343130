/*
 * Checks how SVG art is read, rasterized, served by the sprite atlas and drawn by the SDL
 * renderer. The first tests call the header reader and the rasterizer directly on text held in
 * memory. The fixture tests write files into a temporary override folder and look them up through
 * an atlas that also holds the built-in recipes, so they see which source wins for a name. The
 * last two draw through an offscreen renderer and read pixels back. Sprites are measured in design
 * pixels throughout, while the raster scale changes just the number of image pixels behind them.
 */
#include "engine/render/svg_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <cmath>
#include <string>
#include <unistd.h>

#include "engine/base/log.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_recipes.h"

namespace engine {
namespace {

// Opaque red on the left half, a half-transparent white band on the right's top quarter.
std::string SampleSvg(int w, int h, const std::string& extra = "") {
    // The comment ahead of the root holds a decoy 1 x 1 svg tag, so a reader that takes the first
    // match would report the wrong size. The text in extra goes inside the root tag straight after
    // the viewBox, so it has to begin with a space. Halves and quarters use integer division: 64 x
    // 32 gives a 32-wide red part and a band 8 high.
    return "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> in a comment is not the root -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"" + extra +
           ">\n<rect x=\"0\" y=\"0\" width=\"" + std::to_string(w / 2) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"#FF0000\"/>\n<rect x=\"" + std::to_string(w / 2) + "\" y=\"0\" width=\"" + std::to_string(w / 2) +
           "\" height=\"" + std::to_string(h / 4) + "\" fill=\"#FFFFFF\" fill-opacity=\"0.5\"/>\n</svg>\n";
}

TEST(SvgHeaderTest, ReadsTheRootSizeAndSpriteHints) {
    struct Case {
        const char* text;
        bool ok;
        float w, h;
    };
    // The accepted rows cover pixel units, single quotes, a size taken from the viewBox, line
    // breaks between attributes, and a longer tag name that merely starts with svg. The refused
    // rows cover a missing, zero, negative, non-numeric or too large size, a root tag that is
    // never closed, and text with no root.
    const Case cases[] = {
        {"<svg width=\"128\" height=\"64\">", true, 128, 64},
        {"<svg width='40px' height='20px'>", true, 40, 20},
        {"<svg viewBox=\"0 0 30 10\">", true, 30, 10},
        {"<svg\n  height=\"7\"\n  width=\"9\"\n>", true, 9, 7},
        {"<svgx width=\"5\" height=\"5\"><svg width=\"6\" height=\"8\">", true, 6, 8},
        {"<svg>", false, 0, 0},
        {"<svg width=\"0\" height=\"10\">", false, 0, 0},
        {"<svg width=\"-4\" height=\"10\">", false, 0, 0},
        {"<svg width=\"abc\" height=\"10\">", false, 0, 0},
        {"<svg width=\"99999\" height=\"10\">", false, 0, 0},
        {"<svg width=\"10\" height=\"10\"", false, 0, 0},
        {"no svg here", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<SvgHeader> h = ReadSvgHeader(c.text);
        // This has to be an ASSERT: a refused header holds no value, and the size checks below
        // dereference it.
        ASSERT_EQ(h.has_value(), c.ok) << c.text;
        if (!h) continue;
        EXPECT_FLOAT_EQ(h->width, c.w) << c.text;
        EXPECT_FLOAT_EQ(h->height, c.h) << c.text;
    }

    // Four different border values show that their written order is kept, which equal values could
    // not reveal.
    auto h = ReadSvgHeader("<svg width=\"128\" height=\"128\" data-border=\"40 30 20 10\" data-pivot=\"0.5 0\" data-ppu=\"50\">");
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->border);
    EXPECT_EQ(*h->border, (std::array<float, 4>{40, 30, 20, 10}));
    ASSERT_TRUE(h->pivot);
    EXPECT_EQ(*h->pivot, (std::array<float, 2>{0.5f, 0.f}));
    EXPECT_EQ(h->pixelsPerUnit, 50.f);
    // Malformed hints are left out rather than half read.
    h = ReadSvgHeader("<svg width=\"8\" height=\"8\" data-border=\"1 2 3\" data-pivot=\"x y\" data-ppu=\"-1\">");
    ASSERT_TRUE(h);
    // The header itself is still accepted here. Three border numbers instead of four, a
    // non-numeric pivot and a negative scale each leave their own hint empty without costing the
    // drawing its size.
    EXPECT_FALSE(h->border);
    EXPECT_FALSE(h->pivot);
    EXPECT_FALSE(h->pixelsPerUnit);
}

TEST(SvgRasterTest, DrawsAtExactlyTheAskedSizeWithStraightAlpha) {
    struct Case {
        int w, h;
    };
    // Design size 64 x 32 drawn smaller, at size, larger, and at sizes whose scale does not
    // divide evenly.
    for (Case c : {Case{32, 16}, Case{64, 32}, Case{128, 64}, Case{97, 49}, Case{33, 17}}) {
        // The two axes may scale by different factors: 64 x 32 drawn at 97 x 49 is about 1.516
        // across and 1.531 down. The result must still have the exact size asked for, not one
        // rounded from a shared scale.
        std::optional<Image> img = RasterizeSvg(SampleSvg(64, 32), c.w, c.h, "sample");
        ASSERT_TRUE(img) << c.w;
        EXPECT_EQ(img->width, c.w);
        EXPECT_EQ(img->height, c.h);
        ASSERT_EQ(img->rgba.size(), static_cast<size_t>(c.w) * c.h * 4);
        // Sample points are fractions of the output size, so they land in the same part of the
        // drawing at each size. At 32 x 16 this is pixel (8, 8), well inside the red half that
        // covers columns 0 to 15.
        Color left = img->Pixel(c.w / 4, c.h / 2);
        EXPECT_NEAR(left.a, 1.f, 0.01f) << c.w;
        EXPECT_NEAR(left.r, 1.f, 0.01f);
        EXPECT_NEAR(left.g, 0.f, 0.01f);
        // At 32 x 16 this reads pixel (24, 12), below the white band, which ends after row 3.
        EXPECT_EQ(img->Pixel(c.w * 3 / 4, c.h * 3 / 4).a, 0.f) << "uncovered is transparent";
        // Half-covered white keeps its colour: alpha is not multiplied into it.
        Color band = img->Pixel(c.w * 3 / 4, c.h / 8);
        // Premultiplied output would give red and blue near 0.5 here, the same as the alpha.
        EXPECT_NEAR(band.a, 0.5f, 0.02f) << c.w;
        EXPECT_NEAR(band.r, 1.f, 0.02f);
        EXPECT_NEAR(band.b, 1.f, 0.02f);
    }
    // The edge of a shape is anti-aliased: a circle has partly covered pixels.
    std::optional<Image> disc = RasterizeSvg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"><circle cx=\"16\" cy=\"16\" r=\"13\" fill=\"#00FF00\"/></svg>",
        32, 32, "disc");
    ASSERT_TRUE(disc);
    int partial = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. The limits
    // 20 and 235 leave out pixels that are almost clear or almost solid. A circle of radius 13 has
    // an outline about 82 pixels long, so more than 20 partly covered pixels is a loose demand.
    for (size_t i = 3; i < disc->rgba.size(); i += 4) partial += disc->rgba[i] > 20 && disc->rgba[i] < 235;
    EXPECT_GT(partial, 20);
}

TEST(SvgRasterTest, RefusesBadSizesAndBrokenDocuments) {
    ScopedLogCapture log;
    // The drawing is valid in both calls, so the refusal comes from the requested size: a zero
    // width, then an excessive height. The last argument is the name that the error message
    // carries.
    EXPECT_FALSE(RasterizeSvg(SampleSvg(8, 8), 0, 8, "zero"));
    EXPECT_FALSE(RasterizeSvg(SampleSvg(8, 8), 8, 100000, "huge"));
    EXPECT_TRUE(log.Contains("cannot draw zero", LogLevel::Error));
    EXPECT_TRUE(log.Contains("cannot draw huge", LogLevel::Error));
}

// Gives each test an empty override folder and an atlas that already knows the built-in recipes,
// so a file written under a recipe's name competes with that recipe.
class SvgSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("svg_sprite_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        recipes::AddBuiltInRecipes(atlas);
        atlas.SetOverrideFolder(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Write(const std::string& file, const std::string& text) {
        // Names such as art/flag.svg need their subfolder first, since an ofstream does not create
        // directories. The stream is a temporary, so the text is flushed and the file closed
        // before Write returns and the atlas can look at it.
        std::filesystem::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << text;
    }

    std::filesystem::path folder;
    SpriteAtlas atlas;
};

TEST_F(SvgSpriteTest, SvgReplacesTheRecipeAndPngReplacesTheSvg) {
    Write("square.svg", SampleSvg(64, 32));
    Write("art/flag.svg", SampleSvg(16, 16, " data-pivot=\"0.5 0\" data-ppu=\"50\""));
    const Sprite* square = atlas.Find("square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->PixelSize(), Vec2(64, 32)) << "the drawing's size, not the recipe's 64 x 64";
    EXPECT_EQ(square->image->Pixel(10, 10), Color::FromBytes(255, 0, 0));
    const Sprite* flag = atlas.Find("art/flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->pivot, Vec2(0.5f, 0.f));
    // The data-ppu hint divides the design size: 16 pixels at 50 per unit make 0.32 world units a
    // side.
    EXPECT_EQ(flag->WorldSize(), Vec2(16.f / 50, 16.f / 50));
    EXPECT_TRUE(atlas.Has("art/flag"));
    // Names are paths relative to the override folder, without the extension and in sorted order.
    EXPECT_EQ(atlas.SvgNames(), (std::vector<std::string>{"art/flag", "square"}));

    Image green(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) green.SetPixel(x, y, Color::FromBytes(0, 255, 0));
    ASSERT_TRUE(green.SavePng(folder / "square.png"));
    // The atlas has already resolved this name to the SVG, so the new PNG is looked up after an
    // Invalidate. The 4 x 4 size differs from both the SVG's 64 x 32 and the recipe's 64 x 64,
    // which tells the three sources apart.
    atlas.Invalidate();
    EXPECT_EQ(atlas.Find("square")->PixelSize(), Vec2(4, 4));
}

TEST_F(SvgSpriteTest, RasterScaleRedrawsSharperAtTheSameDesignSize) {
    Write("panel.svg", SampleSvg(64, 32, " data-border=\"8 4 8 4\""));
    const Sprite* s = atlas.Find("panel");
    ASSERT_NE(s, nullptr);
    // Copied by value because the redraw changes the same Sprite object; reading it through s
    // later would give the new uid.
    const uint64_t uid = s->uid;
    EXPECT_EQ(s->image->width, 64);
    EXPECT_EQ(s->border.left, 8.f);
    const size_t bytesAtOne = atlas.ImageBytes();

    atlas.SetRasterScale(2.f);
    const Sprite* big = atlas.Find("panel");
    EXPECT_EQ(big, s) << "the same sprite is redrawn in place";
    EXPECT_NE(big->uid, uid) << "renderers must upload the new image";
    EXPECT_EQ(big->image->width, 128);
    EXPECT_EQ(big->image->height, 64);
    EXPECT_FLOAT_EQ(big->rasterScale, 2.f);
    EXPECT_EQ(big->PixelSize(), Vec2(64, 32)) << "layouts and world sizes do not change";
    // With no data-ppu hint the size is divided by 100, so 64 x 32 becomes 0.64 x 0.32. The 128
    // pixels of the redrawn image play no part.
    EXPECT_EQ(big->WorldSize(), Vec2(0.64f, 0.32f));
    EXPECT_EQ(big->border.left, 8.f) << "the border stays in design pixels";
    // The old image must leave the total as the new one enters: 32768 bytes replace 8192, a growth
    // of 24576.
    EXPECT_EQ(atlas.ImageBytes(), bytesAtOne + 128 * 64 * 4 - 64 * 32 * 4);

    // Recipes are not SVG art and keep their pixels.
    EXPECT_EQ(atlas.Find("square")->image->width, 64);
    EXPECT_FLOAT_EQ(atlas.Find("square")->rasterScale, 1.f);
    // A silly scale is bounded.
    atlas.SetRasterScale(1000.f);
    // 1000 is cut to 4, and 64 design pixels times 4 make 256.
    EXPECT_EQ(atlas.Find("panel")->image->width, 256);
    atlas.SetRasterScale(std::numeric_limits<float>::quiet_NaN());
    // NaN compares false with both ends of a range, so a plain comparison can let it through. Here
    // the earlier scale of 4 stays in force.
    EXPECT_EQ(atlas.RasterScale(), 4.f);
}

TEST_F(SvgSpriteTest, BrokenSvgFallsBackToTheRecipeWithOneError) {
    Write("square.svg", "<svg><rect width=\"4\" height=\"4\"/></svg>");  // no size
    Write("lonely.svg", "garbage");
    ScopedLogCapture log;
    const Sprite* s = atlas.Find("square");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PixelSize(), Vec2(64, 64)) << "the recipe's";
    EXPECT_TRUE(log.Contains("has no <svg> root with a size", LogLevel::Error));
    EXPECT_EQ(atlas.Find("lonely"), nullptr);
    EXPECT_EQ(atlas.Find("lonely"), nullptr);
    // Two lookups of the same bad name leave one message of each kind, so the failure is
    // remembered between calls.
    EXPECT_EQ(log.Sink().Count("unknown sprite: lonely"), 1u);
    EXPECT_EQ(log.Sink().Count("lonely.svg has no <svg> root"), 1u) << "a broken file is not read again each draw";
}

TEST_F(SvgSpriteTest, PreloadDrawsEveryDrawingOnceAtTheCurrentScale) {
    // Widths run from 16 to 62 in steps of 2. An even width times 1.5 is a whole number, so the
    // sizes expected below involve no rounding: 16 becomes 24 and 62 becomes 93.
    for (int i = 0; i < 24; ++i) Write("many/s" + std::to_string(i) + ".svg", SampleSvg(16 + 2 * i, 16));
    // A width without a height, and with no viewBox to supply one, is not a usable size.
    Write("many/broken.svg", "<svg width=\"8\">");
    ScopedLogCapture log;
    atlas.SetRasterScale(1.5f);
    atlas.Preload();
    // The second call must not report the broken file again; the count below stays at one.
    atlas.Preload();
    for (int i = 0; i < 24; ++i) {
        const Sprite* s = atlas.Find("many/s" + std::to_string(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->image->width, std::lround((16 + 2 * i) * 1.5f)) << i;
        // Column 1, row 8 lies in the red half of even the narrowest drawing, which is 24 x 24
        // with red in its first 12 columns.
        EXPECT_EQ(s->image->Pixel(1, 8), Color::FromBytes(255, 0, 0)) << i;
    }
    EXPECT_EQ(atlas.Find("many/broken"), nullptr);
    EXPECT_EQ(log.Sink().Count("broken.svg has no <svg> root"), 1u);
    // Every recipe is drawn too.
    for (const std::string& name : atlas.RecipeNames()) EXPECT_TRUE(atlas.Has(name)) << name;
}

TEST_F(SvgSpriteTest, MissingSpriteIsOneErrorAndAVisibleStandIn) {
    ScopedLogCapture log;
    const Sprite* a = atlas.FindOrStandIn("no_such_art");
    const Sprite* b = atlas.FindOrStandIn("no_such_art");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, &atlas.StandIn());
    EXPECT_EQ(log.Sink().Count("unknown sprite: no_such_art"), 1u);
    EXPECT_EQ(atlas.FindOrStandIn(""), nullptr) << "no sprite asked, nothing drawn";

    SdlRendererOptions o;
    o.width = 32;
    o.height = 32;
    o.offscreen = true;
    auto r = SdlRenderer::Create(o);
    ASSERT_TRUE(r);
    r->SetAtlas(&atlas);
    r->BeginFrame();
    // A black background means that magenta found later can come only from the sprite.
    r->Clear(Color::Black());
    SpriteDraw d;
    d.sprite = "no_such_art";
    d.quad = Quad::FromRect({0, 0, 32, 32});
    r->DrawSprite(d);
    r->EndFrame();
    int magenta = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Color c = r->PixelAt(x, y);
            magenta += c.r > 0.9f && c.b > 0.9f && c.g < 0.1f;
        }
    EXPECT_GT(magenta, 200) << "the miss shows on screen";
}

TEST_F(SvgSpriteTest, NineSliceCornersKeepTheirSizeAtAnyRasterScale) {
    // A 32 x 32 frame whose left 8 design pixels are red and the rest green.
    Write("frame.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" data-border=\"8 8 8 8\">"
          "<rect x=\"0\" y=\"0\" width=\"8\" height=\"32\" fill=\"#FF0000\"/>"
          "<rect x=\"8\" y=\"0\" width=\"24\" height=\"32\" fill=\"#00FF00\"/></svg>");
    SdlRendererOptions o;
    o.width = 256;
    o.height = 64;
    o.offscreen = true;
    auto r = SdlRenderer::Create(o);
    ASSERT_TRUE(r);
    r->SetAtlas(&atlas);
    for (float scale : {1.f, 2.f, 3.f}) {
        // Set before BeginFrame, so the drawing is redone between frames. The same renderer serves
        // the three scales and has to pick up the changed image each time.
        atlas.SetRasterScale(scale);
        r->BeginFrame();
        r->Clear(Color::Black());
        SpriteDraw d;
        d.sprite = "frame";
        d.quad = Quad::FromRect({0, 0, 256, 64});
        // Plain stretching would widen the red part to 8 / 32 of 256, or 64 pixels, and the
        // samples just past the corner would then be red instead of green.
        d.sliced = true;
        d.sliceScale = scale;  // the canvas's pixels per design pixel
        r->DrawSprite(d);
        r->EndFrame();
        // The corner covers 8, 16 and 24 screen pixels at scales 1, 2 and 3. Sampling two pixels
        // to either side, such as 22 and 26 at scale 3, avoids the blended edge.
        const int corner = static_cast<int>(8 * scale);
        EXPECT_GT(r->PixelAt(corner - 2, 32).r, 0.9f) << scale;
        Color inside = r->PixelAt(corner + 2, 32);
        EXPECT_GT(inside.g, 0.9f) << "the corner ends at its border at scale " << scale;
        EXPECT_LT(inside.r, 0.1f) << scale;
        EXPECT_GT(r->PixelAt(128, 32).g, 0.9f) << scale;
    }
}

}  // namespace
}  // namespace engine
