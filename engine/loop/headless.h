#pragma once
// A headless engine for tests: a fixed frame step, a clean world, nothing drawn.

#include <cstdint>

namespace engine::test {

class HeadlessEngine {
public:
    explicit HeadlessEngine(double frameSeconds = 1.0 / 60.0);
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    void Step(int frames = 1);
    // Steps whole frames until at least this many milliseconds of real time have passed.
    void StepMs(double milliseconds);
    // Steps until the condition holds or maxFrames pass; true if it held.
    template <class Fn>
    bool StepUntil(Fn condition, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }
    double FrameSeconds() const { return frameSeconds_; }

private:
    double frameSeconds_;
};

}  // namespace engine::test
