#pragma once
// The orthographic world camera.
//
// Screen points are output pixels with the origin at the top-left and y down (the
// same convention as Input::MousePosition and the Renderer); world points are y up.
// The camera's position sits at the screen centre and orthographicSize world units
// span half the screen height.

#include "engine/base/math.h"
#include "engine/base/redraw.h"
#include "engine/object/component.h"
#include "engine/render/renderer.h"

namespace engine {

class Camera final : public Component {
public:
    // The first active camera tagged "MainCamera", else the first active camera; null if none.
    static Camera* Main();

    // The output size conversions use; the render pass sets it from the renderer each
    // frame (default 1080 x 1920, the portrait reference).
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float halfHeight) { Redraw::Assign(orthographicSize_, halfHeight > 1e-4f ? halfHeight : 1e-4f); }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { Redraw::Assign(background_, c); }
    float Aspect() const;

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec2 ScreenToWorldPoint(Vec2 screen) const { return ScreenToWorldPoint(Vec3(screen)).XY(); }
    Vec2 WorldToScreenPoint(Vec2 world) const { return WorldToScreenPoint(Vec3(world)).XY(); }
    // Output pixels per world unit.
    float PixelsPerUnit() const;
    // The visible world rectangle.
    Rect WorldBounds() const;
    WorldView View() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float orthographicSize_ = 5.f;
    Color background_ = Color::FromBytes(25, 34, 56);
};

}  // namespace engine
