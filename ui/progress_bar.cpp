/*
 * Shows the elapsed seconds on the slider, stopping before a step would pass kFillSeconds.
 */
#include "ui/progress_bar.h"

#include "engine/base/time.h"

void ProgressBar::Update() {
    const float dt = engine::Time::DeltaTime();
    if (time + dt > kFillSeconds) return;
    if (engine::Slider* s = slider.Get()) s->SetValue(time);
    time += dt;
}
