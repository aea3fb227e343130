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

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/base/listeners.h"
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
    using Callback = std::function<void()>;
    template <class T>
    using CallbackT = std::function<void(const T&)>;

    // Appends a listener; returns its id, or engine::kNoListener (logged) when the event's
    // chain holds listeners of another argument type or the callback is empty.
    static engine::ListenerId AddEventListener(EventType type, Callback callback) {
        return Add(type, typeid(void), Erase(std::move(callback)), nullptr);
    }
    template <class T>
    static engine::ListenerId AddEventListener(EventType type, CallbackT<T> callback) {
        return Add(type, typeid(T), Erase<T>(std::move(callback)), nullptr);
    }
    // A listener bound to an owner: once the owner is destroyed (or marked for it) the
    // listener is never called again and leaves the chain.
    static engine::ListenerId AddEventListener(EventType type, const engine::Object& owner, Callback callback) {
        return Add(type, typeid(void), Erase(std::move(callback)), &owner);
    }
    template <class T>
    static engine::ListenerId AddEventListener(EventType type, const engine::Object& owner, CallbackT<T> callback) {
        return Add(type, typeid(T), Erase<T>(std::move(callback)), &owner);
    }

    // For a holder that is not an engine object: the listener lives as long as the handle
    // (and at most until the hub is cleared). Empty when the listener was refused.
    [[nodiscard]] static engine::Subscription Subscribe(EventType type, Callback callback) {
        return Hold(type, AddEventListener(type, std::move(callback)));
    }
    template <class T>
    [[nodiscard]] static engine::Subscription Subscribe(EventType type, CallbackT<T> callback) {
        return Hold(type, AddEventListener<T>(type, std::move(callback)));
    }

    static void Broadcast(EventType type) { Run(type, typeid(void), nullptr); }
    template <class T>
    static void Broadcast(EventType type, const T& arg) {
        Run(type, typeid(T), &arg);
    }
    static void TriggerEvent(EventType type) { Broadcast(type); }

    // Removes the listener with this id from the event's chain; an unknown id changes
    // nothing. The event's key goes when its chain is empty.
    static void RemoveListener(EventType type, engine::ListenerId id);
    // Drops every listener of every event (each scene switch). Busy marks stay.
    static void Clear();

    // The listeners that can still be called.
    static size_t ListenerCount(EventType type);
    static bool IsBusy(EventType type);

private:
    // A chain's listeners take the broadcast argument as an untyped pointer; the chain's
    // argument type makes the casts below sound.
    using Erased = engine::Listeners<const void*>::Fn;
    struct Chain {
        std::type_index argType = typeid(void);
        engine::Listeners<const void*> listeners;
    };
    struct State {
        bool tableCreated = false;
        // Shared so a chain outlives its key while it runs (a listener may remove the last one).
        std::map<EventType, std::shared_ptr<Chain>> table;
        std::map<EventType, bool> busy;
    };
    static State& GetState();

    static Erased Erase(Callback callback) {
        if (!callback) return {};
        return [callback = std::move(callback)](const void*) { callback(); };
    }
    template <class T>
    static Erased Erase(CallbackT<T> callback) {
        if (!callback) return {};
        return [callback = std::move(callback)](const void* arg) { callback(*static_cast<const T*>(arg)); };
    }
    static engine::ListenerId Add(EventType type, std::type_index argType, Erased fn, const engine::Object* owner);
    static void Run(EventType type, std::type_index argType, const void* arg);
    static engine::Subscription Hold(EventType type, engine::ListenerId id);
};

}  // namespace Common
