#pragma once
// Identity and weak handles for everything that lives in a scene.
//
// Every engine::Object gets a generation-checked id on construction. A Ref<T> holds
// that id and looks the object up again on every use, so it tests empty once the
// object is gone, even when its slot has been reused by a newer object.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is never a valid slot
    uint32_t generation = 0;

    bool IsNull() const { return index == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object;

// Process-wide table of live objects. Main thread only.
class ObjectRegistry {
public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    // The live object with this id, or null.
    static Object* Resolve(ObjectId id);
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

// Base of scene objects and components. Identity type: not copyable or movable.
class Object {
public:
    Object() : id_(ObjectRegistry::Register(this)) {}
    virtual ~Object() { ObjectRegistry::Unregister(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId GetObjectId() const { return id_; }

    // True once Destroy was asked for, before the object is actually freed at the end of the frame.
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

protected:
    void MarkForDestroy() { markedForDestroy_ = true; }

private:
    friend class World;  // marks objects when their destruction is requested
    ObjectId id_;
    bool markedForDestroy_ = false;
};

// Weak handle to an Object of type T. Empty once the object is freed.
// Get() returns null for an empty handle; there is no implicit conversion to a pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->GetObjectId() : ObjectId{}) {}  // NOLINT
    Ref(T& object) : id_(static_cast<const Object&>(object).GetObjectId()) {}                         // NOLINT

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : id_(other.Id()) {}  // NOLINT

    // The object while it exists, also while it is marked for destroy (to finish with it).
    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(id_)); }
    // The game's one meaning of "live": the object exists and has not been asked to be
    // destroyed. The handle's truth value means the same.
    bool Live() const {
        T* p = Get();
        return p != nullptr && !static_cast<const Object*>(p)->IsMarkedForDestroy();
    }
    explicit operator bool() const { return Live(); }

    T* operator->() const {
        T* p = Get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }

    void Reset() { id_ = {}; }
    ObjectId Id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace engine
