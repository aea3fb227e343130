/*
 * Turns a control's own flag, its press state and the canvas groups above it into a tint or a
 * sprite on one target graphic. The setters and pointer hooks here change a field and then call
 * UpdateLook, which works the whole look out again. LateUpdate repeats that only when the group
 * counter or the layout epoch has moved since the last pass.
 */
#include "engine/ui/selectable.h"

#include "engine/base/layout_epoch.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

void Selectable::Awake() {
    if (!targetGraphic_.Get()) targetGraphic_ = GetComponent<Graphic>();
    UpdateLook();
}

void Selectable::SetInteractable(bool v) {
    interactable_ = v;
    if (!v) pressed_ = false;
    UpdateLook();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(GetGameObject()); }

void Selectable::SetTargetGraphic(Graphic* g) {
    // The graphic being let go returns to white, or it would keep the last pressed or disabled
    // tint.
    if (Graphic* old = targetGraphic_.Get()) old->SetTint(Color::White());
    targetGraphic_ = g;
    // Set for a null graphic too, which stops UpdateLook from picking one by itself.
    targetSet_ = true;
    UpdateLook();
}

void Selectable::SetTransition(Transition t) {
    if (Graphic* g = targetGraphic_.Get()) g->SetTint(Color::White());
    transition_ = t;
    UpdateLook();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    UpdateLook();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    UpdateLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    UpdateLook();
}

void Selectable::OnDisable() {
    pressed_ = false;
    UpdateLook();
}

void Selectable::LateUpdate() {
    if (lookGroups_ == CanvasGroup::FlagChanges() && lookLayout_ == LayoutEpoch::Now()) return;
    UpdateLook();
}

void Selectable::UpdateLook() {
    // Stamped before the early returns, so a control without a graphic waits for the next change
    // instead of searching again every frame.
    lookGroups_ = CanvasGroup::FlagChanges();
    lookLayout_ = LayoutEpoch::Now();
    if (!targetGraphic_.Get() && !targetSet_) targetGraphic_ = GetComponent<Graphic>();  // added after us
    Graphic* g = targetGraphic_.Get();
    if (!g) return;
    bool interactable = IsInteractable();
    bool showPressed = pressed_ && IsActiveAndEnabled();
    if (transition_ == Transition::ColorTint) {
        Color c = !interactable ? colors_.disabledColor : (showPressed ? colors_.pressedColor : colors_.normalColor);
        g->SetTint(c * colors_.colorMultiplier);
    } else if (transition_ == Transition::SpriteSwap) {
        auto* image = dynamic_cast<ui::Image*>(g);
        if (!image) return;
        const std::string& want = !interactable ? disabledSprite_ : (showPressed ? pressedSprite_ : std::string());
        if (!want.empty()) {
            // Saved only on the first swap: going from pressed straight to disabled would
            // otherwise store the pressed sprite as the normal one.
            if (!swapped_) normalSprite_ = image->Sprite();
            swapped_ = true;
            if (image->Sprite() != want) image->SetSprite(want);
        } else if (swapped_) {
            image->SetSprite(normalSprite_);
            swapped_ = false;
        }
    }
}

}  // namespace engine
