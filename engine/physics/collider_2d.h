#pragma once
// 2D collider components: circles, boxes and segment chains.
//
// A collider takes part in queries while it is active and enabled. Its world shape comes
// from its object's transform (position, rotation and scale, parents included) plus its
// own offset and size. Physics2D reads transforms when it syncs (see physics_2d.h), so a
// shape change made through the setters here is seen by the very next query.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {

class Rigidbody2D;

enum class ColliderShape2D : uint8_t { Circle, Box, Edge };

// Base of every 2D collider. Subclasses only describe their local shape; registration
// with the physics world follows the component's enabled state.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    ColliderShape2D Shape() const { return shape_; }

    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // Triggers report overlaps (OnTriggerEnter2D/Exit2D) instead of blocking.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool isTrigger);

    // The object's tag ("Ball", "BoardTop", ...).
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const { return Tag() == tag; }

    // The body on this object or the nearest ancestor, or null for a static collider.
    Rigidbody2D* AttachedRigidbody() const;

    // World-space centre of the shape (the offset through the transform).
    Vec2 WorldCenter() const;
    // Whether a world point lies inside (edges: within a hair of a segment).
    bool OverlapPoint(Vec2 point) const;

protected:
    explicit Collider2D(ColliderShape2D shape) : shape_(shape) {}

    // Subclasses call this after changing their shape so the next query resyncs.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2D;
    ColliderShape2D shape_;
    Vec2 offset_{};
    bool isTrigger_ = false;
    int32_t registryIndex_ = -1;  // slot in the physics world's list while registered
};

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D() : Collider2D(ColliderShape2D::Circle) {}
    explicit CircleCollider2D(float radius) : Collider2D(ColliderShape2D::Circle), radius_(radius) {}

    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // Radius after the object's scale (the larger of |x| and |y|, as circles stay round).
    float WorldRadius() const;

private:
    float radius_ = 0.5f;
};

class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D() : Collider2D(ColliderShape2D::Box) {}
    explicit BoxCollider2D(Vec2 size) : Collider2D(ColliderShape2D::Box), size_(size) {}

    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);
    // The four world corners, counter-clockwise.
    void WorldCorners(Vec2 out[4]) const;

private:
    Vec2 size_{1.f, 1.f};
};

// A chain of line segments through its points (two points make one segment). It has no
// inside: rays and bodies meet only its lines.
class EdgeCollider2D final : public Collider2D {
public:
    EdgeCollider2D() : Collider2D(ColliderShape2D::Edge) {}
    explicit EdgeCollider2D(std::vector<Vec2> points) : Collider2D(ColliderShape2D::Edge), points_(std::move(points)) {}

    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);
    std::vector<Vec2> WorldPoints() const;

private:
    std::vector<Vec2> points_{{-0.5f, 0.f}, {0.5f, 0.f}};
};

using SegmentCollider2D = EdgeCollider2D;

// Mixin for components that want trigger notices. Physics2D::Step calls these on every
// component of both objects of a pair (and of a body's object when the collider sits on
// a child), disabled components included, so a behaviour can switch itself on in
// response. Callbacks may create and destroy objects; the step copes.
class TriggerReceiver2D {
public:
    virtual ~TriggerReceiver2D() = default;
    // The other collider started to overlap one of this object's colliders.
    virtual void OnTriggerEnter2D(Collider2D& other) {}
    // The overlap ended (also right after Enter for a body that passed through within one step).
    virtual void OnTriggerExit2D(Collider2D& other) {}
};

}  // namespace engine
