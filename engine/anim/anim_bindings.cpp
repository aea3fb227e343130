/*
 * Passes alpha and sprite values from animation to whatever components can show them. A single
 * process-wide list of named binders is shared by the registering and the applying calls. A value
 * goes to the object's own SpriteRenderer first and then to each binder in registration order,
 * without stopping at the first that accepts it.
 */
#include "engine/anim/anim_bindings.h"

#include <algorithm>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {
std::vector<std::pair<std::string, AnimPropertyBinder>>& Binders() {
    static std::vector<std::pair<std::string, AnimPropertyBinder>> binders;
    return binders;
}
}  // namespace

void AnimBindings::Register(std::string name, AnimPropertyBinder binder) {
    auto& b = Binders();
    // A linear search keeps names unique: registering a name again swaps the binder in place, so
    // it keeps its position in the call order.
    for (auto& [n, existing] : b) {
        if (n == name) {
            existing = std::move(binder);
            return;
        }
    }
    b.emplace_back(std::move(name), std::move(binder));
}

void AnimBindings::Unregister(std::string_view name) {
    std::erase_if(Binders(), [&](const auto& p) { return p.first == name; });
}

bool AnimBindings::SetAlpha(GameObject& object, float alpha) {
    bool applied = false;
    if (auto* sr = object.GetComponent<SpriteRenderer>()) {
        sr->SetAlpha(alpha);
        applied = true;
    }
    for (auto& [name, binder] : Binders()) {
        if (binder.setAlpha && binder.setAlpha(object, alpha)) applied = true;
    }
    return applied;
}

bool AnimBindings::SetSprite(GameObject& object, std::string_view sprite) {
    bool applied = false;
    if (auto* sr = object.GetComponent<SpriteRenderer>()) {
        // An unchanged name skips the set call but still counts as applied.
        if (sr->SpriteName() != sprite) sr->SetSprite(std::string(sprite));
        applied = true;
    }
    for (auto& [name, binder] : Binders()) {
        if (binder.setSprite && binder.setSprite(object, sprite)) applied = true;
    }
    return applied;
}

}  // namespace engine
