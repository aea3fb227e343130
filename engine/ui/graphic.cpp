/*
 * Maps rectangles from canvas units to output pixels and supplies the defaults a graphic uses for
 * colour, hit testing and preferred size.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Quad UiDrawContext::QuadOf(const RectTransform& rect) const {
    std::array<Vec3, 4> corners = rect.WorldCorners();
    Quad q;
    for (int i = 0; i < 4; ++i) q.corners[i] = ToPixels(corners[i]);
    return q;
}

Rect UiDrawContext::PixelBoundsOf(const RectTransform& rect) const {
    Quad q = QuadOf(rect);
    // Starts from a real corner, not zero, so a rectangle away from the origin is not stretched to
    // reach it.
    Vec2 lo = q.corners[0], hi = q.corners[0];
    for (const Vec2& c : q.corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::FromMinMax(lo, hi);
}

bool Graphic::InShownHierarchy() const { return GetGameObject().IsActiveInHierarchy(); }

void Graphic::Awake() { EnsureRect(GetGameObject()); }

RectTransform& Graphic::GetRectTransform() const { return EnsureRect(GetGameObject()); }

Color Graphic::DrawColor(const UiDrawContext& ctx) const {
    Color c = color_ * tint_;
    // Only alpha takes the group's factor: 0.8 after the tint under a group alpha of 0.5 draws at
    // 0.4.
    c.a *= ctx.alpha;
    return c;
}

bool Graphic::Raycast(Vec2 world) const { return GetRectTransform().ContainsWorldPoint(world); }

Vec2 Graphic::PreferredSize() const { return GetRectTransform().Size(); }

bool RectMask2D::Contains(Vec2 world) const {
    // Unlike a graphic, the mask adds no RectTransform; without one it contains no point.
    auto* rt = GetComponent<RectTransform>();
    return rt && rt->ContainsWorldPoint(world);
}

}  // namespace engine
