/*
 * Implements static helpers that keep no state of their own: scene lookups and removals,
 * conversions between screen and world through the tagged main camera, range mapping, and time
 * stamps. Removals move nodes under a temporary holder object, so they leave their parent before
 * the holder is destroyed. The pointer hit test builds on the ray cast, and both stamp conversions
 * share one zone-shifted epoch.
 */
#include "core/common_tools.h"

#include "core/tags.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"

namespace Common::detail {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

namespace {

engine::Camera* TaggedCamera() {
    GameObject* go = GameObject::FindWithTag(Tags::MainCamera);
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

GameObject* CommonToolsImpl::FindSceneRoot(std::string_view name) {
    GameObject* found = nullptr;
    engine::SceneManager::ForEachRootObject([&](GameObject& root) {
        // The walk cannot stop early, so the first match is kept and later roots of the same name
        // are passed over. Roots already marked for destruction do not count.
        if (!found && !root.IsMarkedForDestroy() && root.Name() == name) found = &root;
    });
    return found;
}

void CommonToolsImpl::StableClearContainerGo(Transform& container) {
    GameObject& holder = GameObject::Create("_Destory");
    // Walks a snapshot of the children, because each SetParent takes a child out of the container
    // and would shift the indices of a live loop.
    for (Transform* child : GetAllChildren(container)) child->SetParent(&holder.GetTransform(), true);
    holder.SetActive(false);
    engine::Destroy(holder);
}

std::vector<Transform*> CommonToolsImpl::GetAllChildren(const Transform& container) {
    std::vector<Transform*> out;
    out.reserve(static_cast<size_t>(container.ChildCount()));
    for (int i = 0; i < container.ChildCount(); ++i) out.push_back(&container.GetChild(i));
    return out;
}

Vec3 CommonToolsImpl::ScreenPosition(Vec3 worldPos) {
    engine::Camera* cam = TaggedCamera();
    return cam ? cam->WorldToScreenPoint(worldPos) : worldPos;
}

Vec3 CommonToolsImpl::CamWorldPosition(Vec3 screenPos) {
    engine::Camera* cam = TaggedCamera();
    return cam ? cam->ScreenToWorldPoint(screenPos) : screenPos;
}

Vec3 CommonToolsImpl::CamWorldPosition(Vec3 screenPos, float z) {
    return CamWorldPosition(Vec3(screenPos.x, screenPos.y, z));
}

std::vector<engine::RaycastHit> CommonToolsImpl::MainCamRayHit() {
    engine::Camera* cam = TaggedCamera();
    if (!cam) return {};
    const engine::Vec2 pointer = engine::Input::MousePosition();
    // Orthographic camera: the ray runs straight into the screen from the pointer.
    const Vec3 origin = cam->ScreenToWorldPoint(Vec3(pointer.x, pointer.y, 0.f));
    return engine::Physics::RaycastAll(origin, Vec3(0.f, 0.f, 1.f));
}

bool CommonToolsImpl::MainCamHitTar(const GameObject& tar) {
    for (const engine::RaycastHit& hit : MainCamRayHit()) {
        // Any hit along the ray counts, not just the nearest, so an object in front does not block
        // the target.
        if (hit.gameObject == &tar) return true;
    }
    return false;
}

int CommonToolsImpl::Clamp(int val, int min, int max) {
    if (val > max) return max;
    if (val > min) return val;
    return min;
}

float CommonToolsImpl::Remap(float inval, float inMin, float inMax, float outMin, float outMax) {
    // Input outside the range is held at the nearer output end. With inMin equal to inMax a number
    // takes one of these two returns, so the division by zero is not reached.
    if (inval <= inMin) return outMin;
    if (inval >= inMax) return outMax;
    return (inval - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

// Remap needs rising ranges, so falling ones are swapped and the result mirrored where only one
// side falls. Mapping 3 from 0..10 to 100..0: Remap gives 30 on 0..100, and 100 - (30 - 0) = 70.
float CommonToolsImpl::LinearRemap(float inval, float inLeft, float inRight, float outLeft, float outRight) {
    const bool inUp = inLeft <= inRight;
    const bool outUp = outLeft <= outRight;
    if (inUp && outUp) return Remap(inval, inLeft, inRight, outLeft, outRight);
    if (inUp) return outLeft - (Remap(inval, inLeft, inRight, outRight, outLeft) - outRight);
    if (outUp) return outRight - Remap(inval, inRight, inLeft, outLeft, outRight) + outLeft;
    return Remap(inval, inRight, inLeft, outRight, outLeft);
}

void CommonToolsImpl::MoveUp(Transform& tran, float delta) {
    Vec3 p = tran.Position();
    p.y += delta;
    tran.SetPosition(p);
}

void CommonToolsImpl::QuickDestroy(Transform& trans) {
    GameObject& holder = GameObject::Create("_Destory");
    trans.SetParent(&holder.GetTransform(), true);
    trans.GetGameObject().SetActive(false);
    engine::Destroy(holder);
}

void CommonToolsImpl::QuickDestroy(Transform& pos, std::string_view name) {
    if (Transform* found = pos.Find(name)) QuickDestroy(*found);
}

void CommonToolsImpl::ChildrenUnactive(Transform& trans) {
    for (Transform* child : GetAllChildren(trans)) child->GetGameObject().SetActive(false);
}

engine::Color CommonToolsImpl::AlphaColor(engine::Color tar, float alpha) {
    tar.a = alpha;
    return tar;
}

engine::DateTime CommonToolsImpl::DefaultDateTime() {
    return engine::DateTime::FromUnixSeconds(0) + engine::WallClock::UtcOffset();
}

// Takes a time in the device's zone. At UTC+2 the epoch reads 02:00, so 03:00 that day gives 3600.
// The integer division drops fractions of a second.
int64_t CommonToolsImpl::ConvertTimeStamp(engine::DateTime time) {
    return (time - DefaultDateTime()).Ticks() / engine::TimeSpan::kTicksPerSecond;
}

engine::DateTime CommonToolsImpl::ConvertDateTime(int64_t stamp) {
    return DefaultDateTime().AddTicks(stamp * engine::TimeSpan::kTicksPerSecond);
}

}  // namespace Common::detail
