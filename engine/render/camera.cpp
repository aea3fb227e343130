/*
 * Keeps a list of awake cameras, from which Main picks one, and converts between screen pixels and
 * world units for an orthographic view. The cameras share one screen size, read afresh on each
 * call like the position, so a resize needs no update. Screen y grows downwards, world y upwards.
 */
#include "engine/render/camera.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"

#include <vector>

namespace engine {
namespace {
Vec2 gScreen{1080.f, 1920.f};

// Every awake camera in the order they woke (a scene has one or two), so finding the
// main one scans no objects.
std::vector<Ref<Camera>>& Cameras() {
    static std::vector<Ref<Camera>> all;
    return all;
}
}  // namespace

void Camera::Awake() { Cameras().emplace_back(this); }

void Camera::OnDestroy() { std::erase(Cameras(), Ref<Camera>(this)); }

Camera* Camera::Main() {
    Camera* any = nullptr;
    auto& all = Cameras();
    // Destroyed cameras go first, as the loop uses each pointer unchecked.
    std::erase_if(all, [](const Ref<Camera>& c) { return !c.Get(); });
    for (const Ref<Camera>& ref : all) {
        Camera* c = ref.Get();
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
        if (!any) any = c;
    }
    return any;
}

Vec2 Camera::ScreenSize() { return gScreen; }
void Camera::SetScreenSize(Vec2 pixels) {
    // Sizes under one pixel are ignored, which keeps Aspect from dividing by zero.
    if (pixels.x >= 1.f && pixels.y >= 1.f) gScreen = pixels;
}

float Camera::Aspect() const { return gScreen.x / gScreen.y; }
float Camera::PixelsPerUnit() const { return gScreen.y / (2.f * orthographicSize_); }

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec3 cam = GetTransform().Position();
    float ppu = PixelsPerUnit();
    // With a 1080x1920 screen and orthographic size 5, ppu is 192: pixel (1080, 0) lies 2.8125
    // right of and 5 above the camera.
    return {cam.x + (s.x - gScreen.x * 0.5f) / ppu, cam.y - (s.y - gScreen.y * 0.5f) / ppu, s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 cam = GetTransform().Position();
    float ppu = PixelsPerUnit();
    return {gScreen.x * 0.5f + (w.x - cam.x) * ppu, gScreen.y * 0.5f - (w.y - cam.y) * ppu, w.z - cam.z};
}

Rect Camera::WorldBounds() const {
    Vec3 cam = GetTransform().Position();
    float h = orthographicSize_, w = h * Aspect();
    return Rect{cam.x - w, cam.y - h, 2 * w, 2 * h};
}

WorldView Camera::View() const { return WorldView{GetTransform().Position().XY(), orthographicSize_}; }

}  // namespace engine
