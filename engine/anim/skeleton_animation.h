#pragma once
// A stand-in for skeletal animation: named animations with durations, played on tracks,
// drawn as one sprite with a simple motion (pulse, rotate, bob, fade) per animation.
//
// SetAnimation replaces what a track plays; AddAnimation queues one to start after the
// current one (one-shot: at its end plus delay). A track entry's Complete fires each time
// its animation reaches its end (every loop for a looping one); a one-shot entry then holds
// its last pose until replaced. Time is the scaled frame time x the component's timeScale
// x the state's timeScale x the entry's timeScale. Callbacks run in the component's Update.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/listeners.h"
#include "engine/base/math.h"
#include "engine/render/world_renderer.h"

namespace engine {

enum class SkeletonMotion { None, Pulse, Rotate, Bob, Fade };

struct SkeletonAnimationData {
    std::string name;
    float duration = 1.f;
    SkeletonMotion motion = SkeletonMotion::None;
    float amplitude = 0.1f;  // pulse: scale change; rotate: turns per cycle; bob: world units; fade: unused
    std::string sprite;      // drawn while this animation plays ("" keeps the skeleton's sprite)
};

// The drawing and motion of the pose on top of the object's transform.
struct SkeletonPose {
    Vec2 offset{};
    float scale = 1.f;
    float rotation = 0.f;  // degrees
    float alpha = 1.f;
};

class SkeletonTrackEntry {
public:
    const std::string& AnimationName() const { return data.name; }
    bool Loop() const { return loop; }
    float TrackTime() const { return trackTime; }
    float Duration() const { return data.duration; }
    // Seconds into the current cycle.
    float AnimationTime() const;
    bool IsComplete() const { return completed; }
    const SkeletonAnimationData& Data() const { return data; }

    float timeScale = 1.f;
    // Runs on every completion of this entry.
    std::function<void(SkeletonTrackEntry&)> onComplete;

private:
    friend class SkeletonAnimationState;
    SkeletonAnimationData data;
    bool loop = false;
    float trackTime = 0.f;
    float delay = 0.f;
    bool completed = false;
    int track = 0;
};

class SkeletonAnimationState {
public:
    using EntryPtr = std::shared_ptr<SkeletonTrackEntry>;

    SkeletonAnimationState() = default;
    SkeletonAnimationState(const SkeletonAnimationState&) = delete;
    SkeletonAnimationState& operator=(const SkeletonAnimationState&) = delete;
    ~SkeletonAnimationState() { *alive_ = false; }

    // Null (and a logged warning) for an unknown animation name.
    EntryPtr SetAnimation(int track, std::string_view name, bool loop);
    EntryPtr AddAnimation(int track, std::string_view name, bool loop, float delay = 0.f);
    void ClearTrack(int track);
    void ClearTracks();
    EntryPtr GetCurrent(int track) const;
    // Runs on every completion of any entry.
    ListenerId AddCompleteListener(std::function<void(SkeletonTrackEntry&)> listener) {
        return listeners_.Add(std::move(listener));
    }
    ListenerId AddCompleteListener(const Object& owner, std::function<void(SkeletonTrackEntry&)> listener) {
        return listeners_.Add(owner, std::move(listener));
    }
    void RemoveCompleteListener(ListenerId id) { listeners_.Remove(id); }
    // The animations the state plays, for a state driven without the world component (a
    // skeleton drawn on a canvas); they must outlive the state's use of them.
    void UseAnimations(const std::vector<SkeletonAnimationData>* animations) { animations_ = animations; }
    // The motion of track 0 now (other tracks add theirs).
    SkeletonPose CurrentPose() const;

    float timeScale = 1.f;

    // Advances the tracks; true when any moved (their pose may have changed), false when a
    // completion handler destroyed this state.
    bool Update(float dt);

private:
    friend class SkeletonAnimation;
    struct Track {
        EntryPtr current;
        std::vector<EntryPtr> queue;
    };
    EntryPtr Make(int track, std::string_view name, bool loop);
    Track& TrackAt(int track);

    const std::vector<SkeletonAnimationData>* animations_ = nullptr;
    std::vector<Track> tracks_;
    Listeners<SkeletonTrackEntry&> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // a callback may destroy the owner
};

class SkeletonAnimation final : public WorldRenderer {
public:
    SkeletonAnimation() = default;
    SkeletonAnimation(std::vector<SkeletonAnimationData> animations, std::string sprite, Vec2 size = {1, 1});

    void SetAnimations(std::vector<SkeletonAnimationData> animations);
    const std::vector<SkeletonAnimationData>& Animations() const { return animations_; }
    bool HasAnimation(std::string_view name) const;

    SkeletonAnimationState& AnimationState() { return state_; }

    // Played when the component first becomes enabled ("" for none).
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.f;
    std::string sprite;
    Vec2 size{1.f, 1.f};  // world units at scale 1
    Color color = Color::White();

    // The motion of track 0 now (other tracks add theirs).
    SkeletonPose CurrentPose() const;
    void Draw(Renderer& renderer) override;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<SkeletonAnimationData> animations_;
    SkeletonAnimationState state_;
};

}  // namespace engine
