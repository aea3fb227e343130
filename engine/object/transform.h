#pragma once
// Position, rotation and scale of a GameObject relative to its parent.
//
// Every GameObject embeds exactly one Transform; the hierarchy itself (parent,
// children, sibling order) is owned by the GameObjects and reached through here.
// Rotation is a single angle about z in degrees (the game is 2D); it is kept as
// given, so tweens can turn past 360.

#include <cstdint>
#include <string_view>

#include "engine/base/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { Assign(localPosition_, p); }
    Vec3 Position() const;
    void SetPosition(Vec3 world);

    float LocalEulerZ() const { return localEulerZ_; }
    void SetLocalEulerZ(float degrees) { Assign(localEulerZ_, degrees); }
    float EulerZ() const;
    void SetEulerZ(float degrees);

    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { Assign(localScale_, s); }
    // World scale, ignoring any skew from rotated parents.
    Vec3 LossyScale() const;

    // Null at the root of a scene.
    Transform* Parent() const;
    // Moves this object under another (null: to the root of its scene). With
    // worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& other) const;

    int ChildCount() const;
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a "child/grandchild" path of names, inactive ones included; null if none.
    Transform* Find(std::string_view path) const;

    // Local point to world space and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Local direction to world space (rotation only).
    Vec3 TransformDirection(Vec3 local) const;

    // Counts changes to any transform, shown or hidden, and to the hierarchy: a cache of
    // world positions holds while it reads the same.
    static uint64_t Generation() { return GenerationRef(); }

    // Unit vectors of the local axes in world space.
    Vec3 Right() const { return TransformDirection({1, 0, 0}); }
    Vec3 Up() const { return TransformDirection({0, 1, 0}); }

private:
    // Assigns; a change marks the frame for drawing if the object is shown.
    template <class T>
    void Assign(T& field, T value) {
        if (field == value) return;
        field = value;
        Moved();
    }
    void Moved() const;
    static uint64_t& GenerationRef() {
        static uint64_t generation = 1;
        return generation;
    }

    GameObject& owner_;
    Vec3 localPosition_{};
    float localEulerZ_ = 0.f;
    Vec3 localScale_{1.f, 1.f, 1.f};
};

}  // namespace engine
