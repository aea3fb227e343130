// A window run draws at the window's size, yet its screenshots keep the reference size.

#include "app/reference_frame.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/test_world.h"

namespace app {
namespace {

TEST(ReferenceFrame, AWindowSizedRunSavesTheReferenceSize) {
    test_world::TestWorld world;
    // As the window loop leaves them: everything sized for a 518 x 921 window.
    engine::Camera::SetScreenSize({518, 921});
    engine::Canvas::SetScreenSize({518, 921});
    auto& cam = engine::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>().SetBackgroundColor(engine::Color::FromBytes(10, 20, 30));
    engine::GameObject::Create("Bubble").AddComponent<engine::SpriteRenderer>("bubble_blue");
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
    scaler.SetReferenceResolution({1080, 1920});
    // A red bar over the bottom tenth of the screen, in reference units.
    auto& bar = engine::GameObject::Create("Bar", &canvas);
    bar.AddComponent<engine::ui::Image>().SetColor(engine::Color::FromBytes(255, 0, 0));
    auto& rt = engine::EnsureRect(bar);
    rt.SetAnchors({0, 0}, {1, 0.1f});
    rt.SetSizeDelta({0, 0});

    std::filesystem::path file = std::filesystem::temp_directory_path() / "bubble_reference_frame.png";
    std::filesystem::remove(file);
    ASSERT_TRUE(SaveFrameAtSize(file, 1080, 1920));
    std::optional<engine::Image> png = engine::Image::LoadPng(file);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 1080);
    EXPECT_EQ(png->height, 1920);
    // Laid out at the reference size: the bar fills the bottom 192 rows, the clear the top.
    const uint8_t* low = png->At(540, 1900);
    EXPECT_GT(low[0], 200);
    EXPECT_LT(low[1], 40);
    const uint8_t* high = png->At(20, 20);
    EXPECT_EQ(high[0], 10);
    EXPECT_EQ(high[2], 30);
    // The window's own sizes are back for layout and input.
    EXPECT_EQ(engine::Camera::ScreenSize(), (engine::Vec2{518, 921}));
    EXPECT_EQ(engine::Canvas::ScreenSize(), (engine::Vec2{518, 921}));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace app
