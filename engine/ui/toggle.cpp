/*
 * Keeps a toggle's state, its check graphic and its group in step. State changes go through
 * Toggle::Set, which may refuse, then stores, shows, lets the group turn the other members off and
 * notifies last. The group does that by calling back into Set on those members, with its
 * switch-off rule lifted meanwhile.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/object/game_object.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    // Also ends the round trip through the group: members already off do nothing and notify
    // nobody.
    if (on == isOn_) return;
    ToggleGroup* group = Group();
    // The last one on in a group that may not be empty stays on.
    if (!on && group && !group->AllowSwitchOff() && IsActiveAndEnabled() && group->ActiveToggles().size() == 1) {
        // This toggle is on and active here, so a count of one in its group means itself.
        return;
    }
    isOn_ = on;
    ShowState();
    // The others go off before this toggle's listeners run: switching from A to B reports A's
    // false, then B's true.
    if (on && group && IsActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowState() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetCheckGraphic(Graphic* g) {
    graphic_ = g;
    ShowState();
}

ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group first; setting the same group again moves the toggle to the end of its
    // list.
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    if (group) {
        group->Register(*this);
        if (isOn_ && IsActiveAndEnabled()) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    ShowState();
    // A toggle turned on while inactive did not tell the group, so the others are turned off now.
    if (ToggleGroup* group = group_.Get(); group && isOn_) group->NotifyToggleOn(*this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
}

void ToggleGroup::Register(Toggle& toggle) {
    Ref<Toggle> ref(toggle);
    if (std::find(toggles_.begin(), toggles_.end(), ref) == toggles_.end()) toggles_.push_back(ref);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    Ref<Toggle> ref(toggle);
    toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), ref), toggles_.end());
}

// Builds a separate list without the dead references, so a listener that registers or unregisters
// a toggle does not change the list being walked.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.Get()) out.push_back(t);
    }
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles()) {
        if (t->IsOn() && t->IsActiveAndEnabled()) out.push_back(t);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // Put back afterwards rather than set to false, since the group may allow switch-off anyway.
    bool old = allowSwitchOff_;
    allowSwitchOff_ = true;
    for (Toggle* t : Toggles()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff_ = old;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    bool old = allowSwitchOff_;
    allowSwitchOff_ = true;  // turning the others off must not be refused
    for (Toggle* t : Toggles()) {
        if (t == &toggle) continue;
        notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff_ = old;
}

}  // namespace engine
