#pragma once
// Single-instance bases for the game's services. A service X derives from a base over X and
// is reached through the base's static Instance().
//
// GameMain::Singleton<T>     persistent component: the live one, else an active one in the
//                            scene, else a new object named after T. Main thread only.
// BaseSpace::Singleton<T>    plain object made on first use under a lock; lives until exit.
// BaseSpace::MonoSingleton<T> component made or found under a lock; survives scene loads.
// SingletonBase<T>           plain object with a private constructor, made once and kept.

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Common {

// "Manager::DailyTaskManager" for a type, or its bare name without namespaces.
template <class T>
std::string TypeName(bool withNamespace = true) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : typeid(T).name();
    std::free(demangled);
    if (!withNamespace) {
        // The last component outside any template argument list.
        int depth = 0;
        size_t start = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '<') ++depth;
            if (name[i] == '>') --depth;
            if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
        }
        name = name.substr(start);
    }
    return name;
}

}  // namespace Common

namespace GameMain {

// Persistent service component. The first instance created wins and survives scene loads;
// a copy created later (a scene that holds its own) destroys its own object. A derived
// class that needs its own Awake calls Singleton<T>::Awake() first and returns at once
// when IsInstance() is false.
template <class T>
class Singleton : public engine::Component {
public:
    // The live instance, else an active T in the loaded scenes, else a new object named
    // after T. Never null.
    static T& Instance() {
        if (T* live = instance_.Get(); live && instance_.Live()) return *live;
        if (T* found = engine::FindObjectOfType<T>()) {
            instance_ = found;
            return *found;
        }
        engine::GameObject& object = engine::GameObject::Create(Common::TypeName<T>(false));
        T& made = object.template AddComponent<T>();
        instance_ = &made;
        return made;
    }
    // Whether an instance is live now (without making one).
    static bool HasInstance() { return instance_.Live(); }

    // True for the one instance, false for a copy that is removing itself.
    bool IsInstance() const { return instance_.Get() == this; }

protected:
    Singleton() = default;

    void Awake() override {
        T* live = instance_.Get();
        if (live && live != this && instance_.Live()) {
            engine::Destroy(GetGameObject());
            return;
        }
        instance_ = static_cast<T*>(this);
        engine::DontDestroyOnLoad(GetGameObject());
    }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace GameMain

namespace BaseSpace {

// Plain-object service made on first use with T's public parameterless constructor, under a
// lock so two threads get the same object. Init is for the service's own set-up; Instance
// does not call it.
template <class T>
class Singleton {
public:
    static T& Instance() {
        std::lock_guard lock(objLock_);
        if (!instance_) {
            instance_.reset(new T());
            engine::Log::Info("New Instance:" + Common::TypeName<T>() + " Hash :" +
                              std::to_string(std::hash<const void*>{}(instance_.get())));
        }
        return *instance_;
    }
    virtual ~Singleton() = default;
    virtual void Init() {}

protected:
    Singleton() = default;

private:
    static inline std::mutex objLock_;
    static inline std::unique_ptr<T> instance_;
};

// Component service found in the loaded scenes or made on a persistent object named
// "(singleton) <type>". The lock guards the lookup; creating objects is main-thread work, so
// the first call must come from the main thread.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T& Instance() {
        std::lock_guard lock(lock_);
        if (T* live = instance_.Get(); live && instance_.Live()) return *live;
        if (T* found = engine::FindObjectOfType<T>(true)) {
            instance_ = found;
            return *found;
        }
        engine::GameObject& object = engine::GameObject::Create("(singleton) " + Common::TypeName<T>());
        T& made = object.template AddComponent<T>();
        engine::DontDestroyOnLoad(object);
        instance_ = &made;
        return made;
    }
    // True once an instance has been destroyed (the application is going away).
    static bool IsDestroy() { return applicationIsQuitting_; }

protected:
    MonoSingleton() = default;
    // Derived classes that override OnDestroy call this first.
    void OnDestroy() override { applicationIsQuitting_ = true; }

private:
    static inline std::recursive_mutex lock_;
    static inline engine::Ref<T> instance_;
    static inline bool applicationIsQuitting_ = false;
};

}  // namespace BaseSpace

namespace Common {

// A plain class with a private parameterless constructor (and `friend class SingletonBase<T>;`)
// made once on first use and kept for the process, so callers always share one instance.
// Main thread only.
template <class T>
class SingletonBase {
public:
    static T& Instance() {
        static_assert(!std::is_default_constructible_v<T>,
                      "The type must have a private constructor to be used in the Singleton pattern.");
        if (!instance_) instance_.reset(new T());
        return *instance_;
    }

protected:
    SingletonBase() = default;

private:
    static inline std::unique_ptr<T> instance_;
};

}  // namespace Common
