/*
 * Wraps a test in an engine shutdown and time reset at both ends, then advances it by whole ticks
 * of one fixed step.
 */
#include "engine/loop/headless.h"

#include "engine/base/time.h"
#include "engine/loop/engine.h"

namespace engine::test {

HeadlessEngine::HeadlessEngine(double frameSeconds) : frameSeconds_(frameSeconds) {
    Engine::Shutdown();
    Time::Reset();
    Engine::Init();
    Engine::UseFixedStep(frameSeconds);
}

HeadlessEngine::~HeadlessEngine() {
    Engine::Shutdown();
    Time::Reset();
}

void HeadlessEngine::Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Tick();
}

void HeadlessEngine::StepMs(double milliseconds) {
    // The 1e-9 stops rounding from adding a frame: 100 ms at 0.02 s a frame ends after 5 ticks
    // even if their sum falls just short of 0.1.
    double target = Time::UnscaledTime() + milliseconds / 1000.0 - 1e-9;
    while (Time::UnscaledTime() < target) Engine::Tick();
}

}  // namespace engine::test
