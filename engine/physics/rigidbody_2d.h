#pragma once
// A light 2D body: it moves its object by velocity or by MovePosition at each physics
// step, and makes the colliders on its object and children sweep for trigger overlaps.
// There is no gravity and no collision response; Dynamic bodies move like Kinematic ones.
//
// Moves made through the transform (tweens, SetPosition) are swept as well: the step
// compares the body's position with where it was at the previous step, so a body that
// crosses a trigger within one frame still enters it once. Teleport() skips that sweep, and
// so does a body's first step after it is enabled (a new body is placed, not moved there).

#include "engine/base/math.h"
#include "engine/object/component.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D final : public Component {
public:
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type) { bodyType_ = type; }
    bool IsKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool kinematic) { bodyType_ = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

    // World units per second, applied at each step.
    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    // Degrees per second about z.
    float AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(float degreesPerSecond) { angularVelocity_ = degreesPerSecond; }

    // Moves to this world position at the next step (swept); replaces the velocity move of that step.
    void MovePosition(Vec2 position);
    void MoveRotation(float degrees);
    // Moves now without sweeping: nothing between the old and new place is entered.
    void Teleport(Vec2 position);

    Vec2 Position() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2D;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Kinematic;
    Vec2 velocity_{};
    float angularVelocity_ = 0.f;
    bool hasMove_ = false;
    Vec2 movePosition_{};
    bool hasMoveRotation_ = false;
    float moveRotation_ = 0.f;
    Vec2 previousPosition_{};  // world position at the last step
    bool stepped_ = false;     // previousPosition_ holds a step's position
};

}  // namespace engine
