#pragma once
// Static helpers for screen objects, the main camera, number ranges and Unix-style time
// stamps. Seen under two namespaces; only Tools adds IsSameDay.
//
// The camera helpers use the camera on the object tagged Tags::MainCamera; without one,
// the point conversions hand back their input and the ray casts hit nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/math.h"
#include "engine/physics/physics_3d.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Common::detail {

class CommonToolsImpl {
public:
    static engine::GameObject* FindSceneRoot(std::string_view name);
    static void ClearContainerGo(engine::Transform& container) { StableClearContainerGo(container); }
    // The container has no children from here on; they are disposed of at the end of the frame.
    static void StableClearContainerGo(engine::Transform& container);
    static std::vector<engine::Transform*> GetAllChildren(const engine::Transform& container);

    static engine::Vec3 GetScreenPosition(engine::Vec3 position) { return ScreenPosition(position); }
    static engine::Vec3 ScreenPosition(engine::Vec3 worldPos);
    static engine::Vec3 CamWorldPosition(engine::Vec3 screenPos);
    static engine::Vec3 CamWorldPosition(engine::Vec3 screenPos, float z);
    static std::vector<engine::RaycastHit> MainCamRayHit();
    static bool MainCamHitTar(const engine::GameObject& tar);

    static int Clamp(int val, int min, int max);
    static float Remap(float inval, float inMin, float inMax, float outMin, float outMax);
    static float LinearRemap(float inval, float inLeft, float inRight, float outLeft, float outRight);

    static void MoveUp(engine::Transform& tran, float delta);
    // Gone from its parent at once, disposed of at the end of the frame.
    static void QuickDestroy(engine::Transform& trans);
    static void QuickDestroy(engine::Transform& pos, std::string_view name);
    static void ChildrenUnactive(engine::Transform& trans);
    static engine::Color AlphaColor(engine::Color tar, float alpha);

    // 1970-01-01 00:00 UTC seen in the device's current zone.
    static engine::DateTime DefaultDateTime();
    static int64_t ConvertTimeStamp(engine::DateTime time);
    static engine::DateTime ConvertDateTime(int64_t stamp);
    static int64_t DefaultTimeStamp() { return ConvertTimeStamp(DefaultDateTime()); }
};

}  // namespace Common::detail

namespace Tools {

class CommonTools : public Common::detail::CommonToolsImpl {
public:
    // Calendar day only, no zone conversion.
    static bool IsSameDay(const engine::DateTime& l, const engine::DateTime& r) {
        return l.Year() == r.Year() && l.Month() == r.Month() && l.Day() == r.Day();
    }
};

}  // namespace Tools

namespace Assets::Scripts::Common {

class CommonTools : public ::Common::detail::CommonToolsImpl {};

}  // namespace Assets::Scripts::Common
