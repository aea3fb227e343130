#pragma once
// The frame loop.
//
// Engine::Tick runs one frame in this fixed order:
//   1. Time::BeginFrame with the frame clock's real seconds
//   2. Input::BeginFrame, then Input hooks (window events, input scripts)
//   3. Start of components that have not started, then Update, then the work other
//      threads handed to the main thread (MainThreadQueue::Drain, the frame's one drain)
//   4. tasks waiting for the next frame or a delay (TaskScheduler::ResumeUpdate)
//   5. tweens (TweenManager::Update), physics triggers (Physics2D::Step), then
//      PostUpdate hooks (audio)
//   6. LateUpdate
//   7. Render hooks
//   8. tasks waiting for the end of the frame, then EndOfFrame hooks
//   9. deferred destroys, then a pending scene load
// Hooks are how modules above the loop (render, physics, audio, the app) join in.
// A windowed run paces and skips frames with FramePacer (engine/loop/frame_pacer.h).

#include <cstdint>
#include <functional>

namespace engine {

enum class FramePhase { Input, PostUpdate, Render, EndOfFrame };

class Engine {
public:
    using Hook = std::function<void()>;
    using FrameClock = std::function<double()>;  // real seconds since the previous frame

    // Subscribes components to application notices. Safe to call more than once.
    static void Init();
    // Runs one frame.
    static void Tick();
    // Hooks of a phase run by ascending order, then by registration.
    static int AddHook(FramePhase phase, Hook hook, int order = 0);
    static void RemoveHook(int token);
    // Default: a steady clock, capped at 0.1 s per frame so a stall does not jump the game.
    static void SetFrameClock(FrameClock clock);
    static void UseFixedStep(double seconds);
    static int64_t FramesRun();
    // Real seconds until a frame has work to do without new input: 0 while a tween runs or
    // a task waits for a frame or a condition, else the next task delay (infinity: none).
    static double SecondsUntilDue();
    // Destroys every object, task and tween and forgets every hook. Work waiting in the
    // main-thread queue, or posted while the world goes, never runs.
    static void Shutdown();
};

}  // namespace engine
