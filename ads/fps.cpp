/*
 * Averages the instantaneous rate of each frame over an interval and rewrites the label every
 * frame, while the number itself changes once per interval.
 */
#include "ads/fps.h"

#include <cstdio>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"

void FPS::Start() {
    engine::DontDestroyOnLoad(GetGameObject());
    timeRemaining = updateInterval;
    lastSample = engine::Time::RealtimeSinceStartup();
}

void FPS::Update() {
    frames += 1.f;
    const double now = engine::Time::RealtimeSinceStartup();
    const float elapsed = static_cast<float>(now - lastSample);
    lastSample = now;
    timeRemaining -= elapsed;
    // Frames of 0.01 and 0.03 seconds average 66.67, not 50. A zero-length frame counts but adds
    // no rate, avoiding a division by zero.
    if (elapsed > 0.f) accumulated += 1.f / elapsed;
    if (timeRemaining <= 0.f) {
        fps = frames > 0.f ? accumulated / frames : 0.f;
        timeRemaining = updateInterval;
        accumulated = 0.f;
        frames = 0.f;
    }
    char text[32];
    std::snprintf(text, sizeof text, "FPS:%.2f", static_cast<double>(fps));
    if (engine::Text* t = fpsText.Get()) t->SetText(text);
}
