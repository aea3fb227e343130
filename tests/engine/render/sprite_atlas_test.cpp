/*
 * Checks how the atlas turns a name into a picture, whether from a painted recipe or from an SVG
 * or PNG in its override folder. One fixture works on a temporary folder with the built-in
 * recipes, the other on the game's real art. Many tests look a name up, change what its picture
 * depends on and look again. A file that replaces a picture already looked up needs a call to
 * Invalidate before the next lookup.
 */
#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_recipes.h"

namespace engine {
namespace {

// The process id in the folder name keeps test processes running side by side apart. Tests within
// one process reuse the path, so TearDown has to remove it.
class SpriteAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("atlas_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        recipes::AddBuiltInRecipes(atlas);
        atlas.SetOverrideFolder(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The name may hold a subfolder, as in ui/logo, which is created first. A failed ASSERT leaves
    // only this helper, and the calling test carries on.
    void WritePng(const std::string& name, int w, int h, Color c) {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.SetPixel(x, y, c);
        std::filesystem::create_directories((folder / (name + ".png")).parent_path());
        ASSERT_TRUE(img.SavePng(folder / (name + ".png")));
    }

    std::filesystem::path folder;
    SpriteAtlas atlas;
};

TEST_F(SpriteAtlasTest, EveryBuiltInRecipePaintsSomething) {
    // The list is compared whole and in order, so a new built-in recipe must be entered here.
    ASSERT_EQ(atlas.RecipeNames(), (std::vector<std::string>{"energy_bar", "square", "white"}))
        << "only computed sprites are recipes; drawn ones are SVG art";
    for (const std::string& name : atlas.RecipeNames()) {
        const Sprite* s = atlas.Find(name);
        ASSERT_NE(s, nullptr) << name;
        int opaque = 0;
        // Pixels are four bytes with alpha last, so the walk starts at 3 and counts those more
        // than half opaque.
        for (size_t i = 3; i < s->image->rgba.size(); i += 4) opaque += s->image->rgba[i] > 128;
        EXPECT_GT(opaque, 0) << name << " is blank";
        EXPECT_FLOAT_EQ(s->pixelsPerUnit, 100.f) << name;
    }
}

// The game's own drawings, as the shared atlas serves them.
class GameArtTest : public ::testing::Test {
protected:
    // No recipes are added here, so the sprites have to come from the drawings on disk.
    void SetUp() override { atlas.SetOverrideFolder(Resources::Root() / "sprites"); }
    SpriteAtlas atlas;
};

// Hue in degrees, 0..360.
float Hue(Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // Grey has no hue, and dividing by a range near zero must be avoided. It gets 0, the same as
    // pure red.
    if (hi - lo < 1e-4f) return 0.f;
    // The strongest channel picks the sector and the other two the place within it. For 0xFF8A1F
    // red leads, and (138 - 31) / (255 - 31) is about 0.48, or 29 degrees. With red leading and
    // blue above green the result is negative and is wrapped below.
    float h = hi == c.r ? (c.g - c.b) / (hi - lo) : hi == c.g ? 2.f + (c.b - c.r) / (hi - lo) : 4.f + (c.r - c.g) / (hi - lo);
    h *= 60.f;
    return h < 0.f ? h + 360.f : h;
}

// Hues lie on a circle: 350 and 10 differ by 340 directly but by 20 the short way. Both inputs
// must be within 0 to 360.
float HueGap(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.f - d);
}

TEST_F(GameArtTest, EveryBubbleColourAndItsHalfIsADrawingOfThatColour) {
    struct Case { const char* name; unsigned hex; };
    // Orange at about 29 degrees and yellow at about 46 are the closest pair, so a drawing of
    // either fails once its hue drifts some 9 degrees towards the other.
    const Case kPalette[] = {
        {"blue", 0x2E86FF}, {"green", 0x3CC84A}, {"yellow", 0xFFD23A}, {"red", 0xF0433A},
        {"indigo", 0x5B45D6}, {"orange", 0xFF8A1F}, {"violet", 0xC24BE0},
    };
    for (const Case& c : kPalette) {
        // The purple sprites of the colour maps are the violet ones.
        std::vector<std::string> names = {c.name};
        // Purple has no palette entry of its own, so its sprites are held to the hue of violet.
        if (std::string(c.name) == "violet") names.push_back("purple");
        for (const std::string& colour : names) {
            for (const std::string suffix : {"", "_half"}) {
                const std::string name = "bubble_" + colour + suffix;
                const Sprite* s = atlas.Find(name);
                ASSERT_NE(s, nullptr) << name;
                EXPECT_EQ(s->PixelSize(), Vec2(128, 128)) << name;
                EXPECT_EQ(s->designSize, Vec2(128, 128)) << name << " is drawn art";
                EXPECT_FLOAT_EQ(s->pixelsPerUnit, 100.f) << name;
                EXPECT_EQ(s->pivot, Vec2(0.5f, 0.5f)) << name;
                // The body left of the centre (where the half is drawn too) is nearest in hue
                // to its own colour of the palette.
                const Color body = s->image->Pixel(40, 80);
                // A see-through pixel would make the hue comparison below meaningless.
                EXPECT_GT(body.a, 0.9f) << name;
                const Case* nearest = &kPalette[0];
                for (const Case& other : kPalette) {
                    // Strictly less, so on a tie the earlier palette entry stays.
                    if (HueGap(Hue(body), Hue(Color::FromHex(other.hex))) < HueGap(Hue(body), Hue(Color::FromHex(nearest->hex))))
                        nearest = &other;
                }
                EXPECT_STREQ(nearest->name, c.name) << name;
            }
        }
    }
}

// The frames, buttons and marks keep the sizes and nine-slice borders the looks and the
// battle lay out with, and each shows something.
TEST_F(GameArtTest, FramesAndMarksKeepTheirSizeAndBorder) {
    // One border value stands for all four sides.
    struct Case { const char* name; Vec2 size; float border; };
    const Case kCases[] = {
        {"panel", {128, 128}, 40.f},        {"panel_dark", {128, 128}, 40.f},     {"rounded_rect", {128, 128}, 40.f},
        {"button_green", {128, 128}, 44.f}, {"button_blue", {128, 128}, 44.f},    {"button_red", {128, 128}, 44.f},
        {"button_yellow", {128, 128}, 44.f}, {"button_gray", {128, 128}, 44.f},
        {"garden_frame_ordinary", {128, 128}, 30.f}, {"garden_frame_rare", {128, 128}, 30.f},
        {"garden_frame_legend", {128, 128}, 30.f},
        {"circle", {128, 128}, 0.f},        {"soft_circle", {64, 64}, 0.f},       {"dot", {32, 32}, 0.f},
        {"ring", {128, 128}, 0.f},          {"star", {128, 128}, 0.f},            {"icon_close", {128, 128}, 0.f},
        {"aim_line", {32, 32}, 0.f},        {"aim_laser_beam", {16, 64}, 0.f},    {"mascot_backdrop", {256, 128}, 0.f},
    };
    // The second pass redraws the same art at half scale. The expected sizes stay the same,
    // because PixelSize follows the drawing's own units and not the raster.
    for (float scale : {1.f, 0.5f}) {
        atlas.SetRasterScale(scale);
        for (const Case& c : kCases) {
            const Sprite* s = atlas.Find(c.name);
            ASSERT_NE(s, nullptr) << c.name;
            EXPECT_EQ(s->PixelSize(), c.size) << c.name;
            EXPECT_EQ(s->pivot, Vec2(0.5f, 0.5f)) << c.name;
            for (float edge : {s->border.left, s->border.bottom, s->border.right, s->border.top})
                EXPECT_EQ(edge, c.border) << c.name;
            int seen = 0;
            for (size_t i = 3; i < s->image->rgba.size(); i += 4) seen += s->image->rgba[i] > 128;
            EXPECT_GT(seen, 0) << c.name << " is blank at " << scale;
        }
    }
}

TEST_F(GameArtTest, ShadedBubbleCarriesItsColourAndHalfIsHalf) {
    const Sprite* red = atlas.Find("bubble_red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->PixelSize(), Vec2(128, 128));
    // 128 pixels at 100 pixels per unit make 1.28 units.
    EXPECT_NEAR(red->WorldSize().x, 1.28f, 1e-6f);
    Color mid = red->image->Pixel(80, 80);
    EXPECT_GT(mid.r, mid.g + 0.3f);
    EXPECT_GT(mid.r, mid.b + 0.3f);
    // This corner is about 88 pixels from the centre at (64, 64), well beyond a disc of radius 64.
    EXPECT_EQ(red->image->Pixel(2, 2).a, 0.f) << "outside the disc is transparent";
    const Sprite* half = atlas.Find("bubble_red_half");
    ASSERT_NE(half, nullptr);
    // Both probes lie on the middle row, one on each side of the centre line at 64.
    EXPECT_GT(half->image->Pixel(40, 64).a, 0.9f);
    EXPECT_EQ(half->image->Pixel(100, 64).a, 0.f);
}

TEST_F(SpriteAtlasTest, PngWithTheSameNameReplacesTheDrawing) {
    // This atlas has no recipe of that name, so a real drawing is copied in to give the PNG
    // something to replace.
    std::filesystem::copy_file(Resources::Root() / "sprites" / "bubble_blue.svg", folder / "bubble_blue.svg");
    const Sprite* before = atlas.Find("bubble_blue");
    ASSERT_NE(before, nullptr);
    // Copied as a value, because the sprite may be repainted in place and the old pointer would
    // then show the new uid.
    uint64_t oldUid = before->uid;
    // Width and height differ, so swapped dimensions would be noticed.
    WritePng("bubble_blue", 16, 8, Color::FromBytes(0, 255, 0));
    WritePng("ui/logo", 4, 4, Color::FromBytes(255, 0, 255));
    atlas.Invalidate();
    const Sprite* after = atlas.Find("bubble_blue");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->PixelSize(), Vec2(16, 8));
    EXPECT_EQ(after->image->Pixel(3, 3), Color::FromBytes(0, 255, 0));
    EXPECT_NE(after->uid, oldUid) << "renderers must upload the new image";
    EXPECT_EQ(after->pivot, Vec2(0.5f, 0.5f));
    // A PNG with no drawing is a sprite too, in a subfolder.
    const Sprite* logo = atlas.Find("ui/logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->PixelSize(), Vec2(4, 4));

    // Drawn through a renderer, the replacement is what shows.
    SdlRendererOptions o;
    o.width = 32;
    o.height = 32;
    o.offscreen = true;
    auto r = SdlRenderer::Create(o);
    ASSERT_TRUE(r);
    // The renderer gets a pointer to the fixture's atlas, which outlives this local renderer.
    r->SetAtlas(&atlas);
    r->BeginFrame();
    r->Clear(Color::Black());
    SpriteDraw d;
    d.sprite = "bubble_blue";
    // The quad fills the whole 32 by 32 target, so the centre pixel read below lies inside it.
    d.quad = Quad::FromRect({0, 0, 32, 32});
    r->DrawSprite(d);
    r->EndFrame();
    Color c = r->PixelAt(16, 16);
    // The tolerance is about 5 steps of 255.
    EXPECT_NEAR(c.g, 1.f, 0.02f);
    EXPECT_NEAR(c.b, 0.f, 0.02f);
}

TEST_F(SpriteAtlasTest, BrokenPngFallsBackToTheRecipe) {
    {
        // Square has a built-in recipe as well, so the name can still be served when its file
        // cannot be read.
        std::FILE* f = std::fopen((folder / "square.png").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a png", f);
        std::fclose(f);
    }
    // Capture has to start before Find, since the error is logged while the file is being loaded.
    ScopedLogCapture log;
    atlas.Invalidate();
    const Sprite* s = atlas.Find("square");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PixelSize(), Vec2(64, 64));
    EXPECT_TRUE(log.Contains("cannot read image", LogLevel::Error));
}

TEST_F(SpriteAtlasTest, UnknownAndUnsafeNamesAreLoggedOnceAndGiveNothing) {
    WritePng("secret", 2, 2, Color::White());
    ScopedLogCapture log;
    // The first miss logs and the second stays silent, which the count of 1 below confirms.
    EXPECT_EQ(atlas.Find("no_such_sprite"), nullptr);
    EXPECT_EQ(atlas.Find("no_such_sprite"), nullptr);
    EXPECT_EQ(log.Sink().Count("unknown sprite: no_such_sprite"), 1u);
    EXPECT_FALSE(atlas.Has("no_such_sprite"));
    // A name may not climb out of the sprites folder.
    std::filesystem::create_directories(folder / "sub");
    // Both sub and secret.png exist, so this path would resolve on disk, and the null must come
    // from the check on the name. The last line shows that the file is served under its plain
    // name.
    EXPECT_EQ(atlas.Find("sub/../secret"), nullptr);
    EXPECT_EQ(atlas.Find("/etc/passwd"), nullptr);
    EXPECT_TRUE(atlas.Has("secret"));
}

TEST_F(SpriteAtlasTest, RecipesAreDataAndMaterialFloatsMakeVariants) {
    Recipe r;
    r.width = 8;
    r.height = 4;
    r.pivot = {0.5f, 0.f};
    r.pixelsPerUnit = 50.f;
    // Only floats listed here set variants of this recipe apart.
    r.readsMaterialFloats = {"_Level"};
    r.paint = [](Image& img, const RecipeParams& p) {
        float level = p.MaterialFloatOr("_Level", 0.f);
        // Paints row 0 from the left up to the level. With width 8 and level 0.5 the limit is 4,
        // so x 0 to 3 are filled and 4 is clear. Without the float the level is 0 and nothing is
        // filled.
        for (int x = 0; x < img.width; ++x) {
            img.SetPixel(x, 0, x < level * img.width ? p.primary : Color::Clear());
        }
    };
    r.params.primary = Color::FromBytes(255, 0, 0);
    atlas.AddRecipe("game_meter", r);
    const Sprite* plain = atlas.Find("game_meter");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pivot, Vec2(0.5f, 0.f));
    // 8 by 4 pixels at 50 per unit make 0.16 by 0.08 units.
    EXPECT_EQ(plain->WorldSize(), Vec2(8.f / 50, 4.f / 50));
    EXPECT_EQ(plain->image->Pixel(0, 0).a, 0.f);

    MaterialFloat half{"_Level", 0.5f};
    const Sprite* v = atlas.Find("game_meter", std::span<const MaterialFloat>(&half, 1));
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v, plain);
    EXPECT_EQ(v->image->Pixel(3, 0).a, 1.f);
    EXPECT_EQ(v->image->Pixel(4, 0).a, 0.f);
    EXPECT_EQ(atlas.Find("game_meter", std::span<const MaterialFloat>(&half, 1)), v) << "variants are cached";
    // Floats a recipe does not read do not make variants.
    MaterialFloat other{"_Other", 3.f};
    EXPECT_EQ(atlas.Find("white", std::span<const MaterialFloat>(&other, 1)), atlas.Find("white"));
    // Many values stay within the variant bound and still paint right.
    for (int i = 0; i <= 200; ++i) {
        // 201 different levels from 0 to 1 in steps of 0.005, each asking for a variant of its
        // own.
        MaterialFloat f{"_Level", i / 200.f};
        const Sprite* s = atlas.Find("game_meter", std::span<const MaterialFloat>(&f, 1));
        ASSERT_NE(s, nullptr);
    }
    MaterialFloat full{"_Level", 1.f};
    EXPECT_EQ(atlas.Find("game_meter", std::span<const MaterialFloat>(&full, 1))->image->Pixel(7, 0).a, 1.f);
}

TEST_F(SpriteAtlasTest, ReplacingARecipeRepaintsInPlace) {
    // Looked up before the change, so that a pointer is already handed out when the recipe is
    // replaced.
    const Sprite* s = atlas.Find("square");
    ASSERT_NE(s, nullptr);
    Recipe r;
    r.width = 3;
    r.height = 3;
    r.paint = [](Image& img, const RecipeParams&) { img.SetPixel(1, 1, Color::Red()); };
    atlas.AddRecipe("square", r);
    const Sprite* again = atlas.Find("square");
    EXPECT_EQ(again, s) << "pointers handed out stay valid";
    EXPECT_EQ(again->PixelSize(), Vec2(3, 3));
}

// A kept sprite follows every change that can give its name another picture.
TEST_F(SpriteAtlasTest, KeptSpritesFollowWhatChangesTheirPicture) {
    // The recipe sets no paint function: the cases tell pictures apart by size alone.
    auto recipe3 = [] {
        Recipe r;
        r.width = 3;
        r.height = 3;
        return r;
    };
    struct Case {
        const char* what;
        std::string name;
        std::function<void(SpriteAtlas&)> change;
        Vec2 sizeAfter;
    };
    // The row for later starts from a name that gives null, so a ref must also notice when a
    // missing sprite appears.
    const std::vector<Case> cases = {
        {"a replaced recipe", "square", [&](SpriteAtlas& a) { a.AddRecipe("square", recipe3()); }, {3, 3}},
        {"a recipe for a name that had nothing", "later", [&](SpriteAtlas& a) { a.AddRecipe("later", recipe3()); }, {3, 3}},
        {"a PNG dropped in, then Invalidate", "square",
         [&](SpriteAtlas& a) {
             WritePng("square", 5, 7, Color::Red());
             a.Invalidate();
         },
         {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away a PNG written by an earlier case. Removing a file that is not there is no
        // error.
        std::filesystem::remove(folder / "square.png");
        // A new atlas per case keeps recipes added by one change out of the next.
        SpriteAtlas own;
        recipes::AddBuiltInRecipes(own);
        own.SetOverrideFolder(folder);
        // Keeps the expected unknown sprite message for later out of the test output.
        ScopedLogCapture quiet;
        SpriteRef ref;
        const Sprite* before = ref.Get(own, c.name);
        // The size is copied before the change, because the sprite behind the pointer may be
        // repainted in place.
        const Vec2 sizeBefore = before ? before->PixelSize() : Vec2{};
        EXPECT_EQ(ref.Get(own, c.name), before) << "kept while nothing changed";
        const uint64_t generation = own.Generation();
        c.change(own);
        EXPECT_GT(own.Generation(), generation);
        const Sprite* after = ref.Get(own, c.name);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after, own.Find(c.name));
        EXPECT_EQ(after->PixelSize(), c.sizeAfter);
        EXPECT_NE(after->PixelSize(), sizeBefore);
        // Asked of another atlas, the ref answers for that one.
        EXPECT_EQ(ref.Get(atlas, c.name), atlas.Find(c.name));
    }
}

TEST_F(SpriteAtlasTest, ANewRasterScaleRedrawsAKeptDrawing) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookup below.
    std::ofstream(folder / "dot.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                         R"(<rect width="10" height="10" fill="#f00"/></svg>)";
    SpriteRef ref;
    const Sprite* s = ref.Get(atlas, "dot");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image->width, 10);
    atlas.SetRasterScale(2.f);
    const Sprite* again = ref.Get(atlas, "dot");
    ASSERT_NE(again, nullptr);
    // At scale 2 the raster doubles from 10 to 20 pixels, while PixelSize stays at 10 by 10 so
    // that layouts do not move.
    EXPECT_EQ(again->image->width, 20);
    EXPECT_EQ(again->PixelSize(), Vec2(10, 10));
}

}  // namespace
}  // namespace engine
