/*
 * Keeps one listener chain per event in a single shared state and runs broadcasts over it. Add
 * wraps each callback and fixes the chain's argument type, and Run compares that type before
 * handing over the untyped pointer. Removal, clearing and counting look up the same table, while
 * the busy marks live in a map of their own, so they outlast a chain that is erased.
 */
#include "core/event_center.h"

#include <exception>

#include "engine/base/log.h"

namespace Common {

const char* EventTypeName(EventType type) {
    switch (type) {
        case EventType::NewbieGuideClose: return "NewbieGuideClose";
        case EventType::LevelWin: return "LevelWin";
        case EventType::LevelContinue: return "LevelContinue";
        case EventType::LevelRetry: return "LevelRetry";
        case EventType::TurnEnd: return "TurnEnd";
        case EventType::PlayEnd: return "PlayEnd";
        case EventType::PlayerShot: return "PlayerShot";
        case EventType::UseItem: return "UseItem";
        case EventType::ChargeEnergy: return "ChargeEnergy";
        case EventType::PlayerBubblesChange: return "PlayerBubblesChange";
        case EventType::HealthChange: return "HealthChange";
        case EventType::UpdateCoin: return "UpdateCoin";
        case EventType::LevelFailed: return "LevelFailed";
    }
    return "Unknown";
}

// The state is built on first use, so listeners can be added during static initialisation without
// depending on the order of source files.
EventCenter::State& EventCenter::GetState() {
    static State state;
    return state;
}

engine::ListenerId EventCenter::Add(EventType type, std::type_index argType, Erased fn, const engine::Object* owner) {
    if (!fn) {
        engine::Log::Error(std::string("Add event error! Event ") + EventTypeName(type) + " got an empty callback");
        return engine::kNoListener;
    }
    State& s = GetState();
    s.tableCreated = true;
    std::shared_ptr<Chain>& chain = s.table[type];
    if (!chain) chain = std::make_shared<Chain>();
    // An empty chain takes the type of the newcomer, so an event whose listeners have all gone can
    // be reused with another argument type.
    if (chain->listeners.Empty()) {
        chain->argType = argType;
    } else if (chain->argType != argType) {
        engine::Log::Error(std::string("Add event error! Event ") + EventTypeName(type) +
                           " has listeners of another type");
        return engine::kNoListener;
    }
    // A listener that throws is logged and the rest of the chain still runs.
    Erased guarded = [type, fn = std::move(fn)](const void* arg) {
        // Catching here, inside the wrapper of one listener, stops an exception before it reaches
        // the loop that calls the others.
        try {
            fn(arg);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[EventCenter] a listener of ") + EventTypeName(type) +
                               " failed: " + e.what());
        } catch (...) {
            engine::Log::Error(std::string("[EventCenter] a listener of ") + EventTypeName(type) + " failed");
        }
    };
    return owner ? chain->listeners.Add(*owner, std::move(guarded)) : chain->listeners.Add(std::move(guarded));
}

void EventCenter::Run(EventType type, std::type_index argType, const void* arg) {
    State& s = GetState();
    if (!s.tableCreated) return;
    // References into a std::map stay valid when other keys are inserted, so nested broadcasts of
    // different events do not disturb this one.
    bool& busy = s.busy[type];
    if (busy) {
        engine::Log::Warning(std::string("Event ") + EventTypeName(type) + " busy!");
        return;
    }
    busy = true;
    // The destructor clears the mark on every way out, including the early return below for an
    // event with no chain or another argument type.
    struct Reset {
        State& s;
        EventType type;
        ~Reset() { s.busy[type] = false; }
    } reset{s, type};

    auto it = s.table.find(type);
    if (it == s.table.end() || it->second->argType != argType) return;
    // This copy of the pointer keeps the chain alive if a listener removes the last entry or
    // clears the hub, either of which erases the key during Invoke.
    const std::shared_ptr<Chain> chain = it->second;
    chain->listeners.Invoke(arg);
}

engine::Subscription EventCenter::Hold(EventType type, engine::ListenerId id) {
    State& s = GetState();
    auto it = s.table.find(type);
    // An empty callback is refused before a chain is made, so the key can be missing here; the
    // handle is then empty.
    return it == s.table.end() ? engine::Subscription{} : it->second->listeners.Hold(id);
}

void EventCenter::RemoveListener(EventType type, engine::ListenerId id) {
    State& s = GetState();
    auto it = s.table.find(type);
    if (it == s.table.end()) return;
    it->second->listeners.Remove(id);
    if (it->second->listeners.Empty()) s.table.erase(it);
}

void EventCenter::Clear() {
    State& s = GetState();
    // Chains are emptied before the table drops them, because a running broadcast may still hold
    // one through its own pointer.
    for (auto& [type, chain] : s.table) chain->listeners.Clear();
    s.table.clear();
}

size_t EventCenter::ListenerCount(EventType type) {
    State& s = GetState();
    auto it = s.table.find(type);
    if (it == s.table.end()) return 0;
    return it->second->listeners.Count();
}

bool EventCenter::IsBusy(EventType type) {
    State& s = GetState();
    // Uses find rather than indexing, so asking about an event adds no entry to the map.
    auto it = s.busy.find(type);
    return it != s.busy.end() && it->second;
}

}  // namespace Common
