/*
 * Keeps a list of named scenes and swaps the active one in two stages: a load request only stores
 * the chosen entry, and ProcessPendingLoad later carries it out through Load. An asynchronous
 * request adds a shared AsyncOperation, whose progress ProcessPendingLoad advances and whose
 * activation flag can hold the load back. LoadSceneNow skips the waiting and drops a stored
 * request. The list, the listeners and the request live in one function-local State, which Reset
 * replaces.
 */
#include "engine/object/scene_manager.h"

#include <map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/redraw.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/object/world.h"

namespace engine {

namespace {

struct Entry {
    std::string name;
    int buildIndex;
    SceneManager::Builder builder;
};

struct State {
    std::vector<Entry> scenes;
    Listeners<const std::string&> listeners;
    // The entry to load next, or null when nothing is asked for. pendingAsync is set only beside
    // it and stays null for a plain LoadScene.
    const Entry* pending = nullptr;
    std::shared_ptr<AsyncOperation> pendingAsync;
};

State& S() {
    static State s;
    return s;
}

const Entry* FindByName(std::string_view name) {
    for (auto& e : S().scenes) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const Entry* FindByIndex(int index) {
    for (auto& e : S().scenes) {
        if (e.buildIndex == index) return &e;
    }
    return nullptr;
}

void Load(const Entry& entry) {
    Entry copy = entry;  // the builder may register scenes
    Redraw::Mark();
    // The replacement comes before the builder, whose new root objects go to whichever scene is
    // active. Listeners come last, when those objects exist.
    World::ReplaceActiveScene(copy.name, copy.buildIndex);
    if (copy.builder) copy.builder();
    S().listeners.Invoke(copy.name);
}

}  // namespace

// A second registration under a known name overwrites its index and builder in place. Build
// indices are not checked for duplicates; FindByIndex takes the first match.
void SceneManager::Register(std::string name, int buildIndex, Builder builder) {
    auto& scenes = S().scenes;
    for (auto& e : scenes) {
        if (e.name == name) {
            e.buildIndex = buildIndex;
            e.builder = std::move(builder);
            return;
        }
    }
    scenes.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool SceneManager::HasScene(std::string_view name) { return FindByName(name) != nullptr; }

bool SceneManager::LoadScene(std::string_view name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Log::Error("[Scene] unknown scene: " + std::string(name));
        return false;
    }
    S().pending = e;
    // A newer request replaces a waiting one, whose operation then no longer advances.
    S().pendingAsync.reset();
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const Entry* e = FindByIndex(buildIndex);
    if (!e) {
        Log::Error("[Scene] no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    S().pending = e;
    S().pendingAsync.reset();
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!LoadScene(name)) return nullptr;
    // Set after LoadScene, which has just cleared it.
    S().pendingAsync = std::make_shared<AsyncOperation>();
    return S().pendingAsync;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!LoadScene(buildIndex)) return nullptr;
    S().pendingAsync = std::make_shared<AsyncOperation>();
    return S().pendingAsync;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Log::Error("[Scene] unknown scene: " + std::string(name));
        return false;
    }
    S().pending = nullptr;
    S().pendingAsync.reset();
    Load(*e);
    return true;
}

std::string SceneManager::ActiveSceneName() { return World::ActiveScene().Name(); }
int SceneManager::ActiveSceneBuildIndex() { return World::ActiveScene().BuildIndex(); }

ListenerId SceneManager::AddSceneLoadedListener(LoadedListener listener) { return S().listeners.Add(std::move(listener)); }

ListenerId SceneManager::AddSceneLoadedListener(const Object& owner, LoadedListener listener) {
    return S().listeners.Add(owner, std::move(listener));
}

void SceneManager::RemoveSceneLoadedListener(ListenerId id) { S().listeners.Remove(id); }

void SceneManager::ForEachRootObject(const std::function<void(GameObject&)>& fn) { World::ForEachRoot(fn); }

void SceneManager::ProcessPendingLoad() {
    auto& s = S();
    if (!s.pending) return;
    if (auto op = s.pendingAsync) {
        // Progress reads 0.3, 0.6 and 0.9 after three calls, so the load itself comes in the
        // fourth at the earliest.
        if (op->progress_ < 0.9f) {
            op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
            return;
        }
        if (!op->allowActivation_) return;
    }
    const Entry* e = s.pending;
    auto op = s.pendingAsync;
    // Cleared before Load, so that a request made by the builder or a listener is kept for the
    // next call.
    s.pending = nullptr;
    s.pendingAsync.reset();
    Load(*e);
    if (op) {
        op->progress_ = 1.f;
        op->done_ = true;
    }
}

void SceneManager::Reset() { S() = State{}; }

}  // namespace engine
