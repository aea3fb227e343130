/*
 * Compares a camera's world-to-screen mapping, visible bounds and choice of main camera with
 * values worked out by hand. Where pixels or aspect matter, the static screen size is set before
 * the fixture makes the camera, since the results depend on both. The view is also handed to a
 * renderer, whose own conversion has to give the same pixels.
 */
#include "engine/render/camera.h"

#include "engine/render/null_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using CameraTest = test::RenderFixture;

struct ConversionCase {
    Vec2 cameraPos;
    float halfHeight;
    Vec2 screenSize;
    Vec2 world;
    Vec2 screen;
};

TEST_F(CameraTest, WorldAndScreenConvertBothWays) {
    // Pixels per unit are the screen height over twice the half height. In the fifth case 400 / 20
    // gives 20, so a point one unit right of and above the camera lands at (100 + 20, 200 - 20) =
    // (120, 180).
    const ConversionCase cases[] = {
        // The camera position is the screen centre; y grows up in the world, down on screen.
        {{0, 0}, 5, {1080, 1920}, {0, 0}, {540, 960}},
        {{0, 0}, 5, {1080, 1920}, {0, 5}, {540, 0}},
        {{0, 0}, 5, {1080, 1920}, {-2.8125f, -5}, {0, 1920}},
        {{3, -2}, 5, {1080, 1920}, {3, -2}, {540, 960}},
        {{3, -2}, 10, {200, 400}, {4, -1}, {120, 180}},
        {{0, 0}, 9.6f, {1080, 1920}, {1, 1}, {640, 860}},
    };
    for (const ConversionCase& c : cases) {
        World::Clear();
        Camera::SetScreenSize(c.screenSize);
        Camera& cam = MakeCamera(c.cameraPos, c.halfHeight);
        Vec2 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        Vec2 back = cam.ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    }
}

TEST_F(CameraTest, RendererWorldViewMatchesTheCamera) {
    Camera::SetScreenSize({200, 400});
    Camera& cam = MakeCamera({1.5f, -0.5f}, 4);
    NullRenderer r(200, 400);
    r.SetWorldView(cam.View());
    // At 50 px per unit the last two points fall off screen, (-3, 2) at (-125, 75) for one, so a
    // conversion that clamped to the screen would fail here.
    const Vec2 pts[] = {{0, 0}, {1.5f, -0.5f}, {-3, 2}, {4, 4}};
    for (Vec2 p : pts) {
        Vec2 viaCamera = cam.WorldToScreenPoint(p);
        Vec2 viaRenderer = r.WorldToPixels(p);
        EXPECT_NEAR(viaCamera.x, viaRenderer.x, 1e-3f);
        EXPECT_NEAR(viaCamera.y, viaRenderer.y, 1e-3f);
        Vec2 back = r.PixelsToWorld(viaRenderer);
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
    }
}

// With no camera the answer is null, and deactivating the tagged camera hands the role back to the
// plain one.
TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& plain = MakeCamera({0, 0}, 5, false);
    EXPECT_EQ(Camera::Main(), &plain);
    Camera& tagged = MakeCamera({0, 0}, 5, true);
    EXPECT_EQ(Camera::Main(), &tagged);
    tagged.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &plain);
}

TEST_F(CameraTest, BoundsFollowAspectAndSize) {
    Camera::SetScreenSize({1080, 1920});
    Camera& cam = MakeCamera({1, 2}, 8);
    Rect b = cam.WorldBounds();
    EXPECT_NEAR(b.height, 16.f, 1e-4f);
    EXPECT_NEAR(b.width, 16.f * 1080 / 1920, 1e-4f);
    EXPECT_NEAR(b.Center().x, 1.f, 1e-4f);
    EXPECT_NEAR(b.Center().y, 2.f, 1e-4f);
}

}  // namespace
}  // namespace engine
