#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_recipes.h"

namespace engine {
namespace {

class SpriteAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("atlas_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        recipes::AddBuiltInRecipes(atlas);
        atlas.SetOverrideFolder(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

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
    for (const std::string& name : atlas.RecipeNames()) {
        const Sprite* s = atlas.Find(name);
        ASSERT_NE(s, nullptr) << name;
        int opaque = 0;
        for (size_t i = 3; i < s->image->rgba.size(); i += 4) opaque += s->image->rgba[i] > 128;
        EXPECT_GT(opaque, 0) << name << " is blank";
        EXPECT_FLOAT_EQ(s->pixelsPerUnit, 100.f) << name;
    }
    for (const auto& c : recipes::BubbleColors()) {
        std::string n(c.name);
        EXPECT_TRUE(atlas.HasRecipe("bubble_" + n)) << n;
        EXPECT_TRUE(atlas.HasRecipe("bubble_" + n + "_half")) << n;
    }
}

TEST_F(SpriteAtlasTest, ShadedBubbleCarriesItsColourAndHalfIsHalf) {
    const Sprite* red = atlas.Find("bubble_red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->PixelSize(), Vec2(128, 128));
    EXPECT_NEAR(red->WorldSize().x, 1.28f, 1e-6f);
    Color mid = red->image->Pixel(80, 80);
    EXPECT_GT(mid.r, mid.g + 0.3f);
    EXPECT_GT(mid.r, mid.b + 0.3f);
    EXPECT_EQ(red->image->Pixel(2, 2).a, 0.f) << "outside the disc is transparent";
    const Sprite* half = atlas.Find("bubble_red_half");
    EXPECT_GT(half->image->Pixel(40, 64).a, 0.9f);
    EXPECT_EQ(half->image->Pixel(100, 64).a, 0.f);
}

TEST_F(SpriteAtlasTest, PngWithTheSameNameReplacesTheRecipe) {
    const Sprite* before = atlas.Find("bubble_blue");
    ASSERT_NE(before, nullptr);
    uint64_t oldUid = before->uid;
    WritePng("bubble_blue", 16, 8, Color::FromBytes(0, 255, 0));
    WritePng("ui/logo", 4, 4, Color::FromBytes(255, 0, 255));
    atlas.Invalidate();
    const Sprite* after = atlas.Find("bubble_blue");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->PixelSize(), Vec2(16, 8));
    EXPECT_EQ(after->image->Pixel(3, 3), Color::FromBytes(0, 255, 0));
    EXPECT_NE(after->uid, oldUid) << "renderers must upload the new image";
    EXPECT_EQ(after->pivot, Vec2(0.5f, 0.5f));
    // A PNG with no recipe is a sprite too, in a subfolder.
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
    r->SetAtlas(&atlas);
    r->BeginFrame();
    r->Clear(Color::Black());
    SpriteDraw d;
    d.sprite = "bubble_blue";
    d.quad = Quad::FromRect({0, 0, 32, 32});
    r->DrawSprite(d);
    r->EndFrame();
    Color c = r->PixelAt(16, 16);
    EXPECT_NEAR(c.g, 1.f, 0.02f);
    EXPECT_NEAR(c.b, 0.f, 0.02f);
}

TEST_F(SpriteAtlasTest, BrokenPngFallsBackToTheRecipe) {
    {
        std::FILE* f = std::fopen((folder / "star.png").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a png", f);
        std::fclose(f);
    }
    ScopedLogCapture log;
    atlas.Invalidate();
    const Sprite* s = atlas.Find("star");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PixelSize(), Vec2(128, 128));
    EXPECT_TRUE(log.Contains("cannot read image", LogLevel::Error));
}

TEST_F(SpriteAtlasTest, UnknownAndUnsafeNamesAreLoggedOnceAndGiveNothing) {
    WritePng("secret", 2, 2, Color::White());
    ScopedLogCapture log;
    EXPECT_EQ(atlas.Find("no_such_sprite"), nullptr);
    EXPECT_EQ(atlas.Find("no_such_sprite"), nullptr);
    EXPECT_EQ(log.Sink().Count("unknown sprite: no_such_sprite"), 1u);
    EXPECT_FALSE(atlas.Has("no_such_sprite"));
    // A name may not climb out of the sprites folder.
    std::filesystem::create_directories(folder / "sub");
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
    r.readsMaterialFloats = {"_Level"};
    r.paint = [](Image& img, const RecipeParams& p) {
        float level = p.MaterialFloatOr("_Level", 0.f);
        for (int x = 0; x < img.width; ++x) {
            img.SetPixel(x, 0, x < level * img.width ? p.primary : Color::Clear());
        }
    };
    r.params.primary = Color::FromBytes(255, 0, 0);
    atlas.AddRecipe("game_meter", r);
    const Sprite* plain = atlas.Find("game_meter");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pivot, Vec2(0.5f, 0.f));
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
    EXPECT_EQ(atlas.Find("bubble_red", std::span<const MaterialFloat>(&other, 1)), atlas.Find("bubble_red"));
    // Many values stay within the variant bound and still paint right.
    for (int i = 0; i <= 200; ++i) {
        MaterialFloat f{"_Level", i / 200.f};
        const Sprite* s = atlas.Find("game_meter", std::span<const MaterialFloat>(&f, 1));
        ASSERT_NE(s, nullptr);
    }
    MaterialFloat full{"_Level", 1.f};
    EXPECT_EQ(atlas.Find("game_meter", std::span<const MaterialFloat>(&full, 1))->image->Pixel(7, 0).a, 1.f);
}

TEST_F(SpriteAtlasTest, ReplacingARecipeRepaintsInPlace) {
    const Sprite* s = atlas.Find("dot");
    ASSERT_NE(s, nullptr);
    Recipe r;
    r.width = 3;
    r.height = 3;
    r.paint = [](Image& img, const RecipeParams&) { img.SetPixel(1, 1, Color::Red()); };
    atlas.AddRecipe("dot", r);
    const Sprite* again = atlas.Find("dot");
    EXPECT_EQ(again, s) << "pointers handed out stay valid";
    EXPECT_EQ(again->PixelSize(), Vec2(3, 3));
}

}  // namespace
}  // namespace engine
