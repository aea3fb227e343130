/*
 * Move requests are stored for the next physics step, while Teleport writes the transform at once.
 */
#include "engine/physics/rigidbody_2d.h"

#include "engine/object/game_object.h"
#include "engine/physics/physics_2d.h"

namespace engine {

Rigidbody2D::~Rigidbody2D() { Physics2D::UnregisterBody(*this); }

void Rigidbody2D::MovePosition(Vec2 position) {
    hasMove_ = true;
    movePosition_ = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
    hasMoveRotation_ = true;
    moveRotation_ = degrees;
}

void Rigidbody2D::Teleport(Vec2 position) {
    Transform& t = GetTransform();
    t.SetPosition({position.x, position.y, t.Position().z});
    // With the sweep's start moved too, no path is left to sweep. A waiting MovePosition is
    // dropped, or the next step would carry the body off again.
    previousPosition_ = position;
    hasMove_ = false;
    Physics2D::MarkDirty();
}

Vec2 Rigidbody2D::Position() const { return GetTransform().Position().XY(); }

void Rigidbody2D::OnEnable() {
    previousPosition_ = Position();
    stepped_ = false;
    Physics2D::RegisterBody(*this);
}

void Rigidbody2D::OnDisable() { Physics2D::UnregisterBody(*this); }

}  // namespace engine
