#pragma once
// How animation stand-ins reach properties that live in other modules' components.
//
// Transform keys (position, scale, rotation) are set directly. Alpha and sprite frames go
// through binders: SpriteRenderer is bound here; modules such as the UI register a binder
// for their own components (an Image) at start-up, so this module includes nothing above it.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

struct AnimPropertyBinder {
    // Each returns true when the object had a component it applied the value to.
    std::function<bool(GameObject&, float alpha)> setAlpha;
    std::function<bool(GameObject&, std::string_view sprite)> setSprite;
};

class AnimBindings {
public:
    // Adds or replaces a binder by name ("ui.Image").
    static void Register(std::string name, AnimPropertyBinder binder);
    static void Unregister(std::string_view name);
    // Applies to the object's components through every binder (SpriteRenderer first).
    static bool SetAlpha(GameObject& object, float alpha);
    static bool SetSprite(GameObject& object, std::string_view sprite);
};

}  // namespace engine
