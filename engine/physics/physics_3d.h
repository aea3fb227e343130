#pragma once
// 3D ray casts. The game is 2D and has no 3D colliders, so every cast misses; the calls
// exist so code written against a 3D query (the camera pick) keeps its shape.

#include <limits>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class GameObject;

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0.f;
    GameObject* gameObject = nullptr;
    explicit operator bool() const { return gameObject != nullptr; }
};

class Physics {
public:
    static constexpr unsigned kAllLayers = ~0u;
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                        float distance = std::numeric_limits<float>::infinity(), unsigned layerMask = kAllLayers);
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                              float distance = std::numeric_limits<float>::infinity(),
                                              unsigned layerMask = kAllLayers);
};

}  // namespace engine
