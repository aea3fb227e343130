#pragma once
// Base of everything a canvas draws and the pointer can hit (images, texts).
//
// The canvas draw pass calls Draw for each active, enabled graphic in hierarchy order;
// the event system asks Raycast of each raycast target under the pointer, topmost first.
// A graphic needs a RectTransform on its object (added in Awake when missing).

#include "engine/base/redraw.h"
#include <string_view>

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/render/renderer.h"

namespace engine {

class Canvas;
class RectTransform;

// What a graphic needs to draw itself: the renderer and the mapping from canvas units
// (y up) to output pixels (y down).
struct UiDrawContext {
    Renderer& renderer;
    float scale = 1.f;          // output pixels per canvas unit
    float screenHeight = 0.f;   // output pixels
    float alpha = 1.f;          // canvas-group alpha of the object being drawn

    Vec2 ToPixels(Vec3 world) const { return {world.x * scale, screenHeight - world.y * scale}; }
    // The rectangle's quad (bottom-left, top-left, top-right, bottom-right) in pixels.
    Quad QuadOf(const RectTransform& rect) const;
    // The upright pixel box around the rectangle (rect.y is the top edge).
    Rect PixelBoundsOf(const RectTransform& rect) const;
};

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) { Change(color_, c); }
    void SetAlpha(float a) { Change(color_.a, a); }
    // Whether the pointer can hit this graphic.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { AssignAndMark(raycastTarget_, v); }

    // A colour a control multiplies in (a button's pressed look); not part of GetColor.
    Color Tint() const { return tint_; }
    void SetTint(Color c) { AssignAndMark(tint_, c); }

    RectTransform& GetRectTransform() const;

    // The colour to draw with: colour, tint and the canvas-group alpha of the context.
    Color DrawColor(const UiDrawContext& ctx) const;

    // Draws the graphic. Called by the canvas draw pass only.
    virtual void Draw(UiDrawContext& ctx) {}
    // Whether a world point (canvas units) hits this graphic; by default, inside its rectangle.
    virtual bool Raycast(Vec2 world) const;
    // The size layout groups and size fitters use; by default the current size.
    virtual Vec2 PreferredSize() const;

protected:
    // Assigns, and marks the frame only while the graphic is in the shown hierarchy: a
    // hidden label that ticks costs no frame (switching it on marks one).
    template <class T, class U>
    void Change(T& field, U&& value) {
        if (field == value) return;
        field = static_cast<U&&>(value);
        if (InShownHierarchy()) MarkChanged();
    }
    bool InShownHierarchy() const;

    Graphic() { AddRole(kRoleGraphic); }
    void Awake() override;

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
};

// Clips the drawing and the hits of its children to its own rectangle (scroll viewports).
class RectMask2D final : public Component {
public:
    RectMask2D() { AddRole(kRoleCanvasMarker); }
    bool Contains(Vec2 world) const;
};

}  // namespace engine
