/*
 * Scales a button down on press and back on release. Both handlers ignore a button that is not
 * interactable and hand over to StartScale, which keeps a single ScaleRoutine running; disabling
 * the component stops it and restores the scale stored in Awake.
 */
#include "ui/ui_btn_zoom.h"

#include <algorithm>

#include "engine/object/game_object.h"

namespace Common {

void UIBtnZoom::Awake() { originalScale = GetTransform().LocalScale(); }

engine::Button* UIBtnZoom::Btn() {
    if (!looked) {
        // Set even when a component is missing, so the lookup happens only once.
        looked = true;
        rectTransform = GetComponent<engine::RectTransform>();
        btn = GetComponent<engine::Button>();
    }
    return btn.Get();
}

bool UIBtnZoom::ButtonInteractable() {
    engine::Button* b = Btn();
    return b && b->Interactable();
}

void UIBtnZoom::OnPointerDown(engine::PointerEventData&) {
    if (!ButtonInteractable()) return;
    StartScale(originalScale.x, downScale, downDuration);
}

void UIBtnZoom::OnPointerUp(engine::PointerEventData&) {
    if (!ButtonInteractable()) return;
    // Starts from the current scale, so an early release does not jump.
    StartScale(GetTransform().LocalScale().x, originalScale.x, upDuration);
}

void UIBtnZoom::StartScale(float from, float to, float duration) {
    // Two routines at once would both write the scale.
    StopRoutine(scaling);
    scaling = StartRoutine(ScaleRoutine(from, to, duration));
}

engine::Task<> UIBtnZoom::ScaleRoutine(float from, float to, float duration) {
    float timer = 0.f;
    while (timer < duration) {
        // From 1 to 0.9 over 0.15, a timer of 0.06 gives 0.96.
        const float s = from + (to - from) * std::clamp(timer / duration, 0.f, 1.f);
        GetTransform().SetLocalScale({s, s, s});
        timer += kFixedStep;
        co_await engine::NextFrame();
    }
    GetTransform().SetLocalScale({to, to, to});
}

void UIBtnZoom::OnDisable() {
    // A change still running would shrink the button again after the reset.
    StopRoutine(scaling);
    GetTransform().SetLocalScale(originalScale);
}

}  // namespace Common
