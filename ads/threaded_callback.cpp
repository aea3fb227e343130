/*
 * Wraps one lane of the engine's main-thread queue and builds the two ad lanes on it, each with a
 * gate that decides when its callbacks may run. Producers add through the static Queue functions,
 * while ThreadedCallbackManager keeps the single live component its gate looks for.
 */
#include "ads/threaded_callback.h"

#include "ads/base_ads_manager.h"
#include "engine/object/game_object.h"

namespace ads {

CallbackQueue::CallbackQueue(std::string name, engine::MainThreadQueue::Gate gate)
    : lane_(engine::MainThreadQueue::CreateLane(std::move(name))) {
    engine::MainThreadQueue::SetGate(lane_, std::move(gate));
}

void CallbackQueue::Add(Callback callback) { engine::MainThreadQueue::Post(std::move(callback), lane_); }

size_t CallbackQueue::Drain() { return engine::MainThreadQueue::DrainLane(lane_); }

size_t CallbackQueue::PendingCount() const { return engine::MainThreadQueue::PendingCount(lane_); }

void CallbackQueue::Clear() { engine::MainThreadQueue::ClearLane(lane_); }

}  // namespace ads

ads::CallbackQueue& ThreadedCallback::Queue() {
    // Built on first use; the language makes this initialization thread-safe, so the first Add may
    // come from any thread.
    static ads::CallbackQueue queue("ThreadedCallback", [] { return BaseAdsManager::INSTANCE.Exists(); });
    return queue;
}

ads::CallbackQueue& ThreadedCallbackManager::Queue() {
    static ads::CallbackQueue queue("ThreadedCallbackManager", [] {
        // Looked up on each gate call, so a replaced or disabled component takes effect without
        // rebuilding the queue.
        ThreadedCallbackManager* live = Instance();
        return live && live->IsActiveAndEnabled();
    });
    return queue;
}

ThreadedCallbackManager* ThreadedCallbackManager::Instance() { return instance.Live() ? instance.Get() : nullptr; }

ThreadedCallbackManager& ThreadedCallbackManager::EnsureInstance() {
    if (ThreadedCallbackManager* live = Instance()) return *live;
    engine::GameObject& object = engine::GameObject::Create("ThreadedCallbackManager");
    // Awake runs inside AddComponent, so the handle is already set on return.
    return object.AddComponent<ThreadedCallbackManager>();
}

void ThreadedCallbackManager::Awake() {
    ThreadedCallbackManager* live = Instance();
    // A duplicate returns before touching instance, so the first component keeps its role; once
    // that one is gone, a later one can take over.
    if (live && live != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}
