#include "ads/threaded_callback.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/object/game_object.h"

namespace ads {

void CallbackQueue::Add(Callback callback) {
    if (!callback) return;
    std::lock_guard lock(lock_);
    callbackQueue_.push_back(std::move(callback));
}

size_t CallbackQueue::Drain() {
    std::vector<Callback> executedCallbacks;
    {
        std::lock_guard lock(lock_);
        executedCallbacks.swap(callbackQueue_);
    }
    for (Callback& callback : executedCallbacks) {
        try {
            callback();
        } catch (const std::exception& e) {
            engine::Log::Error("[" + name_ + "] callback failed: " + e.what());
        } catch (...) {
            engine::Log::Error("[" + name_ + "] callback failed: unknown exception");
        }
    }
    return executedCallbacks.size();
}

size_t CallbackQueue::PendingCount() const {
    std::lock_guard lock(lock_);
    return callbackQueue_.size();
}

void CallbackQueue::Clear() {
    std::lock_guard lock(lock_);
    callbackQueue_.clear();
}

}  // namespace ads

ads::CallbackQueue& ThreadedCallback::Queue() {
    static ads::CallbackQueue queue("ThreadedCallback");
    return queue;
}

ads::CallbackQueue& ThreadedCallbackManager::Queue() {
    static ads::CallbackQueue queue("ThreadedCallbackManager");
    return queue;
}

ThreadedCallbackManager* ThreadedCallbackManager::Instance() { return instance.Live() ? instance.Get() : nullptr; }

ThreadedCallbackManager& ThreadedCallbackManager::EnsureInstance() {
    if (ThreadedCallbackManager* live = Instance()) return *live;
    engine::GameObject& object = engine::GameObject::Create("ThreadedCallbackManager");
    return object.AddComponent<ThreadedCallbackManager>();
}

void ThreadedCallbackManager::Awake() {
    ThreadedCallbackManager* live = Instance();
    if (live && live != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void ThreadedCallbackManager::Update() {
    if (Instance() == this) Drain();
}
