/*
 * Moves named animations along numbered tracks and turns the current entries into one pose applied
 * to a single sprite. Each frame the component passes scaled time to its state, which advances the
 * tracks, swaps in queued entries that are due and only then runs completion callbacks. Drawing
 * reads the track times without changing them. The state holds a plain pointer to the component's
 * animation list, while each entry carries its own copy of the data it plays.
 */
#include "engine/anim/skeleton_animation.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/redraw.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"

namespace engine {

// With a duration of 1, a track time of 2.5 gives 0.5 when looping and 1 for a one-shot, which is
// how a finished one-shot holds its last pose. Negative track times count as 0.
float SkeletonTrackEntry::AnimationTime() const {
    if (data.duration <= 0.f) return 0.f;
    if (loop) return std::fmod(std::max(0.f, trackTime), data.duration);
    return std::clamp(trackTime, 0.f, data.duration);
}

// Creates the missing tracks up to the index, so asking for track 3 first also makes empty tracks
// 0 to 2. Growing the vector invalidates references from earlier calls. A negative index means
// track 0.
SkeletonAnimationState::Track& SkeletonAnimationState::TrackAt(int track) {
    auto i = static_cast<size_t>(std::max(0, track));
    if (tracks_.size() <= i) tracks_.resize(i + 1);
    return tracks_[i];
}

SkeletonAnimationState::EntryPtr SkeletonAnimationState::Make(int track, std::string_view name, bool loop) {
    if (animations_) {
        for (const SkeletonAnimationData& d : *animations_) {
            if (d.name != name) continue;
            auto e = std::make_shared<SkeletonTrackEntry>();
            // Copying the data keeps the entry valid after the animation list is replaced or
            // freed.
            e->data = d;
            e->loop = loop;
            e->track = track;
            return e;
        }
    }
    Log::Warning("[Skeleton] no animation \"" + std::string(name) + "\"");
    return nullptr;
}

SkeletonAnimationState::EntryPtr SkeletonAnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    EntryPtr e = Make(track, name, loop);
    // The lookup comes before any change to the track, so an unknown name leaves the current entry
    // and its queue running.
    if (!e) return nullptr;
    Track& t = TrackAt(track);
    t.current = e;
    t.queue.clear();
    return e;
}

SkeletonAnimationState::EntryPtr SkeletonAnimationState::AddAnimation(int track, std::string_view name, bool loop,
                                                                       float delay) {
    EntryPtr e = Make(track, name, loop);
    if (!e) return nullptr;
    e->delay = std::max(0.f, delay);
    Track& t = TrackAt(track);
    // An empty track starts the entry at once; the delay is read only for entries that wait in the
    // queue.
    if (!t.current) t.current = e;
    else t.queue.push_back(e);
    return e;
}

// Unlike TrackAt, this ignores an index outside the range instead of creating the track.
void SkeletonAnimationState::ClearTrack(int track) {
    if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)] = Track{};
}

void SkeletonAnimationState::ClearTracks() { tracks_.clear(); }

SkeletonAnimationState::EntryPtr SkeletonAnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].current;
}

bool SkeletonAnimationState::Update(float dt) {
    bool moved = false;
    std::vector<EntryPtr> completed;  // callbacks run after the tracks are consistent
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        EntryPtr e = tracks_[ti].current;
        if (!e) continue;
        if (dt != 0.f) moved = true;
        float prev = e->trackTime;
        e->trackTime += dt * timeScale * e->timeScale;
        float d = e->Data().duration;
        // A zero-length entry completes once, on its first update, even when it loops; this also
        // keeps the divisions by d below away from zero.
        if (d <= 0.f) {
            if (!e->completed) {
                e->completed = true;
                completed.push_back(e);
            }
        } else if (e->loop) {
            // Counts the cycle ends crossed in this step: with d = 1, going from 0.9 to 2.1 gives
            // 2 - 0 = 2 completions. Running backwards gives a negative count and fires nothing.
            int loops = static_cast<int>(std::floor(e->trackTime / d)) - static_cast<int>(std::floor(prev / d));
            for (int i = 0; i < loops; ++i) completed.push_back(e);
            if (loops > 0) e->completed = true;
        } else if (prev < d && e->trackTime >= d) {
            e->completed = true;
            completed.push_back(e);
        }
        // A queued entry starts once a one-shot current one has run its length plus the delay.
        Track& t = tracks_[ti];
        if (!t.queue.empty()) {
            EntryPtr next = t.queue.front();
            float startAt = (e->loop ? d * std::max(1.f, std::ceil(prev / std::max(d, 1e-6f))) : d) + next->delay;
            if (e->trackTime >= startAt) {
                t.queue.erase(t.queue.begin());
                // The overshoot carries into the next entry so that no time is lost: a one-shot of
                // 1 second with a delay of 0.5 gives startAt 1.5, and a track time of 1.6 starts
                // the next entry at 0.1.
                next->trackTime = e->trackTime - startAt;
                t.current = next;
            }
        }
    }
    // This copy of the shared flag outlives the state, so it can still be read after a callback
    // has destroyed the state and its members.
    std::shared_ptr<bool> alive = alive_;
    for (auto& e : completed) {
        if (e->onComplete) {
            // Calling a copy lets the handler replace the entry's onComplete while it runs.
            auto cb = e->onComplete;
            cb(*e);
            if (!*alive) return false;  // its owner is gone: there is nothing left to show
        }
        listeners_.Invoke(*e);
        if (!*alive) return false;
    }
    return moved;
}

SkeletonAnimation::SkeletonAnimation(std::vector<SkeletonAnimationData> animations, std::string spriteName, Vec2 size_)
    : sprite(std::move(spriteName)), size(size_), animations_(std::move(animations)) {
    state_.animations_ = &animations_;
}

void SkeletonAnimation::SetAnimations(std::vector<SkeletonAnimationData> animations) {
    animations_ = std::move(animations);
    state_.animations_ = &animations_;
    // Running entries hold copies from the old list and would play on, so they are dropped along
    // with the queues.
    state_.ClearTracks();
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const {
    for (const auto& a : animations_) {
        if (a.name == name) return true;
    }
    return false;
}

void SkeletonAnimation::Start() {
    state_.animations_ = &animations_;
    // An animation already set on track 0 takes precedence over the starting one.
    if (!startingAnimation.empty() && !state_.GetCurrent(0)) state_.SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::Update() {
    state_.animations_ = &animations_;
    // A false result may mean that a callback destroyed this component, so no member may be used
    // after it.
    if (state_.Update(Time::DeltaTime() * timeScale)) MarkChanged();
}

SkeletonPose SkeletonAnimation::CurrentPose() const { return state_.CurrentPose(); }

// Tracks combine: scale and alpha multiply, rotation and offset add. A pulse of amplitude 0.1 a
// quarter of the way through has wave 1 and scale 1.1; a rotation of amplitude 0.5 halfway through
// adds 90 degrees.
SkeletonPose SkeletonAnimationState::CurrentPose() const {
    SkeletonPose pose;
    for (const auto& track : tracks_) {
        const auto& e = track.current;
        if (!e) continue;
        float d = e->Duration();
        // A zero-length animation counts as finished, so a fade of that kind is fully transparent.
        float u = d > 0.f ? e->AnimationTime() / d : 1.f;
        float wave = std::sin(2.f * kPi * u);
        switch (e->Data().motion) {
            case SkeletonMotion::None: break;
            case SkeletonMotion::Pulse: pose.scale *= 1.f + e->Data().amplitude * wave; break;
            case SkeletonMotion::Rotate: pose.rotation += 360.f * e->Data().amplitude * u; break;
            case SkeletonMotion::Bob: pose.offset.y += e->Data().amplitude * wave; break;
            case SkeletonMotion::Fade: pose.alpha *= 1.f - u; break;
        }
    }
    return pose;
}

void SkeletonAnimation::Draw(Renderer& renderer) {
    std::string_view name = sprite;
    // Only track 0 can replace the sprite, though the motion of every track goes into the pose.
    if (auto e = state_.GetCurrent(0); e && !e->Data().sprite.empty()) name = e->Data().sprite;
    if (name.empty()) return;
    SkeletonPose pose = CurrentPose();
    Transform& t = GetTransform();
    Vec3 s = t.LossyScale();
    SpriteDraw d;
    d.sprite = name;
    d.space = Space::World;
    // The pose offset is added in world units, so the object's scale and rotation do not affect
    // it.
    d.quad = Quad::FromCenter(t.Position().XY() + pose.offset, {size.x * s.x * pose.scale, size.y * s.y * pose.scale},
                              t.EulerZ() + pose.rotation, {0.5f, 0.5f}, Space::World);
    d.color = color.WithAlpha(color.a * pose.alpha);
    renderer.DrawSprite(d);
}

}  // namespace engine
