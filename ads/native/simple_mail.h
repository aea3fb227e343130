#pragma once
// Letters: the native-ads code hands work to receivers by a text id, from any thread to
// the main thread.
//
// A sender pushes a letter (an id and zero to three values) into the send box of its
// payload kind; it waits in that kind's lane of the engine's main-thread queue
// (engine/task/main_thread_queue.h); the frame loop's one drain hands every letter to the
// handler registered under its id in the registry of the same kind, letters of every kind
// in push order. Each payload kind (SimpleMail<>, SimpleMail<T1>, SimpleMail<T1, T2>,
// SimpleMail<T1, T2, T3>) has its own registry, lane and sender.
//
// Letters are handed over only while the native-ads start-up component is live (it opens
// the pump, SetPump); until then they wait. SimpleMailManager::Update hands over the
// waiting letters at once, sender by sender (tests, tools). Either way a letter pushed
// during the hand-over (by a handler or another thread) waits for the next one, so a
// handler that pushes again cannot keep it going. The sender list is locked.
//
// Push: any thread. Register, Remove, Execute and the pump: main thread.

#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ads/native/native_log.h"
#include "engine/base/log.h"
#include "engine/task/main_thread_queue.h"

namespace BaseSpace {

class Senderable {
public:
    virtual ~Senderable() = default;
    virtual void SenderRegiseter() = 0;
    virtual void SenderUnRegiseter() = 0;
    virtual void Update() = 0;
};

}  // namespace BaseSpace

class SimpleMailManager {
public:
    static SimpleMailManager& Instance();
    void Register(BaseSpace::Senderable* sender);
    void UnRegister(BaseSpace::Senderable* sender);
    // Hands over every sender's waiting letters now, sender by sender.
    void Update();
    size_t SenderCount() const;

    // Main thread. The frame's drain hands letters over only while open() holds (the
    // start-up component sets it); with none set, letters wait.
    void SetPump(std::function<bool()> open);
    bool PumpOpen() const;

private:
    mutable std::mutex lock_;
    std::vector<BaseSpace::Senderable*> senders_;
    std::function<bool()> pump_;  // main thread only
};

template <class... Ts>
struct SimpleLetter {
    static_assert(sizeof...(Ts) <= 3, "a letter carries at most three values");
    std::string id;
    std::tuple<Ts...> values;
};

template <class... Ts>
class SimpleMail {
public:
    static_assert(sizeof...(Ts) <= 3, "a letter carries at most three values");
    using Handler = std::function<void(Ts...)>;

    static SimpleMail& Instance() {
        static SimpleMail mail;
        return mail;
    }

    // Stores the handler unless the id is taken (the first registration wins). True when
    // stored, so a receiver knows which ids it owns.
    bool Register(const std::string& id, Handler handler) {
        constexpr size_t kind = sizeof...(Ts);
        if constexpr (kind == 3) {
            engine::Log::Info("register ID: " + id + "     register action:" +
                              std::string(handler ? handler.target_type().name() : ""));
        }
        const bool stored = registered_.emplace(id, std::move(handler)).second;
        if constexpr (kind == 2) {
            OppoAds::DovLog::LogError((stored ? "Regiseter succes:" : "Regiseter Failed:") + id);
        } else if constexpr (kind == 3) {
            if (!stored) OppoAds::DovLog::LogError("Regiseter Failed:" + id);
        }
        return stored;
    }
    void Remove(const std::string& id) { registered_.erase(id); }
    bool Has(const std::string& id) const { return registered_.count(id) != 0; }

    void Execute(const std::string& id, Ts... values) {
        constexpr size_t kind = sizeof...(Ts);
        if constexpr (kind == 0) engine::Log::Info("id:" + id);
        auto it = registered_.find(id);
        if (it == registered_.end() || !it->second) {
            if constexpr (kind == 1) {
                if (it == registered_.end()) OppoAds::DovLog::LogError("not have this key:" + id);
            } else if constexpr (kind == 3) {
                engine::Log::Info("Registered is Null   " + id);
            }
            return;
        }
        // A copy: the handler may remove or replace its own registration.
        Handler handler = it->second;
        handler(std::move(values)...);
    }

private:
    std::map<std::string, Handler> registered_;
};

template <class... Ts>
class SimpleSender final : public BaseSpace::Senderable {
public:
    static SimpleSender& Instance() {
        static SimpleSender sender;
        return sender;
    }

    // Any thread.
    void Enqueue(SimpleLetter<Ts...> letter) {
        engine::MainThreadQueue::Post([letter = std::move(letter)]() mutable { Deliver(letter); }, lane_);
    }
    size_t Pending() const { return engine::MainThreadQueue::PendingCount(lane_); }

    void SenderRegiseter() override { SimpleMailManager::Instance().Register(this); }
    void SenderUnRegiseter() override { SimpleMailManager::Instance().UnRegister(this); }

    // Hands over this kind's letters queued now, in push order.
    void Update() override { engine::MainThreadQueue::DrainLane(lane_); }

private:
    SimpleSender() : lane_(engine::MainThreadQueue::CreateLane("SimpleSender")) {
        engine::MainThreadQueue::SetGate(lane_, [] { return SimpleMailManager::Instance().PumpOpen(); });
        engine::Log::Info("SimpleSender Register");
        SenderRegiseter();
    }
    static void Deliver(SimpleLetter<Ts...>& letter) {
        try {
            std::apply([&](auto&... v) { SimpleMail<Ts...>::Instance().Execute(letter.id, std::move(v)...); },
                       letter.values);
        } catch (const std::exception& e) {
            engine::Log::Error("letter " + letter.id + ": its handler threw: " + e.what());
        }
    }
    engine::MainThreadQueue::Lane lane_;
};

template <class... Ts>
class SimpleSendBox {
public:
    static SimpleSendBox& Instance() {
        static SimpleSendBox box;
        return box;
    }
    void Push(SimpleLetter<Ts...> letter) { SimpleSender<Ts...>::Instance().Enqueue(std::move(letter)); }
    // Fills and pushes a letter.
    void Push(std::string id, Ts... values) {
        Push(SimpleLetter<Ts...>{std::move(id), std::tuple<Ts...>(std::move(values)...)});
    }
};
