/*
 * Turns local collider shapes into world space and keeps each collider's registration in step with
 * its enabled state. Setters go through ShapeChanged, which makes the next physics query read the
 * shapes again. OverlapPoint works from the live transform instead of the physics snapshot.
 */
#include "engine/physics/collider_2d.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {
Vec2 WorldPoint(const Transform& t, Vec2 local) { return t.TransformPoint(Vec3(local)).XY(); }

// Projects p onto the segment and clamps to its ends. For p (2,1) and a segment from (0,0) to
// (4,0), u is 8/16 = 0.5 and the distance 1. A zero-length segment counts as the point a.
float PointSegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.SqrLength();
    float u = len2 > 0.f ? std::clamp((p - a).Dot(ab) / len2, 0.f, 1.f) : 0.f;
    return (p - (a + ab * u)).Length();
}
}  // namespace

Collider2D::~Collider2D() { Physics2D::Unregister(*this); }

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetTrigger(bool isTrigger) {
    isTrigger_ = isTrigger;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    // An unregistered collider needs no mark, since Register sets one itself.
    if (registryIndex_ >= 0) Physics2D::MarkDirty();
}

void Collider2D::OnEnable() { Physics2D::Register(*this); }
void Collider2D::OnDisable() { Physics2D::Unregister(*this); }

const std::string& Collider2D::Tag() const { return GetGameObject().Tag(); }

Rigidbody2D* Collider2D::AttachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(); }

Vec2 Collider2D::WorldCenter() const { return WorldPoint(GetTransform(), offset_); }

bool Collider2D::OverlapPoint(Vec2 point) const {
    switch (shape_) {
        case ColliderShape2D::Circle: {
            auto& c = static_cast<const CircleCollider2D&>(*this);
            return (point - WorldCenter()).SqrLength() <= c.WorldRadius() * c.WorldRadius();
        }
        case ColliderShape2D::Box: {
            Vec2 v[4];
            static_cast<const BoxCollider2D&>(*this).WorldCorners(v);
            // The corners run counter-clockwise, so an inside point is on the left of each edge
            // and no cross product is negative. Points on the border count as inside.
            for (int i = 0; i < 4; ++i) {
                if ((v[(i + 1) % 4] - v[i]).Cross(point - v[i]) < 0.f) return false;
            }
            return true;
        }
        case ColliderShape2D::Edge: {
            auto pts = static_cast<const EdgeCollider2D&>(*this).WorldPoints();
            for (size_t i = 1; i < pts.size(); ++i) {
                if (PointSegmentDistance(point, pts[i - 1], pts[i]) <= 1e-4f) return true;
            }
            return false;
        }
    }
    return false;
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

float CircleCollider2D::WorldRadius() const {
    Vec3 s = GetTransform().LossyScale();
    // Scale (2,-3) and radius 0.5 give 1.5.
    return radius_ * std::max(std::fabs(s.x), std::fabs(s.y));
}

void BoxCollider2D::SetSize(Vec2 size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider2D::WorldCorners(Vec2 out[4]) const {
    const Transform& t = GetTransform();
    Vec2 h = size_ * 0.5f;
    Vec2 o = Offset();
    out[0] = WorldPoint(t, o + Vec2{-h.x, -h.y});
    out[1] = WorldPoint(t, o + Vec2{h.x, -h.y});
    out[2] = WorldPoint(t, o + Vec2{h.x, h.y});
    out[3] = WorldPoint(t, o + Vec2{-h.x, h.y});
    // A mirrored transform turns the corners clockwise; keep them counter-clockwise.
    float area = (out[1] - out[0]).Cross(out[2] - out[0]);
    // Swapping two opposite corners reverses the winding. OverlapPoint and the outward normals
    // built by the physics sync rely on it.
    if (area < 0.f) std::swap(out[1], out[3]);
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

std::vector<Vec2> EdgeCollider2D::WorldPoints() const {
    std::vector<Vec2> out;
    out.reserve(points_.size());
    const Transform& t = GetTransform();
    for (Vec2 p : points_) out.push_back(WorldPoint(t, p + Offset()));
    return out;
}

}  // namespace engine
