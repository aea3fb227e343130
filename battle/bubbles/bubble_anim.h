#pragma once
// The default bubble motions, stepped on the game clock, each bound to its bubble so a
// bubble that goes mid-motion is never touched again.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/base/math.h"
#include "engine/task/task.h"

namespace Battle::Bubble {

class Bubble;

namespace BubbleAnim {

float EaseInOutBack(float t);
float EaseOutBounce(float t);
float EaseInQuad(float t);
float EaseOutQuad(float t);

// Punches the local position away from `base` by `punch` and back, over `duration`
// seconds, with `vibrato` swings whose back-swings scale by `elasticity` (0..1). Gives way
// to a later punch with another serial.
engine::Task<> Punch(Bubble& bubble, engine::Vec3 base, engine::Vec3 punch, float duration, int vibrato,
                     float elasticity, uint32_t serial, const uint32_t& currentSerial, bool& running);

// The fall of a floating bubble from its world position `start`: a 0.2 s hop of 0.1, then
// down to `targetY` in `fall` seconds (OutBounce) while drifting `sideways` in 0.75 of it
// and fading out over its last quarter (InQuad).
engine::Task<> Drop(Bubble& bubble, engine::Vec3 start, float targetY, float sideways, float fall);

// Where bubble sound effects go instead of the scene's audio manager when it is provided
// (tests, tools).
class ISoundEffects {
public:
    virtual ~ISoundEffects() = default;
    virtual void Play(std::string_view name) {}
};

// Plays a sound effect by its MusicName text ("BubbleReBound") through the provided
// ISoundEffects, else through the scene's audio manager.
void PlaySound(std::string_view name);

}  // namespace BubbleAnim

}  // namespace Battle::Bubble
