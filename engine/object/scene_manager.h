#pragma once
// Registered scenes, loaded by name or build index.
//
// A load replaces the active scene at the end of the frame in which it was asked
// for: the old scene's objects (all but the survivors) are destroyed, then the new
// scene's builder runs and creates its objects, then scene-loaded listeners hear of it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/listeners.h"

namespace engine {

class GameObject;

// Progress of an asynchronous load. Progress climbs to 0.9 over a few frames and
// stays there until allowSceneActivation is true; then the scene loads and it reads 1.
class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class SceneManager;
    float progress_ = 0.f;
    bool done_ = false;
    bool allowActivation_ = true;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    using LoadedListener = std::function<void(const std::string& sceneName)>;

    static void Register(std::string name, int buildIndex, Builder builder);
    static bool HasScene(std::string_view name);

    // False (with a logged error) for an unknown scene.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once; for the engine's boot and for tests.
    static bool LoadSceneNow(std::string_view name);

    static std::string ActiveSceneName();
    static int ActiveSceneBuildIndex();

    // Called after each load with the new scene's name.
    static ListenerId AddSceneLoadedListener(LoadedListener listener);
    static ListenerId AddSceneLoadedListener(const Object& owner, LoadedListener listener);
    static void RemoveSceneLoadedListener(ListenerId id);

    // Roots of the active scene, then of the surviving objects, in order.
    static void ForEachRootObject(const std::function<void(GameObject&)>& fn);

    // The frame loop calls this after deferred destroys.
    static void ProcessPendingLoad();

    // Forgets registrations, listeners and pending loads (tests).
    static void Reset();
};

}  // namespace engine
