#include "engine/loop/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

FramePacer::FramePacer(Now now, Wait wait, Settings settings)
    : now_(std::move(now)), wait_(std::move(wait)), settings_(settings) {}

double FramePacer::BeginFrame() {
    double t = now_();
    if (!started_) {
        started_ = true;
        frameStart_ = t;
        return 0.0;
    }
    double elapsed = std::max(0.0, t - frameStart_);
    frameStart_ = t;
    return std::min(elapsed, planned_ + settings_.stallCap);
}

void FramePacer::EndFrame(bool busy, bool presented, double secondsDue) {
    double period = hidden_ ? std::max(settings_.period, settings_.hiddenPeriod) : settings_.period;
    // The present already waited for the display.
    bool paced = presented && presentWaits_ && !hidden_;
    double soonest = paced ? frameStart_ : frameStart_ + period;
    double next = soonest;
    if (!busy && secondsDue > 0.0) next = std::max(soonest, frameStart_ + std::min(secondsDue, settings_.idleLimit));
    planned_ = next - frameStart_;
    // Never sooner than a period, even when input arrives; after that input wakes the wait.
    double left = soonest - now_();
    if (left > 0.0) wait_(left, false);
    left = next - now_();
    if (left > 0.0) wait_(left, true);
}

}  // namespace engine
