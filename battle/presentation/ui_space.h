#pragma once
// The HUD is laid out in canvas units, the board in world units. Collectables fly to HUD
// icons and HUD pieces line up with the launcher, so positions cross between the two
// through the screen.

#include "engine/base/math.h"
#include "engine/object/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Battle::UiSpace {

// The world point under a UI object; its own position when it is not on a canvas.
inline engine::Vec3 UiToWorld(const engine::GameObject& ui) {
    const engine::Vec3 p = ui.GetTransform().Position();
    const auto* rect = ui.GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    if (!canvas || !cam) return p;
    const engine::Vec2 world = cam->ScreenToWorldPoint(canvas->CanvasToScreen({p.x, p.y}));
    return {world.x, world.y, 0.f};
}

// The canvas position of a world point, for a UI object on a canvas (else the point).
inline engine::Vec3 WorldToUi(engine::Vec3 world, const engine::GameObject& ui) {
    const auto* rect = ui.GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    if (!canvas || !cam) return world;
    const engine::Vec2 c = canvas->ScreenToCanvas(cam->WorldToScreenPoint(engine::Vec2{world.x, world.y}));
    return {c.x, c.y, ui.GetTransform().Position().z};
}

}  // namespace Battle::UiSpace
