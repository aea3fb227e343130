#pragma once
// Main-thread callback queues.
//
// Ad SDKs and the Java bridge report rewards on threads of their own; game state changes
// only on the main thread. A producer appends a callback from any thread; it waits in its
// own lane of the engine's one main-thread queue (engine/task/main_thread_queue.h), which
// the frame loop drains once per frame, so rewards run in posting order with every other
// piece of work handed over by a thread. The lock is held for each append and for the one
// move per frame, never while a callback runs, so a running callback may queue another
// (which then runs in the next frame). A callback that throws is logged and skipped; the
// callbacks after it still run and none runs twice.
//
// Two lanes with the same rules:
// - ThreadedCallback: fed by the mediation provider; its callbacks run only while the ad
//   manager exists (a provider or the do-nothing one) and wait otherwise.
// - ThreadedCallbackManager: fed by the ad-bridge provider; its callbacks run only while its
//   persistent component is live and enabled (one per process; a second copy destroys its
//   own object). A scene places it; EnsureInstance() makes one on a persistent object for
//   a program whose scenes do not. Callbacks added while none exists wait.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/main_thread_queue.h"

namespace ads {

using Callback = std::function<void()>;

// One lane of the main-thread queue. Add: any thread; the rest: main thread.
class CallbackQueue {
public:
    // The gate says when the frame's drain may run the lane's callbacks (null: always).
    CallbackQueue(std::string name, engine::MainThreadQueue::Gate gate);
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // An empty callback is not queued.
    void Add(Callback callback);
    // Runs the waiting callbacks now, in order, past the gate. Returns how many ran
    // (including those that threw).
    size_t Drain();
    size_t PendingCount() const;
    // Drops waiting callbacks without running them (tests).
    void Clear();

private:
    engine::MainThreadQueue::Lane lane_;
};

}  // namespace ads

// The static queue of the mediation provider.
class ThreadedCallback {
public:
    ThreadedCallback() = delete;
    // Any thread.
    static void AddCallback(ads::Callback callback) { Queue().Add(std::move(callback)); }
    // Main thread: runs the waiting reward callbacks now. The frame loop's drain runs them
    // each frame while the ad manager exists; callers that need them at once (tests) call this.
    static size_t ImplementRewardCallBack() { return Queue().Drain(); }
    static size_t PendingCount() { return Queue().PendingCount(); }
    static void Clear() { Queue().Clear(); }

private:
    static ads::CallbackQueue& Queue();
};

// The queue of the ad-bridge provider, run each frame while its component is live.
class ThreadedCallbackManager final : public engine::Component {
public:
    // Any thread.
    static void AddCallback(ads::Callback callback) { Queue().Add(std::move(callback)); }
    // Runs the waiting callbacks now (tests).
    static size_t Drain() { return Queue().Drain(); }
    static size_t PendingCount() { return Queue().PendingCount(); }
    static void Clear() { Queue().Clear(); }

    // The live component, or null.
    static ThreadedCallbackManager* Instance();
    // The live component, made on a persistent object "ThreadedCallbackManager" when none exists.
    static ThreadedCallbackManager& EnsureInstance();

protected:
    void Awake() override;

private:
    static ads::CallbackQueue& Queue();
    static inline engine::Ref<ThreadedCallbackManager> instance;
};
