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

namespace Common {

class Services {
public:
    // The provided implementation of I, else I's do-nothing default.
    template <class I>
    static I& Get() {
        static_assert(std::is_polymorphic_v<I>, "a service is an interface");
        I* provided = Slot<I>::provided;
        return provided ? *provided : Default<I>();
    }

    template <class I>
    static bool IsProvided() {
        return Slot<I>::provided != nullptr;
    }

    // Provides I for the rest of the run; the registry keeps the implementation alive.
    template <class I, class Impl, class... Args>
    static Impl& Provide(Args&&... args) {
        static_assert(std::is_base_of_v<I, Impl>);
        auto impl = std::make_unique<Impl>(std::forward<Args>(args)...);
        Impl& ref = *impl;
        Slot<I>::provided = &ref;
        Owned().push_back(std::unique_ptr<void, void (*)(void*)>(impl.release(), [](void* p) {
            delete static_cast<Impl*>(p);
        }));
        RegisterReset<I>();
        return ref;
    }

    // Provides an implementation the caller owns; it must outlive its use or be withdrawn.
    template <class I>
    static void ProvideRef(I& impl) {
        Slot<I>::provided = &impl;
        RegisterReset<I>();
    }

    template <class I>
    static void Withdraw() {
        Slot<I>::provided = nullptr;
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
        explicit Scope(I& impl) : previous_(Slot<I>::provided) {
            Slot<I>::provided = &impl;
            RegisterReset<I>();
        }
        ~Scope() { Slot<I>::provided = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        I* previous_;
    };

private:
    template <class I>
    struct Slot {
        static inline I* provided = nullptr;
        static inline bool resetRegistered = false;
    };

    template <class I>
    static I& Default() {
        static I fallback;
        return fallback;
    }

    template <class I>
    static void RegisterReset() {
        if (Slot<I>::resetRegistered) return;
        Slot<I>::resetRegistered = true;
        Resets().push_back([] { Slot<I>::provided = nullptr; });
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
