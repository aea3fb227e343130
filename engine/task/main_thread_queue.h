#pragma once
// The one queue of work handed to the main thread.
//
// SDK threads, the HTTP workers and the audio thread learn things the game must act on
// on the main thread. They post a closure here; the frame loop runs the queue once per
// frame, at one point (Engine::Tick, after the components' Update and before the tasks'
// pass), so work from every source runs in the order it was posted.
//
// Lanes. Each source posts into a lane of its own: the lane names the source in error
// logs, and its gate (a main-thread test such as "the ad manager exists") can hold its
// work back. Held work keeps its place and runs at the first drain whose gate lets it
// through; the other lanes' work runs past it. Lane 0 (kDefaultLane) has no gate.
//
// Rules:
// - Post: any thread. An empty closure is not queued.
// - Drain: main thread. It takes the work waiting when it begins; work posted while it
//   runs (by a closure or another thread) waits for the next drain, i.e. the next frame,
//   so a closure that posts again cannot keep a frame going.
// - The lock guards the waiting list alone; no closure runs under it.
// - A closure that throws is logged ("[lane] callback failed: ...") and skipped; the rest
//   still run and none runs twice.
// - Shutdown (Engine::Shutdown, before the world goes) drops what waits, unrun, and refuses
//   posts until Reopen (called once the world is gone), so nothing posted during the
//   teardown runs against the next world.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class MainThreadQueue {
public:
    using Work = std::function<void()>;
    using Lane = int;
    using Gate = std::function<bool()>;
    static constexpr Lane kDefaultLane = 0;

    // A new lane named for error logs; open until SetGate gives it a gate. Any thread.
    static Lane CreateLane(std::string name);
    // Main thread. The lane's work runs only while gate() is true (null: always).
    static void SetGate(Lane lane, Gate gate);

    // Any thread. False (and the closure dropped) while shut down or when empty.
    static bool Post(Work work, Lane lane = kDefaultLane);

    // Main thread: the frame loop's one drain. Returns how many closures ran.
    static size_t Drain();
    // Main thread: runs one lane's waiting work now, past its gate (the lane's own callers
    // and tests). Work posted meanwhile waits, as in Drain.
    static size_t DrainLane(Lane lane);

    static size_t PendingCount();
    static size_t PendingCount(Lane lane);
    // Drops a lane's waiting work unrun (resets, tests).
    static void ClearLane(Lane lane);

    // Blocks until work waits in the lane (any lane for kAnyLane) or the time is up; true
    // when work waits (tests and tools that wait for a thread, then drain).
    static constexpr Lane kAnyLane = -1;
    static bool WaitForWork(std::chrono::milliseconds timeout, Lane lane = kAnyLane);

    // Drops everything waiting and refuses posts; Reopen accepts them again.
    static void Shutdown();
    static void Reopen();
    static bool IsShutDown();
};

}  // namespace engine
