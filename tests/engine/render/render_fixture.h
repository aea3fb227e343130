/*
 * Fixes the screen at 1080 by 1920 before each test and builds orthographic cameras on request.
 */
#pragma once
// A clean engine world (scenes, sorting table, overlay list ...) for each render test.

#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sorting_layers.h"
#include "tests/support/engine_world.h"

namespace engine::test {

class RenderFixture : public test_world::EngineWorldTest {
protected:
    void SetUp() override { Camera::SetScreenSize({1080, 1920}); }

    // The camera sits at z -10 above the given point. Pass tagged as false for a camera that must
    // not carry the MainCamera tag. The returned component belongs to the object created here, so
    // the caller does not free it.
    Camera& MakeCamera(Vec2 position, float halfHeight, bool tagged = true) {
        auto& go = GameObject::Create("Main Camera");
        if (tagged) go.SetTag("MainCamera");
        go.GetTransform().SetPosition({position.x, position.y, -10});
        auto& cam = go.AddComponent<Camera>();
        cam.SetOrthographicSize(halfHeight);
        return cam;
    }
};

}  // namespace engine::test
