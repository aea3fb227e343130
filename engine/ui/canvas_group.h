#pragma once
// Alpha, interactability and hit blocking for a whole subtree.
//
// Alphas of nested groups multiply. A group that is not interactable makes every
// control below it non-interactable; one that does not block raycasts lets the pointer
// pass through its graphics to whatever lies under them. A group with ignoreParentGroups
// starts a fresh chain.

#include "engine/base/redraw.h"
#include "engine/object/component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    CanvasGroup() { AddRole(kRoleCanvasGroup); }
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { Redraw::Assign(alpha_, Clamp01f(a)); }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { Redraw::Assign(interactable_, v); }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { Redraw::Assign(blocksRaycasts_, v); }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { Redraw::Assign(ignoreParentGroups_, v); }

    // Product of the alphas of the enabled groups on the object and its ancestors.
    static float AlphaOf(const GameObject& object);
    // False when an enabled group on the object or an ancestor is not interactable.
    static bool AllowsInteraction(const GameObject& object);
    // False when an enabled group on the object or an ancestor does not block raycasts.
    static bool AllowsRaycasts(const GameObject& object);

private:
    // False when an enabled group on the object or an ancestor has the flag off.
    static bool AllowsAlong(const GameObject& object, bool CanvasGroup::*flag);
    static float Clamp01f(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
