#include "core/event_center.h"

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

EventCenter::State& EventCenter::GetState() {
    static State state;
    return state;
}

bool EventCenter::Listener::OwnerGone() const {
    if (owner.IsNull()) return false;
    const engine::Object* o = engine::ObjectRegistry::Resolve(owner);
    return o == nullptr || o->IsMarkedForDestroy();
}

void EventCenter::Prune(Chain& chain) {
    std::erase_if(chain.listeners, [](const std::shared_ptr<Listener>& l) {
        if (!l->OwnerGone()) return false;
        l->removed = true;
        return true;
    });
}

EventCenter::ListenerToken EventCenter::Add(EventType type, std::type_index argType, std::shared_ptr<void> fn,
                                            bool valid, engine::ObjectId owner) {
    if (!valid) {
        engine::Log::Error(std::string("Add event error! Event ") + EventTypeName(type) + " got an empty callback");
        return 0;
    }
    State& s = GetState();
    s.tableCreated = true;
    auto [it, inserted] = s.table.try_emplace(type);
    Chain& chain = it->second;
    Prune(chain);
    if (inserted || chain.listeners.empty()) {
        chain.argType = argType;
    } else if (chain.argType != argType) {
        engine::Log::Error(std::string("Add event error! Event ") + EventTypeName(type) +
                           " has listeners of another type");
        return 0;
    }
    auto listener = std::make_shared<Listener>();
    listener->token = s.nextToken++;
    listener->fn = std::move(fn);
    listener->owner = owner;
    chain.listeners.push_back(listener);
    return listener->token;
}

void EventCenter::Run(EventType type, std::type_index argType, const std::function<void(const void*)>& call) {
    State& s = GetState();
    if (!s.tableCreated) return;
    bool& busy = s.busy[type];
    if (busy) {
        engine::Log::Warning(std::string("Event ") + EventTypeName(type) + " busy!");
        return;
    }
    busy = true;
    struct Reset {
        State& s;
        EventType type;
        ~Reset() { s.busy[type] = false; }
    } reset{s, type};

    auto it = s.table.find(type);
    if (it == s.table.end() || it->second.argType != argType) return;
    Prune(it->second);
    // Listeners may change the chain while it runs: work on a copy of the handles.
    std::vector<std::shared_ptr<Listener>> snapshot = it->second.listeners;
    for (const std::shared_ptr<Listener>& listener : snapshot) {
        if (listener->removed) continue;
        // An earlier listener of this run may have destroyed this one's owner.
        if (listener->OwnerGone()) {
            listener->removed = true;
            continue;
        }
        try {
            call(listener->fn.get());
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[EventCenter] a listener of ") + EventTypeName(type) +
                               " failed: " + e.what());
        } catch (...) {
            engine::Log::Error(std::string("[EventCenter] a listener of ") + EventTypeName(type) + " failed");
        }
    }
}

void EventCenter::RemoveListener(EventType type, ListenerToken token) {
    State& s = GetState();
    auto it = s.table.find(type);
    if (it == s.table.end()) return;
    auto& listeners = it->second.listeners;
    for (auto l = listeners.begin(); l != listeners.end(); ++l) {
        if ((*l)->token != token) continue;
        (*l)->removed = true;
        listeners.erase(l);
        break;
    }
    if (listeners.empty()) s.table.erase(it);
}

void EventCenter::Clear() {
    State& s = GetState();
    for (auto& [type, chain] : s.table)
        for (auto& listener : chain.listeners) listener->removed = true;
    s.table.clear();
}

size_t EventCenter::ListenerCount(EventType type) {
    State& s = GetState();
    auto it = s.table.find(type);
    if (it == s.table.end()) return 0;
    Prune(it->second);
    return it->second.listeners.size();
}

bool EventCenter::IsBusy(EventType type) {
    State& s = GetState();
    auto it = s.busy.find(type);
    return it != s.busy.end() && it->second;
}

}  // namespace Common
