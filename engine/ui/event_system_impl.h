/*
 * Finds which object takes an event and delivers it there: the upward walk picks the nearest
 * object with a usable handler, and the send then reaches every such handler on that object alone.
 */
#pragma once
// Templates of event_system.h.

#include <vector>

#include "engine/object/game_object.h"

namespace engine {

template <class Handler, class Fn>
bool ExecuteEvent(GameObject* target, Fn&& call) {
    // Null is accepted, so a failed GetEventHandler result can be passed straight in.
    if (!target || target->IsMarkedForDestroy()) return false;
    // Handlers may add or destroy components, so collect first and look each up again.
    std::vector<Ref<Component>> receivers;
    for (auto& c : target->Components()) {
        if (dynamic_cast<Handler*>(c.get()) && c->IsActiveAndEnabled()) receivers.emplace_back(c.get());
    }
    bool any = false;
    for (auto& ref : receivers) {
        Component* c = ref.Get();
        // An earlier receiver's handler may have destroyed or disabled this one.
        if (!c || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
        any = true;
    }
    return any;
}

template <class Handler>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->Parent()) {
        for (auto& c : o->Components()) {
            if (dynamic_cast<Handler*>(c.get()) && c->IsActiveAndEnabled()) return o;
        }
    }
    return nullptr;
}

}  // namespace engine
