/*
 * Sends an allowed click through one hook shared by all buttons, then to the button's own
 * listeners.
 */
#include "engine/ui/button.h"

#include <utility>

namespace engine {

namespace {

Button::ClickHook& Hook() {
    static Button::ClickHook hook;
    return hook;
}

}  // namespace

void Button::SetClickHook(ClickHook hook) { Hook() = std::move(hook); }

void Button::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // The hook may destroy this button, so self is checked before onClick is touched.
    Ref<Button> self(this);
    if (Hook()) Hook()(*this);
    if (self.Live()) onClick.Invoke();
}

}  // namespace engine
