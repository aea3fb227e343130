#pragma once
// A list of listeners a control calls when something happens (a click, a new value).
//
// Listeners are called in the order they were added. A listener may add or remove
// listeners (including itself) while the event runs; the change applies from the next
// Invoke. A listener added with an owner is skipped once that owner is gone, so a panel
// that wires a button to itself never runs after it has been destroyed.

#include <functional>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace engine {

using ListenerId = int;

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) { return Add(ObjectId{}, false, std::move(listener)); }
    ListenerId AddListener(const Object& owner, Listener listener) {
        return Add(owner.GetObjectId(), true, std::move(listener));
    }
    // False when no listener has this id.
    bool RemoveListener(ListenerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->id == id) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void RemoveAllListeners() { entries_.clear(); }
    // Replaces every listener with this one.
    ListenerId SetListener(Listener listener) {
        entries_.clear();
        return AddListener(std::move(listener));
    }
    size_t ListenerCount() const { return entries_.size(); }

    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (e.owned) {
                const Object* owner = ObjectRegistry::Resolve(e.owner);
                if (!owner || owner->IsMarkedForDestroy()) continue;
            }
            if (e.listener) e.listener(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        ObjectId owner;
        bool owned;
        Listener listener;
    };
    ListenerId Add(ObjectId owner, bool owned, Listener listener) {
        ListenerId id = ++nextId_;
        entries_.push_back(Entry{id, owner, owned, std::move(listener)});
        return id;
    }

    std::vector<Entry> entries_;
    ListenerId nextId_ = 0;
};

}  // namespace engine
