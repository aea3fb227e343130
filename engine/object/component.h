#pragma once
// Base of every behaviour attached to a GameObject.
//
// The engine calls the hooks on the main thread, in this order for each component:
//   Awake      once, when its object is first active in the hierarchy (at once for
//              a component added to an active object);
//   OnEnable   each time it becomes active and enabled (right after Awake the first time);
//   Start      once, before its first Update, in the frame's start phase;
//   Update     every frame while active and enabled;
//   LateUpdate every frame after all Updates, tasks and tweens;
//   OnDisable  each time it stops being active and enabled (also before OnDestroy);
//   OnDestroy  once, when destroyed, if Awake ran.
// Hooks may create and destroy objects and components; destruction requested with
// engine::Destroy happens at the end of the frame.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/object.h"
#include "engine/task/task.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;
    // Its destruction has begun: lookups by type no longer find it.
    bool IsBeingDestroyed() const { return destroying_; }

    // Marks this component's object changed (GameObject::MarkChanged).
    void MarkChanged() const;
    // Assigns, and marks the object changed when the value differs.
    template <class T, class U>
    void AssignAndMark(T& field, U&& value) const {
        if (field == value) return;
        field = static_cast<U&&>(value);
        MarkChanged();
    }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // What the engine's walks look for, so they need no cast to find it: set once by the
    // constructors of the engine bases (world renderers, layout controllers).
    enum Role : uint8_t {
        kRoleWorldRenderer = 1,
        kRoleLayoutSelf = 2,
        kRoleLayoutGroup = 4,
        kRoleGraphic = 8,
        kRoleRectTransform = 16,
        kRoleCanvasGroup = 32,
        kRoleCanvasMarker = 64,  // a canvas, raycaster or mask: what the canvas walks read
    };
    bool HasRole(Role role) const { return (roles_ & role) != 0; }
    bool IsWorldRenderer() const { return HasRole(kRoleWorldRenderer); }

    // Resumable routines owned by this component: they stop when it is destroyed or its
    // object is deactivated (disabling the component alone does not stop them).
    RoutineHandle StartRoutine(Task<> task) { return engine::StartRoutine(GetObjectId(), std::move(task)); }
    template <class F>
        requires std::is_invocable_v<F&>
    RoutineHandle StartRoutine(F&& fn) {
        return engine::StartRoutine(GetObjectId(), std::forward<F>(fn));
    }
    void StopRoutine(const RoutineHandle& routine) { engine::StopRoutine(routine); }
    void StopAllRoutines() { engine::StopAllRoutines(GetObjectId()); }

protected:
    Component() = default;
    void AddRole(Role role) { roles_ = static_cast<uint8_t>(roles_ | role); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base Update and LateUpdate only note that the component has none, so the frame
    // loop stops calling it: an override must not call them.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Application notices, sent to every live component.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnLowMemory() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    size_t worldIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroying_ = false;
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    uint8_t roles_ = 0;
};

}  // namespace engine
