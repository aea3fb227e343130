#pragma once
// The live scene objects and the per-frame phases that drive their components.
// The frame loop calls these in order; game code does not.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/object.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class World {
public:
    // Start for components that have not started and are active and enabled.
    static void RunStart();
    static void RunUpdate();
    static void RunLateUpdate();
    // Frees everything whose Destroy came due; then compacts the component list.
    static void ProcessDestroys();

    // Sends an application notice to every live, active component.
    static void BroadcastPause(bool paused);
    static void BroadcastFocus(bool focused);
    static void BroadcastQuit();
    static void BroadcastLowMemory();

    // The scene new root objects go to.
    static Scene& ActiveScene();
    // The scene of objects that survive scene loads.
    static Scene& PersistentScene();
    // Replaces the active scene with an empty one after destroying its objects.
    static void ReplaceActiveScene(std::string name, int buildIndex);

    // Calls fn for every root of the active scene, then of the persistent one.
    static void ForEachRoot(const std::function<void(GameObject&)>& fn);

    // Destroys every object of every scene now (tests and shutdown).
    static void Clear();

    static size_t ComponentCount();

    // Counts changes to what exists and what is switched on: objects and components made,
    // destroyed, switched on or off, or moved in the hierarchy. A list gathered from the
    // scene holds while it reads the same (moves and looks do not count).
    static uint64_t StructureGeneration() { return StructureRef(); }

private:
    static uint64_t& StructureRef() {
        static uint64_t generation = 1;
        return generation;
    }
    static void StructureChanged() { ++StructureRef(); }

    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend void Destroy(GameObject&, float);
    friend void Destroy(Component&, float);
    friend void DestroyImmediate(GameObject&);
    friend void DestroyImmediate(Component&);
    friend void DontDestroyOnLoad(GameObject&);

    static void Register(Component& component);
    static void Unregister(Component& component);
    static void Activate(GameObject& object);        // Awake/OnEnable for a newly active subtree
    static void Deactivate(GameObject& object);      // OnDisable for a newly inactive subtree
    static void EnableComponent(Component& component);
    static void DisableComponent(Component& component);
    static void DestroyNow(GameObject& object);
    static void DestroyNow(Component& component);
    static void RunDestroyHooks(GameObject& object);
    static void MarkTree(GameObject& object);
    static void MarkComponent(Component& component);
    static void MakePersistent(GameObject& object);
};

}  // namespace engine
