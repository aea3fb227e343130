#pragma once
// A clean world, scene list, sorting table and overlay list for each render test.

#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sorting_layers.h"

namespace engine::test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        World::Clear();
        SceneManager::Reset();
        Time::Reset();
        SortingLayers::Reset();
        RenderPipeline::ResetOverlayPasses();
        Camera::SetScreenSize({1080, 1920});
    }
    void TearDown() override {
        World::Clear();
        RenderPipeline::ResetOverlayPasses();
        SortingLayers::Reset();
    }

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
