#pragma once
// Tweens: values animated over game time, driven once a frame by TweenManager::Update.
//
//   Tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.3f)
//       .SetTarget(image).SetEase(Ease::InOutSine).OnComplete([] { ... });
//
// Values: float, Vec2, Vec3, Color (interpolated) and int (a counter: the setter gets the
// rounded value, halves to even, on every update). The type is that of the end value, so
// pass 1.f, not 1, for a float. Transform shortcuts (TweenMove, TweenScale, TweenPath, punch,
// shake, ...) are in engine/tween/transform_tweens.h.
//
// Timing. A tween plays as soon as it is made and is first advanced by the next
// TweenManager::Update (the same frame when made in an Update or a task), with that
// frame's Time::DeltaTime (UnscaledDeltaTime after SetUpdate(true)); a tween made during
// TweenManager::Update waits for the next one. It reads its start value when it starts
// (after its delay). Ease by default: OutQuad (kDefaultEase); sequences: Linear.
//
// Life. A finished tween is killed (OnKill runs after OnComplete). A killed tween is gone
// for good; its handles test inactive and every call on them does nothing, so a Tween may
// be kept after it ended. A tween whose target (SetTarget) or link (SetLink) object is
// gone is killed silently at its next update, before anything touches the target: no
// callbacks run, awaiters return. Every callback runs inside TweenManager::Update (or
// inside Kill/Complete when called from code); callbacks may make, kill and complete
// tweens, including their own.
//
// Awaiting: `co_await tween;` (or tween.AwaitCompletion()) in a Task ends when the tween
// completes or is killed, never throws; the task continues at the end of the same
// TweenManager::Update.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/task/task.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType {
    Restart,      // each cycle starts again from the start value
    Yoyo,         // every other cycle runs backwards
    Incremental,  // each cycle continues from where the last ended
};

class Tween;
class Sequence;

namespace detail {

// How a tween maps elapsed time to the share of its change.
struct EaseSpec {
    Ease ease = kDefaultEase;
    float overshoot = kDefaultEaseOvershoot;
    float period = kDefaultEasePeriod;
    std::function<float(float)> custom;
    float operator()(float t) const { return custom ? custom(t) : EvaluateEase(ease, t, overshoot, period); }
};

// The value side of a tween. Start() runs once, when the tween starts; Apply() on every
// update with the raw share of the cycle (0..1, already mirrored for a yoyo's backward
// cycle), the ease to use and the number of completed cycles (for incremental loops).
class TweenValue {
public:
    virtual ~TweenValue() = default;
    virtual void Start() = 0;
    virtual void Apply(float raw, const EaseSpec& ease, int cycle) = 0;
    // From(): jump to the end value now and tween back to the current one.
    virtual void MakeFrom() {}
    virtual void SetRelative(bool) {}
};

template <class V>
inline constexpr bool kTweenable = std::is_same_v<V, float> || std::is_same_v<V, int> ||
                                   std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> ||
                                   std::is_same_v<V, Color>;

template <class V>
class LerpValue final : public TweenValue {
public:
    using Adjust = std::function<void(V& start, V& end)>;
    LerpValue(std::function<V()> getter, std::function<void(V)> setter, V end, Adjust adjust = {})
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), adjust_(std::move(adjust)) {}

    void Start() override {
        if (!fixedStart_) start_ = getter_();
        if (relative_) end_ = start_ + end_;
        if (adjust_) adjust_(start_, end_);
    }
    void Apply(float raw, const EaseSpec& ease, int cycle) override {
        float e = ease(raw);
        Set(Value(e, cycle));
    }
    void MakeFrom() override {
        V current = getter_();
        start_ = relative_ ? current + end_ : end_;
        end_ = current;
        relative_ = false;
        fixedStart_ = true;
        Set(start_);
    }
    void SetRelative(bool relative) override { relative_ = relative; }
    // A given start value instead of the getter's.
    void FixStart(V start) {
        start_ = start;
        fixedStart_ = true;
    }

private:
    V Value(float e, int cycle) const {
        if constexpr (std::is_same_v<V, int>) {
            float change = static_cast<float>(end_ - start_);
            float v = static_cast<float>(start_) + change * static_cast<float>(cycle) + change * e;
            return static_cast<int>(std::nearbyint(v));
        } else {
            V change = end_ - start_;
            return start_ + change * static_cast<float>(cycle) + change * e;
        }
    }
    void Set(V v) {
        if (setter_) setter_(v);
    }

    std::function<V()> getter_;
    std::function<void(V)> setter_;
    V start_{};
    V end_{};
    Adjust adjust_;
    bool fixedStart_ = false;
    bool relative_ = false;
};

Tween MakeTweener(std::unique_ptr<TweenValue> value, float duration);
TweenValue* ValueOf(const Tween& tween);

}  // namespace detail

// A weak, generation-checked handle to a tween or a sequence. Default-constructed: inactive.
class Tween {
public:
    Tween() = default;

    // A tween of the value behind getter/setter to endValue over durationSeconds.
    template <class V, class G, class S>
    static Tween To(G&& getter, S&& setter, V endValue, float durationSeconds) {
        static_assert(detail::kTweenable<V>, "tweens take float, int, Vec2, Vec3 or Color");
        return detail::MakeTweener(std::make_unique<detail::LerpValue<V>>(std::function<V()>(std::forward<G>(getter)),
                                                                          std::function<void(V)>(std::forward<S>(setter)),
                                                                          endValue),
                                   durationSeconds);
    }
    // A value with no target object: onValue gets from..to.
    template <class V>
    static Tween Value(V from, V to, float durationSeconds, std::type_identity_t<std::function<void(V)>> onValue) {
        static_assert(detail::kTweenable<V>, "tweens take float, int, Vec2, Vec3 or Color");
        auto value = std::make_unique<detail::LerpValue<V>>(std::function<V()>([from] { return from; }),
                                                            std::move(onValue), to);
        value->FixStart(from);
        return detail::MakeTweener(std::move(value), durationSeconds);
    }
    // Calls back after a delay of game time (unscaled: real time).
    static Tween DelayedCall(float delaySeconds, std::function<void()> callback, bool unscaled = false);

    // Not killed yet.
    bool IsActive() const;
    // Active, not paused, past its delay or in it.
    bool IsPlaying() const;
    // Started (past its delay).
    bool IsStarted() const;
    // The length of one cycle, or of all cycles (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    // Seconds played since the start (after the delay), across cycles.
    float Elapsed() const;
    int CompletedLoops() const;
    // Elapsed as a share (0..1) of one cycle's (or all cycles') duration.
    float ElapsedPercentage(bool includeLoops = true) const;
    // The target set with SetTarget (null when none, or inactive).
    ObjectId Target() const;

    // Settings; each returns the handle for chaining. Loops: a number of cycles, -1 endless.
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease, float overshootOrAmplitude = kDefaultEaseOvershoot, float period = kDefaultEasePeriod);
    Tween& SetEase(std::function<float(float)> curve);
    // True: advanced by unscaled time (runs at time scale 0).
    Tween& SetUpdate(bool unscaled);
    // The object the tween animates: killed with it and by TweenManager::Kill(target).
    Tween& SetTarget(ObjectId target);
    Tween& SetTarget(const Object& target) { return SetTarget(target.GetObjectId()); }
    // Another object the tween dies with (the caller whose callbacks it runs).
    Tween& SetLink(ObjectId owner);
    Tween& SetLink(const Object& owner) { return SetLink(owner.GetObjectId()); }
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Jumps to the end value now and tweens from there back to the current value.
    Tween& From();

    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    // After every cycle, the last one included.
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // When killed for any reason but the loss of its target, after OnComplete if it completed.
    Tween& OnKill(std::function<void()> callback);

    // Stops it; with complete, first jumps to the end (running OnStepComplete/OnComplete).
    void Kill(bool complete = false);
    // Jumps to the end, runs the callbacks and kills it. Endless loops: nothing happens.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();

    // A task that ends when the tween completes or is killed (at once if it is inactive).
    Task<> AwaitCompletion() const;

    friend bool operator==(const Tween& a, const Tween& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }

    // Internals.
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return generation_; }

protected:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of tweens, intervals and callbacks, itself a tween (delay, loops, ease,
// callbacks, kill, await). Build it before it starts (before the next update); tweens put
// in it leave the manager's list and are driven by the sequence: their delays add to
// their place, endless loops count as one cycle, and killing the sequence kills them.
class Sequence final : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    // At the end of the timeline.
    Sequence& Append(Tween tween);
    // At the start of the last tween put in (Append, Join, Insert, Prepend).
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    // At the start, moving everything else later.
    Sequence& Prepend(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetEase(Ease ease, float overshootOrAmplitude = kDefaultEaseOvershoot, float period = kDefaultEasePeriod) {
        Tween::SetEase(ease, overshootOrAmplitude, period);
        return *this;
    }
    Sequence& SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return *this; }
    Sequence& SetTarget(ObjectId target) { Tween::SetTarget(target); return *this; }
    Sequence& SetTarget(const Object& target) { Tween::SetTarget(target); return *this; }
    Sequence& SetLink(ObjectId owner) { Tween::SetLink(owner); return *this; }
    Sequence& SetLink(const Object& owner) { Tween::SetLink(owner); return *this; }
    Sequence& OnStart(std::function<void()> cb) { Tween::OnStart(std::move(cb)); return *this; }
    Sequence& OnUpdate(std::function<void()> cb) { Tween::OnUpdate(std::move(cb)); return *this; }
    Sequence& OnStepComplete(std::function<void()> cb) { Tween::OnStepComplete(std::move(cb)); return *this; }
    Sequence& OnComplete(std::function<void()> cb) { Tween::OnComplete(std::move(cb)); return *this; }
    Sequence& OnKill(std::function<void()> cb) { Tween::OnKill(std::move(cb)); return *this; }

private:
    using Tween::Tween;
};

// The frame loop's side, plus the kill/complete-by-target calls the game uses.
class TweenManager {
public:
    // Advances every playing tween by this frame's delta time, then resumes the tasks
    // awaiting tweens that ended (TaskScheduler::ResumeReady).
    static void Update();
    // Kills every tween; with complete, completes the finite ones first. Returns how many.
    static int KillAll(bool complete = false);
    // Kills the tweens (not those inside sequences) whose target is this object.
    static int Kill(ObjectId target, bool complete = false);
    static int Kill(const Object& target, bool complete = false) { return Kill(target.GetObjectId(), complete); }
    static int Complete(ObjectId target);
    static int PauseAll();
    static int PlayAll();
    static bool IsTweening(ObjectId target);
    // Live tweens and sequences (those inside sequences not counted).
    static size_t ActiveCount();
};

}  // namespace engine
