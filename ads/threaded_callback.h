#pragma once
// Main-thread callback queues.
//
// Ad SDKs and the Java bridge report rewards on threads of their own; game state changes
// only on the main thread. A producer appends a callback from any thread; the main thread
// drains once per frame. The lock guards only the waiting list: it is held for each append
// and for the one move per frame, never while a callback runs, so a running callback may
// queue another (which then runs in the next drain). A callback that throws is logged and
// skipped; the callbacks after it still run and none runs twice.
//
// Two independent queues with the same rules:
// - ThreadedCallback: fed by the mediation provider, drained by the ad manager's per-frame
//   step (BaseAdsManager::Update).
// - ThreadedCallbackManager: fed by the ad-bridge provider, drained by the per-frame step of
//   its persistent component (one per process; a second copy destroys its own object).
//   A scene places it; EnsureInstance() makes one on a persistent object for a program
//   whose scenes do not. Callbacks added while none exists wait.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/object/component.h"

namespace ads {

using Callback = std::function<void()>;

// One queue. Thread-safe; Drain is for the main thread only.
class CallbackQueue {
public:
    explicit CallbackQueue(std::string name) : name_(std::move(name)) {}
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // An empty callback is not queued.
    void Add(Callback callback);
    // Moves the waiting callbacks out under the lock, then runs them in order outside it.
    // Returns how many ran (including those that threw).
    size_t Drain();
    size_t PendingCount() const;
    // Drops waiting callbacks without running them (tests).
    void Clear();

private:
    std::string name_;
    mutable std::mutex lock_;
    std::vector<Callback> callbackQueue_;
};

}  // namespace ads

// The static queue of the mediation provider.
class ThreadedCallback {
public:
    ThreadedCallback() = delete;
    // Any thread.
    static void AddCallback(ads::Callback callback) { Queue().Add(std::move(callback)); }
    // Main thread, once per frame (BaseAdsManager's per-frame step).
    static size_t ImplementRewardCallBack() { return Queue().Drain(); }
    static size_t PendingCount() { return Queue().PendingCount(); }
    static void Clear() { Queue().Clear(); }

private:
    static ads::CallbackQueue& Queue();
};

// The queue of the ad-bridge provider, drained by its component once per frame.
class ThreadedCallbackManager final : public engine::Component {
public:
    // Any thread.
    static void AddCallback(ads::Callback callback) { Queue().Add(std::move(callback)); }
    // Runs the waiting callbacks now (the component's per-frame step; tests).
    static size_t Drain() { return Queue().Drain(); }
    static size_t PendingCount() { return Queue().PendingCount(); }
    static void Clear() { Queue().Clear(); }

    // The live component, or null.
    static ThreadedCallbackManager* Instance();
    // The live component, made on a persistent object "ThreadedCallbackManager" when none exists.
    static ThreadedCallbackManager& EnsureInstance();

protected:
    void Awake() override;
    void Update() override;

private:
    static ads::CallbackQueue& Queue();
    static inline engine::Ref<ThreadedCallbackManager> instance;
};
