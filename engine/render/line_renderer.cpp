#include "engine/render/line_renderer.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"

namespace engine {

void LineRenderer::Draw(Renderer& renderer) {
    if (points_.size() < 2 || color_.a <= 0.f || width_ <= 0.f) return;
    std::vector<Vec2> pts;
    pts.reserve(points_.size());
    for (const Vec3& p : points_) pts.push_back(worldSpace_ ? p.XY() : GetTransform().TransformPoint(p).XY());
    if (texture_.empty()) {
        renderer.DrawPolyline(pts, width_, color_, Space::World);
        return;
    }
    // Stamps at even spacing along the whole line, carrying the remainder over corners.
    float spacing = spacing_ > 0.f ? spacing_ : width_;
    float carry = 0.f;
    SpriteDraw d;
    d.sprite = texture_;
    d.space = Space::World;
    d.color = color_;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[i + 1];
        float len = Vec2::Distance(a, b);
        if (len <= 1e-6f) continue;
        Vec2 dir = (b - a) / len;
        float angle = std::atan2(dir.y, dir.x) * kRad2Deg;
        float s = carry;
        for (; s <= len + 1e-4f; s += spacing) {
            // World space is y up, so the angle is counter-clockwise as it stands.
            d.quad = Quad::FromCenter(a + dir * s, {width_, width_}, angle, {0.5f, 0.5f}, Space::World);
            renderer.DrawSprite(d);
        }
        carry = s - len;
    }
}

}  // namespace engine
