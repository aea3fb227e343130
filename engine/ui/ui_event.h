#pragma once
// The listeners a control calls when something happens (a click, a new value): a
// Listeners<Args...> under the names the game's controls use. A control often rewires itself
// in its own click (remove all, add anew); the listeners of that click still all run.

#include <cstddef>
#include <utility>

#include "engine/base/listeners.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = typename Listeners<Args...>::Fn;

    ListenerId AddListener(Listener listener) { return list_.Add(std::move(listener)); }
    // Never called once the owner is gone, so a panel that wires a button to itself never runs
    // after it has been destroyed.
    ListenerId AddListener(const Object& owner, Listener listener) {
        return list_.Add(owner, std::move(listener));
    }
    [[nodiscard]] Subscription Subscribe(Listener listener) { return list_.Subscribe(std::move(listener)); }
    // False when no listener has this id.
    bool RemoveListener(ListenerId id) { return list_.Remove(id); }
    void RemoveAllListeners() { list_.Clear(); }
    // Replaces every listener with this one.
    ListenerId SetListener(Listener listener) {
        list_.Clear();
        return list_.Add(std::move(listener));
    }
    std::size_t ListenerCount() const { return list_.Count(); }

    void Invoke(Args... args) const { list_.Invoke(args...); }

private:
    Listeners<Args...> list_{ListenerRemoval::NextCall};
};

}  // namespace engine
