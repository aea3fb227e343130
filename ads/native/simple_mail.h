#pragma once
// Letters: the native-ads code hands work to receivers by a text id, from any thread to
// the main thread.
//
// A sender pushes a letter (an id and zero to three values) into the send box of its
// payload kind; it waits in that kind's locked queue; once per frame the pump
// (SimpleMailManager::Update, driven by the native-ads start-up component) hands every
// letter to the handler registered under its id in the registry of the same kind. Each
// payload kind (SimpleMail<>, SimpleMail<T1>, SimpleMail<T1, T2>, SimpleMail<T1, T2, T3>)
// has its own registry, queue and sender.
//
// The pump takes, for each sender, only the letters queued when the pump reaches it; a
// letter pushed during the pump (by a handler or another thread) waits for the next one,
// so a handler that pushes again cannot keep the pump going. The sender list is locked;
// a sender made during the pump is drained from the next pump on.
//
// Push: any thread. Register, Remove, Execute and the pump: main thread.

#include <deque>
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
    // The per-frame pump.
    void Update();
    size_t SenderCount() const;

private:
    mutable std::mutex lock_;
    std::vector<BaseSpace::Senderable*> senders_;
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

    void Enqueue(SimpleLetter<Ts...> letter) {
        std::lock_guard guard(lock_);
        mail_.push_back(std::move(letter));
    }
    size_t Pending() const {
        std::lock_guard guard(lock_);
        return mail_.size();
    }

    void SenderRegiseter() override { SimpleMailManager::Instance().Register(this); }
    void SenderUnRegiseter() override { SimpleMailManager::Instance().UnRegister(this); }

    // Hands over the letters queued now, in push order.
    void Update() override {
        std::deque<SimpleLetter<Ts...>> due;
        {
            std::lock_guard guard(lock_);
            due.swap(mail_);
        }
        for (auto& letter : due) {
            try {
                std::apply([&](auto&... v) { SimpleMail<Ts...>::Instance().Execute(letter.id, std::move(v)...); },
                           letter.values);
            } catch (const std::exception& e) {
                engine::Log::Error("letter " + letter.id + ": its handler threw: " + e.what());
            }
        }
    }

private:
    SimpleSender() {
        engine::Log::Info("SimpleSender Register");
        SenderRegiseter();
    }
    mutable std::mutex lock_;
    std::deque<SimpleLetter<Ts...>> mail_;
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
