#pragma once
// The game clock. The frame loop advances it once per frame; tasks, tweens and
// components read it and never the wall clock. Tests drive it with fixed steps.

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of scaled game time in the current frame (0 while the time scale is 0).
    static float DeltaTime() { return state().deltaTime; }
    static float UnscaledDeltaTime() { return state().unscaledDeltaTime; }
    // Scaled seconds since start.
    static double TimeSinceStart() { return state().time; }
    static double UnscaledTime() { return state().unscaledTime; }
    static double RealtimeSinceStartup() { return state().unscaledTime; }
    static float TimeScale() { return state().timeScale; }
    static void SetTimeScale(float scale) { state().timeScale = scale < 0.f ? 0.f : scale; }
    static int64_t FrameCount() { return state().frameCount; }
    static int TargetFrameRate() { return state().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { state().targetFrameRate = fps; }

    // Called by the frame loop at the start of a frame with the real seconds since the last one.
    static void BeginFrame(double realDeltaSeconds) {
        State& s = state();
        if (realDeltaSeconds < 0) realDeltaSeconds = 0;
        s.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
        s.deltaTime = static_cast<float>(realDeltaSeconds * s.timeScale);
        s.unscaledTime += realDeltaSeconds;
        s.time += realDeltaSeconds * s.timeScale;
        ++s.frameCount;
    }

    // Back to the start state (tests, and a fresh engine).
    static void Reset() { state() = State{}; }

private:
    struct State {
        float deltaTime = 0.f;
        float unscaledDeltaTime = 0.f;
        double time = 0.0;
        double unscaledTime = 0.0;
        float timeScale = 1.f;
        int64_t frameCount = 0;
        int targetFrameRate = 60;
    };
    static State& state() {
        static State s;
        return s;
    }
};

}  // namespace engine
