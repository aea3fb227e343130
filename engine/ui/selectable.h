#pragma once
// Base of the controls the player presses (buttons, toggles, sliders, input fields).
//
// A selectable is interactable when its own flag is set and no canvas group above it
// says otherwise. It shows its state on a target graphic (by default a Graphic on its
// own object): a colour tint for normal, pressed and disabled, or swapped sprites.
// Subclasses that override the pointer hooks call the base first.

#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {


struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1.f;
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // The own flag and every canvas group above agree.
    bool IsInteractable() const;
    // Held down by the pointer right now.
    bool IsPressed() const { return pressed_; }

    Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g);
    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    // Sprite swap: the sprites shown while pressed and while not interactable (empty: keep).
    void SetPressedSprite(std::string name) { pressedSprite_ = std::move(name); }
    void SetDisabledSprite(std::string name) { disabledSprite_ = std::move(name); }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    Selectable() = default;
    void Awake() override;
    void OnDisable() override;
    // Catches what changes the look from outside: a group above turning interactable, the
    // object switched on or off, a graphic added.
    void LateUpdate() override;
    // Shows the current state on the target graphic.
    void UpdateLook();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
    bool targetSet_ = false;  // chosen by code: no automatic pick
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    std::string pressedSprite_;
    std::string disabledSprite_;
    std::string normalSprite_;
    bool swapped_ = false;
    // The group flags and hierarchy the look was last worked out under.
    uint64_t lookGroups_ = ~uint64_t{0};
    uint64_t lookLayout_ = 0;
};

}  // namespace engine
