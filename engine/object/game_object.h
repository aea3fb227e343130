#pragma once
// Scene objects: a name, tag, layer, active flag, transform, children and components.
//
// A scene owns its root objects; an object owns its children and its components.
// Other code refers to objects through Ref<GameObject> (engine/base/object.h), never
// through raw pointers kept across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // A new active object under parent, or at the root of the active scene.
    static GameObject& Create(std::string name, GameObject* parent = nullptr);
    static GameObject& Create(std::string name, Transform* parent) {
        return Create(std::move(name), parent ? &parent->GetGameObject() : nullptr);
    }
    // A new object that starts inactive: no Awake runs until it is activated.
    static GameObject& CreateInactive(std::string name, GameObject* parent = nullptr);

    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool IsActiveSelf() const { return activeSelf_; }
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    GameObject* Parent() const { return parent_; }
    Scene* GetScene() const;

    // Adds a component; on an active object its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Searches this object and then its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Searches this object and then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // The first object with this name (or "a/b" path from a root) that is active in the hierarchy.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);

    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Something that shows on this object changed (a component's look, its place, its
    // children): marks the frame, and tells a recording that this object's draws and those
    // below it cannot be taken from the last frame. Its ancestors learn that something
    // below them changed.
    void MarkChanged();
    // The change-clock ticks (Redraw::Tick) of the last change here and anywhere below.
    uint64_t ChangedAt() const { return changedAt_; }
    uint64_t ChangedBelowAt() const { return changedBelowAt_; }
    // Where a recording of the frame at `tick` keeps this object's draws.
    struct DrawnRange {
        uint64_t tick = 0;
        uint32_t begin = 0, end = 0;
    };
    const DrawnRange& Drawn() const { return drawn_; }
    void SetDrawn(const DrawnRange& range) { drawn_ = range; }

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    friend class Component;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // the scene whose hierarchy holds this object
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    uint64_t changedAt_ = 0;
    uint64_t changedBelowAt_ = 0;
    DrawnRange drawn_;
};

// Destroys the object (with its children and components) at the end of this frame,
// or after delaySeconds of scaled time. Its Ref tests Live() false at once.
void Destroy(GameObject& object, float delaySeconds = 0.f);
void Destroy(Component& component, float delaySeconds = 0.f);
// Destroys now. Not to be used on an object whose own hooks are running.
void DestroyImmediate(GameObject& object);
void DestroyImmediate(Component& component);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

// Shows or hides the object behind a handle; nothing when the handle is empty or the object
// is gone (an object being destroyed still takes it, as a pointer to it would).
inline void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}
// The same for the object a component sits on. A component with a SetActive of its own is
// not taken, so its own show/hide always runs.
template <class T>
    requires std::is_base_of_v<Component, T> && (!requires(T& c) { c.SetActive(true); })
void SetActive(const Ref<T>& component, bool active) {
    if (T* c = component.Get()) c->GetGameObject().SetActive(active);
}

// Every live component of type T, in creation order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

// ---- implementation of the templates above ----

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

namespace detail {
const std::vector<Component*>& AllComponents();
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : detail::AllComponents()) {
        if (!c) continue;
        if (!includeInactive && !c->IsActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) {
            if (!static_cast<Object*>(c)->IsMarkedForDestroy()) out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (Component* c : detail::AllComponents()) {
        if (!c) continue;
        if (!includeInactive && !c->IsActiveAndEnabled()) continue;
        if (static_cast<Object*>(c)->IsMarkedForDestroy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

}  // namespace engine
