/*
 * Answers without reading the ray; a supplied hit is cleared, so it tests false.
 */
#include "engine/physics/physics_3d.h"

namespace engine {

bool Physics::Raycast(Vec3, Vec3, RaycastHit* hit, float, unsigned) {
    if (hit) *hit = RaycastHit{};
    return false;
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3, Vec3, float, unsigned) { return {}; }

}  // namespace engine
