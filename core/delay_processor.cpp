/*
 * Runs a callback later as a coroutine on this component, turning the wait from seconds into whole
 * milliseconds.
 */
#include "core/delay_processor.h"

#include <cmath>

namespace Common::detail {

void DelayProcessorBase::DelayProcessFunc(float time, std::function<void()> action) {
    StartRoutine(IDelayProcess(time, std::move(action)));
}

engine::Task<> DelayProcessorBase::IDelayProcess(float time, std::function<void()> action) {
    // NaN, infinite and negative times become 0 ms; the cap keeps the rounded value inside int.
    // 0.25 s gives 250.
    const float ms = std::isfinite(time) && time > 0.f ? std::fmin(time * 1000.f, 2.0e9f) : 0.f;
    co_await engine::Delay(static_cast<int>(std::lround(ms)));
    if (action) action();
}

}  // namespace Common::detail
