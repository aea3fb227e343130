#pragma once
// The one form of listener list: controls' events, the event hub, the process notices, scene
// loads and the account all keep their listeners in a Listeners<Args...>.
//
// Listeners run in the order they were added. A listener added with an owner is never called
// once its owner is gone (destroyed, or marked for it) and leaves the list at the next add,
// count or call. While the list runs, a listener may add listeners (they run from the next
// call) and remove any: a removed one that has not run yet is skipped, or, in a list made
// with ListenerRemoval::NextCall (the controls' events), still runs in this call, so a
// control that rewires itself in its own click keeps the rest of that click. The list itself
// may be destroyed by one of its listeners, and the rest are then skipped. Main thread only.
//
// A holder that is an engine object adds with itself as owner and needs no id. A holder that
// is not one keeps a Subscription, which removes its listener when the holder goes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace engine {

// Names one added listener. Ids are unique across the whole process, so an id kept past its
// list (a scene switch clears the event hub) never removes another list's listener.
using ListenerId = std::uint64_t;
// The id of no listener: never handed out, and removing it changes nothing.
inline constexpr ListenerId kNoListener = 0;

// When a removal made while the list runs takes effect.
enum class ListenerRemoval { Immediate, NextCall };

namespace detail {

inline ListenerId NextListenerId() {
    static std::atomic<ListenerId> next{kNoListener};
    return ++next;
}

struct ListenerEntry {
    ListenerId id = kNoListener;
    ObjectId owner;
    bool owned = false;
    bool removed = false;  // by Remove or Clear
    bool ended = false;    // its list or its Subscription has gone: never called again

    bool OwnerGone() const {
        if (!owned) return false;
        const Object* o = ObjectRegistry::Resolve(owner);
        return o == nullptr || o->IsMarkedForDestroy();
    }
    bool Gone() const { return removed || ended || OwnerGone(); }
};

}  // namespace detail

// Removes its listener when it goes (or on Reset). Outliving the list is safe.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : entry_(std::move(other.entry_)) { other.entry_.reset(); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            entry_ = std::move(other.entry_);
            other.entry_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto e = entry_.lock()) e->ended = true;
        entry_.reset();
    }
    // True while the listener is in its list and can still be called.
    bool Active() const {
        auto e = entry_.lock();
        return e && !e->Gone();
    }
    ListenerId Id() const {
        auto e = entry_.lock();
        return e ? e->id : kNoListener;
    }

private:
    template <class... Args>
    friend class Listeners;
    explicit Subscription(std::weak_ptr<detail::ListenerEntry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<detail::ListenerEntry> entry_;
};

template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;

    Listeners() = default;
    explicit Listeners(ListenerRemoval removal) : removal_(removal) {}
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;
    Listeners(Listeners&& other) noexcept : removal_(other.removal_), entries_(std::move(other.entries_)) {
        other.entries_.clear();
    }
    Listeners& operator=(Listeners&& other) noexcept {
        if (this != &other) {
            End();
            removal_ = other.removal_;
            entries_ = std::move(other.entries_);
            other.entries_.clear();
        }
        return *this;
    }
    ~Listeners() { End(); }

    // kNoListener (nothing added) for an empty function.
    ListenerId Add(Fn fn) { return IdOf(Push(ObjectId{}, false, std::move(fn))); }
    // Called only while the owner lives.
    ListenerId Add(const Object& owner, Fn fn) { return IdOf(Push(owner.GetObjectId(), true, std::move(fn))); }
    // For a holder that is not an engine object: the listener lives as long as the handle.
    [[nodiscard]] Subscription Subscribe(Fn fn) {
        return Subscription(std::weak_ptr<detail::ListenerEntry>(Push(ObjectId{}, false, std::move(fn))));
    }
    // A handle for a listener of this list added before; empty for an unknown id.
    [[nodiscard]] Subscription Hold(ListenerId id) const {
        for (const auto& e : entries_)
            if (e->id == id && !e->Gone()) return Subscription(std::weak_ptr<detail::ListenerEntry>(e));
        return {};
    }

    // False when no listener of this list has this id.
    bool Remove(ListenerId id) {
        if (id == kNoListener) return false;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id != id) continue;
            (*it)->removed = true;
            entries_.erase(it);
            return true;
        }
        return false;
    }
    void Clear() {
        for (const auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    // The listeners that can still be called.
    std::size_t Count() const {
        Prune();
        return entries_.size();
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) const {
        Prune();
        // Listeners may change the list, or destroy it, while it runs: work on a copy of the
        // entries and touch nothing of the list after this line.
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        const bool removalWaits = removal_ == ListenerRemoval::NextCall;
        for (const auto& e : snapshot) {
            // An earlier listener of this call may have removed this one or ended its owner.
            if (e->ended || e->OwnerGone() || (e->removed && !removalWaits)) continue;
            e->fn(args...);
        }
    }

private:
    struct Entry : detail::ListenerEntry {
        Fn fn;
    };

    void End() {
        for (const auto& e : entries_) e->ended = true;
        entries_.clear();
    }
    static ListenerId IdOf(const std::shared_ptr<Entry>& e) { return e ? e->id : kNoListener; }
    std::shared_ptr<Entry> Push(ObjectId owner, bool owned, Fn fn) {
        if (!fn) return nullptr;
        Prune();
        auto e = std::make_shared<Entry>();
        e->id = detail::NextListenerId();
        e->owner = owner;
        e->owned = owned;
        e->fn = std::move(fn);
        entries_.push_back(e);
        return e;
    }
    void Prune() const {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            if (!e->Gone()) return false;
            e->removed = true;
            return true;
        });
    }

    ListenerRemoval removal_ = ListenerRemoval::Immediate;
    mutable std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
