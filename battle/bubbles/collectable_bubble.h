#pragma once
// The flight of a collected bubble to its icon on the top bar: sideways to the icon's x,
// down a little, then up to the icon's height while shrinking; the bubble goes at the end.

#include "battle/bubbles/bubble.h"
#include "engine/base/math.h"
#include "engine/task/task.h"

namespace Battle::Bubble {

struct FlightShape {
    float startWait = 0.f;  // seconds before the flight starts
    float riseAt = 0.4f;    // when the climb to the icon starts, from the start of the flight sequence
    float endScale = 1.f;   // the scale reached during the climb
};

// Where a collectable flies: the icon's world position from the HUD when there is one,
// else its own position (it then fades where it is).
engine::Vec3 GoalIconOr(engine::Vec3 fallback, int which);
inline constexpr int kGoalTargetImage = 0;
inline constexpr int kGoalCoinIcon = 1;
inline constexpr int kGoalProcessImage = 2;

// Flies the bubble (x over 0.8 s InOutCirc; y down 2 over 0.4 s; then up to the icon over
// 0.4 s with the scale) and destroys its object. Dies with the bubble.
engine::Task<> CollectFlight(Bubble& bubble, int goal, FlightShape shape);

}  // namespace Battle::Bubble
