#pragma once
// 2D queries over the enabled colliders, and the trigger step.
//
// Shapes are read from the transforms when the world syncs: at the first query of each
// frame, at Step, after any collider is added, removed or reshaped, and on SyncTransforms().
// A transform moved in the middle of a frame is therefore seen by the next frame's queries
// (or at once after SyncTransforms(), or with SetAutoSyncTransforms(true), which syncs
// before every query at a cost of a few microseconds per 400 colliders).
//
// Rays that start inside a circle or box report that collider first, at distance 0 with
// the origin as point and the reverse of the ray direction as normal (the common engine
// rule; SetQueriesStartInColliders(false) leaves such colliders out). Edges have no inside.
// Queries hit triggers unless SetQueriesHitTriggers(false).
//
// Main thread only.

#include <limits>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Ref<Rigidbody2D> rigidbody;
    Vec2 point{};
    Vec2 normal{};  // unit surface normal facing the ray
    float distance = 0.f;
    float fraction = 0.f;  // distance over the ray's length (unlimited rays count as kMaxRayDistance)

    // A hit is true while its collider exists.
    explicit operator bool() const { return (collider.Get() != nullptr); }
    // The hit collider's object, or null.
    GameObject* HitObject() const;
};

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Length an unlimited ray stands for (also the fraction's denominator).
    static constexpr float kMaxRayDistance = 100000.f;
    // Every layer but "Ignore Raycast".
    static constexpr unsigned kDefaultRaycastLayers = ~(1u << 2);
    static constexpr unsigned kAllLayers = ~0u;

    // The nearest hit along the ray; a false hit when nothing is met.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                unsigned layerMask = kDefaultRaycastLayers);
    // Every collider the ray crosses, nearest first (one hit per collider).
    static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                                unsigned layerMask = kDefaultRaycastLayers);
    static RaycastHit2D Linecast(Vec2 start, Vec2 end, unsigned layerMask = kDefaultRaycastLayers);

    // The first collider containing the point / overlapping the circle, or null.
    static Collider2D* OverlapPoint(Vec2 point, unsigned layerMask = kDefaultRaycastLayers);
    static Collider2D* OverlapCircle(Vec2 center, float radius, unsigned layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                                     unsigned layerMask = kDefaultRaycastLayers);

    // Moves the bodies by their velocity or MovePosition and reports trigger entries and
    // exits for every body that moved since the last step. Called once per frame by the
    // frame loop (after tweens, before LateUpdate); a negative dt means Time::DeltaTime().
    static void Step(float dt = -1.f);

    // Reads every collider's transform now.
    static void SyncTransforms();
    static void SetAutoSyncTransforms(bool on);
    static bool AutoSyncTransforms();
    static void SetQueriesStartInColliders(bool on);
    static bool QueriesStartInColliders();
    static void SetQueriesHitTriggers(bool on);
    static bool QueriesHitTriggers();

    static size_t ColliderCount();
    // Forgets contacts and restores the default settings (tests, a fresh engine).
    static void Reset();

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    static void Register(Collider2D& collider);
    static void Unregister(Collider2D& collider);
    static void MarkDirty();
    static void RegisterBody(Rigidbody2D& body);
    static void UnregisterBody(Rigidbody2D& body);
};

}  // namespace engine
