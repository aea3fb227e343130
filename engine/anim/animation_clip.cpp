/*
 * Builds clips and controllers, and samples tracks at a given time. The clip builders sort their
 * keys once when a track is added, and the sampling methods rely on that order. The controller
 * builders append to a chosen layer and return the new item, while the lookups return pointers
 * into the same vectors, so a later append to that vector can invalidate either.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

#include "engine/anim/animator_controller.h"

namespace engine {

float AnimTrack::Evaluate(float time) const {
    if (keys.empty()) return 0.f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than time. The two returns above guarantee that it exists
    // and has a predecessor. With keys (0 s, 0) and (2 s, 10), time 0.5 gives 0 + 10 * 0.5 / 2 =
    // 2.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float span = b.time - a.time;
    return span > 0.f ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
}

const std::string* AnimTrack::FrameAt(float time) const {
    // Starting from the first frame means a time before it still shows that frame; null comes back
    // only when there are no frames.
    const std::string* current = frames.empty() ? nullptr : &frames.front().sprite;
    for (const SpriteFrame& f : frames) {
        if (f.time <= time) current = &f.sprite;
    }
    return current;
}

AnimationClip& AnimationClip::Curve(AnimProperty property, std::vector<Keyframe> keys, std::string path) {
    // Evaluate's binary search and its use of the first and last key depend on ascending times.
    std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    AnimTrack track;
    track.path = std::move(path);
    track.property = property;
    track.keys = std::move(keys);
    tracks.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::Frames(std::vector<SpriteFrame> frames, std::string path) {
    std::sort(frames.begin(), frames.end(), [](const SpriteFrame& a, const SpriteFrame& b) { return a.time < b.time; });
    AnimTrack track;
    track.path = std::move(path);
    track.property = AnimProperty::Sprite;
    track.frames = std::move(frames);
    tracks.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::Event(float time, std::string eventName) {
    events.push_back({time, std::move(eventName)});
    return *this;
}

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop, int layer) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    // A negative layer becomes a huge size_t, so at() throws std::out_of_range for it just as for
    // an index past the end.
    auto& states = layers.at(static_cast<size_t>(layer)).states;
    states.push_back(std::move(s));
    return states.back();
}

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, int layer) {
    // A null clip gives a one-second state that doesn't loop. The clip's fields must be read here,
    // before the pointer is moved on the next line.
    AnimatorState& s = AddState(std::move(name), clip ? clip->length : 1.f, clip && clip->loop, layer);
    s.clip = std::move(clip);
    return s;
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to, int layer) {
    // Insertion order matters: Animator::TryTransition takes the first entry that qualifies.
    auto& list = layers.at(static_cast<size_t>(layer)).transitions;
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    list.push_back(std::move(t));
    return list.back();
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    parameters.push_back({std::move(name), type, defaultValue});
    return *this;
}

int AnimatorController::AddLayer(std::string name) {
    layers.push_back({std::move(name), {}, {}, {}});
    return static_cast<int>(layers.size()) - 1;
}

const AnimatorState* AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return nullptr;
    for (const AnimatorState& s : layers[static_cast<size_t>(layer)].states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const AnimatorParameter& p : parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

}  // namespace engine
