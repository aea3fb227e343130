#pragma once
// A stepped headless frame loop with a 1080 x 1920 screen (one canvas unit per pixel),
// and helpers to build canvases and drive the pointer.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_world.h"

namespace engine::test {

// A test-name-safe version of a case's name.
inline std::string CaseName(std::string n) {
    for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n;
}

class UiTest : public test_world::EngineWorldTest {
public:
    static constexpr float kScreenW = 1080.f;
    static constexpr float kScreenH = 1920.f;

    void SetUp() override {
        Canvas::SetScreenSize({kScreenW, kScreenH});
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
    }

    // One frame; `inject` runs after the input edges are cleared, as SDL events would.
    void Step(const std::function<void()>& inject = {}, double dt = 1.0 / 60.0) {
        Time::BeginFrame(dt);
        Input::BeginFrame();
        if (inject) inject();
        World::RunStart();
        World::RunUpdate();
        TweenManager::Update();
        World::RunLateUpdate();
        World::ProcessDestroys();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Pointer positions are canvas units (y up); Input wants window pixels (y down).
    static Vec2 Px(Vec2 canvas) { return {canvas.x, kScreenH - canvas.y}; }
    void Down(Vec2 p) { Step([&] { Input::InjectPointer(PointerPhase::Down, Px(p)); }); }
    void Move(Vec2 p) { Step([&] { Input::InjectPointer(PointerPhase::Move, Px(p)); }); }
    void Up(Vec2 p) { Step([&] { Input::InjectPointer(PointerPhase::Up, Px(p)); }); }
    // Press at `from`, move to `to` in `steps` frames, release there.
    void Drag(Vec2 from, Vec2 to, int steps = 5) {
        Down(from);
        for (int i = 1; i <= steps; ++i) Move(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
        Up(to);
    }

    static GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
        GameObject& go = GameObject::Create(name);
        go.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
        go.AddComponent<CanvasScaler>();
        if (raycaster) go.AddComponent<GraphicRaycaster>();
        return go;
    }
    // A rect whose lower-left corner sits at `box.x, box.y` of the parent's lower-left corner.
    static GameObject& MakeRect(const std::string& name, GameObject& parent, Rect box) {
        GameObject& go = GameObject::Create(name, &parent);
        RectTransform& rt = go.AddComponent<RectTransform>();
        rt.SetAnchors({0.f, 0.f}, {0.f, 0.f});
        rt.SetPivot({0.f, 0.f});
        rt.SetSizeDelta(box.Size());
        rt.SetAnchoredPosition(box.Min());
        return go;
    }
    static ui::Image& MakeImage(const std::string& name, GameObject& parent, Rect box) {
        return MakeRect(name, parent, box).AddComponent<ui::Image>();
    }
};

}  // namespace engine::test
