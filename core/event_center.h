#pragma once
// The process-wide publish/subscribe hub of the current scene.
//
// Each EventType has one chain of listeners, all taking the same argument type (none, int,
// or a record such as LevelWinResult): the first listener added fixes the type, a
// listener of another type is refused with a logged error, and a broadcast with another
// argument type runs nothing. Listeners run in the order they were added.
//
// Busy rule: while an event is being broadcast, a second broadcast of the same event (from
// one of its listeners) logs "Event <name> busy!" and is dropped. Different events nest freely.
//
// A broadcast runs over a snapshot of the chain: listeners added meanwhile wait for the next
// broadcast, listeners removed meanwhile are not called. A listener that throws is logged and
// the rest still run; the busy mark is always reset. Main thread only.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/base/object.h"

namespace Common {

enum class EventType {
    NewbieGuideClose = 0,
    LevelWin = 1,
    LevelContinue = 2,
    LevelRetry = 3,
    TurnEnd = 4,
    PlayEnd = 5,
    PlayerShot = 6,
    UseItem = 7,
    ChargeEnergy = 8,
    PlayerBubblesChange = 9,
    HealthChange = 10,
    UpdateCoin = 11,
    LevelFailed = 12,
};

const char* EventTypeName(EventType type);

// The argument of LevelWin: the battle raises it, the win panel (as WinPanel::LevelWinResult),
// the launcher and the daily tasks listen, so it lives here below all of them.
struct LevelWinResult {
    int starCount = 0;  // 0..3
    int scores = 0;
};

class EventCenter {
public:
    // Identifies one added listener; 0 is never handed out.
    using ListenerToken = uint64_t;
    using Callback = std::function<void()>;
    template <class T>
    using CallbackT = std::function<void(const T&)>;

    // Appends a listener; returns its token, or 0 (logged) when the event's chain holds
    // listeners of another argument type or the callback is empty.
    static ListenerToken AddEventListener(EventType type, Callback callback) {
        bool valid = static_cast<bool>(callback);
        return Add(type, typeid(void), std::make_shared<Callback>(std::move(callback)), valid, {});
    }
    template <class T>
    static ListenerToken AddEventListener(EventType type, CallbackT<T> callback) {
        bool valid = static_cast<bool>(callback);
        return Add(type, typeid(T), std::make_shared<CallbackT<T>>(std::move(callback)), valid, {});
    }
    // A listener bound to an owner: once the owner is destroyed (or marked for it) the
    // listener is never called again and leaves the chain.
    static ListenerToken AddEventListener(EventType type, const engine::Object& owner, Callback callback) {
        bool valid = static_cast<bool>(callback);
        return Add(type, typeid(void), std::make_shared<Callback>(std::move(callback)), valid, owner.GetObjectId());
    }
    template <class T>
    static ListenerToken AddEventListener(EventType type, const engine::Object& owner, CallbackT<T> callback) {
        bool valid = static_cast<bool>(callback);
        return Add(type, typeid(T), std::make_shared<CallbackT<T>>(std::move(callback)), valid, owner.GetObjectId());
    }

    static void Broadcast(EventType type) {
        Run(type, typeid(void), [](const void* fn) { (*static_cast<const Callback*>(fn))(); });
    }
    template <class T>
    static void Broadcast(EventType type, const T& arg) {
        Run(type, typeid(T), [&arg](const void* fn) { (*static_cast<const CallbackT<T>*>(fn))(arg); });
    }
    static void TriggerEvent(EventType type) { Broadcast(type); }

    // Removes the listener with this token from the event's chain; an unknown token changes
    // nothing. The event's key goes when its chain is empty.
    static void RemoveListener(EventType type, ListenerToken token);
    // Drops every listener of every event (each scene switch). Busy marks stay.
    static void Clear();

    // The listeners that can still be called.
    static size_t ListenerCount(EventType type);
    static bool IsBusy(EventType type);

private:
    struct Listener {
        ListenerToken token = 0;
        std::shared_ptr<void> fn;
        engine::ObjectId owner;  // null: the listener has no owner
        bool removed = false;
        bool OwnerGone() const;
    };
    struct Chain {
        std::type_index argType = typeid(void);
        std::vector<std::shared_ptr<Listener>> listeners;
    };
    struct State {
        bool tableCreated = false;
        std::map<EventType, Chain> table;
        std::map<EventType, bool> busy;
        ListenerToken nextToken = 1;
    };
    static State& GetState();

    static ListenerToken Add(EventType type, std::type_index argType, std::shared_ptr<void> fn, bool valid,
                             engine::ObjectId owner);
    // Drops the listeners of the chain whose owner is gone.
    static void Prune(Chain& chain);
    static void Run(EventType type, std::type_index argType, const std::function<void(const void*)>& call);
};

}  // namespace Common
