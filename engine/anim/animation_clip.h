#pragma once
// Keyframed clips for the Animator: linear curves of transform and colour properties,
// stepped sprite frames, and named events, each on the animator's object or a child by path.

#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class AnimProperty { PositionX, PositionY, Scale, ScaleX, ScaleY, RotationZ, Alpha, Sprite };

struct Keyframe {
    float time = 0.f;  // seconds into the clip
    float value = 0.f;
};

struct SpriteFrame {
    float time = 0.f;
    std::string sprite;
};

struct AnimTrack {
    std::string path;  // "" for the animator's own object, else "child/grandchild"
    AnimProperty property = AnimProperty::Scale;
    std::vector<Keyframe> keys;        // sorted by time
    std::vector<SpriteFrame> frames;   // AnimProperty::Sprite only
    // Linear between keys, held before the first and after the last.
    float Evaluate(float time) const;
    const std::string* FrameAt(float time) const;
};

struct AnimEvent {
    float time = 0.f;
    std::string name;
};

class AnimationClip {
public:
    AnimationClip() = default;
    AnimationClip(std::string name, float length, bool loop) : name(std::move(name)), length(length), loop(loop) {}

    AnimationClip& Curve(AnimProperty property, std::vector<Keyframe> keys, std::string path = {});
    AnimationClip& Frames(std::vector<SpriteFrame> frames, std::string path = {});
    AnimationClip& Event(float time, std::string eventName);

    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

}  // namespace engine
