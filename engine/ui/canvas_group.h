#pragma once
// Alpha, interactability and hit blocking for a whole subtree.
//
// Alphas of nested groups multiply. A group that is not interactable makes every
// control below it non-interactable; one that does not block raycasts lets the pointer
// pass through its graphics to whatever lies under them. A group with ignoreParentGroups
// starts a fresh chain.

#include <cstdint>

#include "engine/base/redraw.h"
#include "engine/object/component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    CanvasGroup() { AddRole(kRoleCanvasGroup); }
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { AssignAndMark(alpha_, Clamp01f(a)); }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { Flag(interactable_, v); }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { Flag(blocksRaycasts_, v); }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { Flag(ignoreParentGroups_, v); }
    // Counts changes to any group's flags: what controls below them allow stands while it
    // and the hierarchy read the same.
    static uint64_t FlagChanges() { return FlagChangesRef(); }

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
    void Flag(bool& field, bool value) {
        if (field == value) return;
        ++FlagChangesRef();
        AssignAndMark(field, value);
    }
    static uint64_t& FlagChangesRef() {
        static uint64_t changes = 0;
        return changes;
    }

    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
