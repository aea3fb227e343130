#pragma once
// The one registry through which a lower layer reaches a service that a higher layer owns
// (the core reaching the ad service, the battle opening the shell's panels). Each service is
// an interface declared where it is used, whose virtual functions do nothing by default;
// start-up provides the real one once, and a test scopes its own for the length of a test.
// An unprovided service answers with its interface's defaults, so no caller tests for one.
// Main thread only.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace Common {

class Services {
public:
    // The provided implementation of I, else I's do-nothing default.
    template <class I>
    static I& Get() {
        static_assert(std::is_polymorphic_v<I>, "a service is an interface");
        DropIfOwnerGone<I>();
        I* provided = Slot<I>::provided;
        return provided ? *provided : Default<I>();
    }

    template <class I>
    static bool IsProvided() {
        DropIfOwnerGone<I>();
        return Slot<I>::provided != nullptr;
    }

    // Provides I for the rest of the run; the registry keeps the implementation alive.
    template <class I, class Impl, class... Args>
    static Impl& Provide(Args&&... args) {
        static_assert(std::is_base_of_v<I, Impl>);
        auto impl = std::make_unique<Impl>(std::forward<Args>(args)...);
        Impl& ref = *impl;
        Set<I>(&ref);
        Owned().push_back(std::unique_ptr<void, void (*)(void*)>(impl.release(), [](void* p) {
            delete static_cast<Impl*>(p);
        }));
        RegisterReset<I>();
        return ref;
    }

    // Provides an implementation the caller owns; it must outlive its use or be withdrawn.
    template <class I>
    static void ProvideRef(I& impl) {
        Set<I>(&impl);
        RegisterReset<I>();
    }

    // Provides a scene object (a component) for as long as it lives: once it is destroyed,
    // callers get the default again, with no withdrawal of its own.
    template <class I, class T>
    static void ProvideObject(T& object) {
        static_assert(std::is_base_of_v<I, T> && std::is_base_of_v<engine::Object, T>);
        Set<I>(&object);
        Slot<I>::owner = static_cast<const engine::Object&>(object).GetObjectId();
        Slot<I>::held = true;
        RegisterReset<I>();
    }

    template <class I>
    static void Withdraw() {
        Set<I>(nullptr);
    }

    // Withdraws every service and frees the ones the registry owns (end of a run, tests).
    static void ResetAll() {
        for (auto reset : Resets()) reset();
        Owned().clear();
    }

    // Provides impl for the scope's lifetime and restores what was provided before.
    template <class I>
    class Scope {
    public:
        explicit Scope(I& impl) : previous_(Slot<I>::provided), owner_(Slot<I>::owner), held_(Slot<I>::held) {
            Set<I>(&impl);
            RegisterReset<I>();
        }
        ~Scope() {
            Slot<I>::provided = previous_;
            Slot<I>::owner = owner_;
            Slot<I>::held = held_;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        I* previous_;
        engine::ObjectId owner_;
        bool held_;
    };

private:
    template <class I>
    struct Slot {
        static inline I* provided = nullptr;
        // Set when the provider is a scene object held by its id.
        static inline engine::ObjectId owner{};
        static inline bool held = false;
        static inline bool resetRegistered = false;
    };

    template <class I>
    static void Set(I* impl) {
        Slot<I>::provided = impl;
        Slot<I>::held = false;
    }

    template <class I>
    static void DropIfOwnerGone() {
        if (Slot<I>::held && !engine::ObjectRegistry::IsAlive(Slot<I>::owner)) Set<I>(nullptr);
    }

    template <class I>
    static I& Default() {
        static I fallback;
        return fallback;
    }

    template <class I>
    static void RegisterReset() {
        if (Slot<I>::resetRegistered) return;
        Slot<I>::resetRegistered = true;
        Resets().push_back([] { Set<I>(nullptr); });
    }

    static std::vector<void (*)()>& Resets() {
        static std::vector<void (*)()> resets;
        return resets;
    }
    static std::vector<std::unique_ptr<void, void (*)(void*)>>& Owned() {
        static std::vector<std::unique_ptr<void, void (*)(void*)>> owned;
        return owned;
    }
};

}  // namespace Common
