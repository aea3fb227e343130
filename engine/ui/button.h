#pragma once
// A control that runs its click listeners when pressed and released over it.

#include <functional>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
public:
    // Listeners run on each click while the button is interactable.
    UiEvent<> onClick;

    // Clicks as the pointer would (ignored when not active or not interactable).
    void Click();

    void OnPointerClick(PointerEventData& data) override { Click(); }

    // Runs before the listeners of every button's click (the game's click sound).
    using ClickHook = std::function<void(Button&)>;
    static void SetClickHook(ClickHook hook);
};

}  // namespace engine
