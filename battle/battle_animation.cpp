/*
 * Turns a finished match result into a timed show and counts the requests that block touches
 * meanwhile. PlayTurnAnim takes one request through a MaskScope and awaits the knock, the pops,
 * the drops and the scroll one after another, so each step starts when the wait of the step before
 * it is over. These waits are fixed times, not signals from the bubbles' own animations. The count
 * is shared by the whole process, and the mask object merely follows it. The curves in TurnMotion
 * stand apart and serve other timed motions.
 */
#include "battle/battle_animation.h"

#include <algorithm>
#include <cmath>

#include "battle/bubbles/bubble_anim.h"
#include "engine/base/time.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"

namespace Battle {

namespace TurnMotion {

// Clamping lets callers pass a share past the end of a motion, and keeps the square roots of
// InOutCirc real. The result may still leave 0..1: OutBack at t = 0.5 gives 1 - 0.338 + 0.425,
// about 1.09, before it settles at 1.
float Evaluate(Curve curve, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (curve) {
        case Curve::Linear: return t;
        case Curve::OutQuad: return 1 - (1 - t) * (1 - t);
        case Curve::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Curve::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        }
        case Curve::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - std::pow(2 * t, 2.f))) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
        case Curve::InSine: return 1 - std::cos(t * engine::kPi / 2);
    }
    return t;
}

// The first apply comes one frame after the start, and the end value is applied twice: once by the
// last frame and once after the loop. With 0.1 seconds and frames of 0.04, linear shares are 0.4,
// 0.8, 1 and again 1, so apply must accept a repeated 1.
engine::Task<> Run(engine::Object& owner, float seconds, Curve curve, std::function<void(float)> apply) {
    float elapsed = 0.f;
    while (elapsed < seconds) {
        co_await engine::NextFrame();
        elapsed += engine::Time::DeltaTime();
        apply(Evaluate(curve, seconds > 0 ? elapsed / seconds : 1.f));
    }
    apply(1.f);
}

}  // namespace TurnMotion

using BubbleT = Bubble::Bubble;

MaskScope::MaskScope(Animation* mask) : mask_(mask) {
    if (mask && !mask->IsMarkedForDestroy()) {
        mask->OpenMask();
        held_ = true;
    }
}

// Clearing the source makes its destructor's Release a no-op, so the moved request is lowered
// once.
MaskScope::MaskScope(MaskScope&& other) noexcept : mask_(other.mask_), held_(other.held_) {
    other.mask_.Reset();
    other.held_ = false;
}

MaskScope& MaskScope::operator=(MaskScope&& other) noexcept {
    if (this != &other) {
        // The request held so far is closed before the new one is taken over; without the self
        // check above, a self-move would drop its own request here.
        Release();
        mask_ = other.mask_;
        held_ = other.held_;
        other.mask_.Reset();
        other.held_ = false;
    }
    return *this;
}

void MaskScope::Release() {
    if (!held_) return;
    // Cleared before HideMask, so a second Release or the destructor returns at once.
    held_ = false;
    // A mask that went meanwhile was reset with its battle; nothing is left to lower.
    if (Animation* a = mask_.Get()) a->HideMask();
    mask_.Reset();
}

void Animation::Awake() { ResetMask(); }

// Counts even when no mask object is bound; IsMaskShown then answers from the count.
void Animation::OpenMask() {
    ++playingAnimCount;
    if (auto* m = mask.Get()) m->SetActive(true);
}

void Animation::HideMask() {
    --playingAnimCount;
    // Overlapping requests keep the mask up: after two opens, the first close leaves 1 and the
    // second hides it.
    if (playingAnimCount <= 0) {
        playingAnimCount = 0;
        if (auto* m = mask.Get()) m->SetActive(false);
    }
}

void Animation::ResetMask() {
    playingAnimCount = 0;
    if (auto* m = mask.Get()) m->SetActive(false);
}

bool Animation::IsMaskShown() const {
    auto* m = mask.Get();
    return m ? m->IsActiveSelf() : playingAnimCount > 0;
}

// The shared pointer is taken by value, so the result stays alive in the coroutine across all
// waits, and the reference below stays valid.
engine::Task<> Animation::PlayTurnAnim(std::shared_ptr<const MatchResult> turnResult, ScrollFn scroll) {
    // Released even when the task is cancelled at a wait, so no request is left open.
    MaskScope held = Hold();

    const MatchResult& r = *turnResult;
    BubbleT* shot = r.shooterBubble.Get();
    if (shot && !shot->IsMarkedForDestroy() && !r.hitBubbles.empty()) {
        const engine::Vec3 from = shot->GetTransform().Position();
        shot->HitAnim(engine::Vec3{0.f, 1.f, 0.f}, 1.f, 7, 2.f);
        // At most three rings are knocked, weaker with distance: the pairs passed are 1.0 and 7,
        // 0.9 and 6, 0.8 and 5. Each bubble is pushed along the line from the shot to itself.
        for (size_t k = 0; k < r.hitBubbles.size() && k < 3; ++k) {
            for (const auto& ref : r.hitBubbles[k]) {
                BubbleT* b = ref.Get();
                if (!BubbleT::IsLive(b)) continue;
                b->HitAnim(b->GetTransform().Position() - from, 1.f - 0.1f * static_cast<float>(k),
                           7 - static_cast<int>(k), 2.f);
            }
        }
        Bubble::BubbleAnim::PlaySound("HitBall");
        co_await engine::Delay(100);
    }
    if (r.isMatched) {
        co_await PlayWaitBubblesAnim(r.waitPlayAnimBubbles);
        co_await DestroyMatchObj(r.matchBubbles);
        co_await DestroyDropObj(r.droppedBubbles);
    }
    if (scroll) co_await scroll();
    // A turn with neither a row scroll nor drops still gets a short pause, whether or not it
    // matched.
    if (r.removeRowCount == 0 && r.droppedBubbles.empty()) co_await engine::Delay(200);
}

engine::Task<> Animation::PlayWaitBubblesAnim(BubbleList waitPlayAnimBubbles) {
    for (const auto& ref : waitPlayAnimBubbles) {
        if (BubbleT* b = ref.Get()) b->PlayAnim();
    }
    if (!waitPlayAnimBubbles.empty()) co_await engine::Delay(300);
}

// Expects the list sorted by AnimSortingOrder, as a pause follows each bubble whose depth differs
// from the last one. Depths 0, 0, 1, 1 start three bubbles at once and the fourth 60 ms later; the
// closing wait is then 500 - 60 = 440 ms.
engine::Task<> Animation::DestroyMatchObj(BubbleList bubbles) {
    int order = 0;
    int waited = 0;
    for (const auto& ref : bubbles) {
        BubbleT* b = ref.Get();
        if (!b) continue;
        b->Info.IsShowEffect = true;
        b->Info.scores = 50;
        const int depth = b->Info.AnimSortingOrder;
        b->PlayAnim();
        if (depth != order) {
            order = depth;
            waited += 60;
            co_await engine::Delay(60);
        }
    }
    if (!bubbles.empty() && waited < 500) co_await engine::Delay(500 - waited);
}

engine::Task<> Animation::DestroyDropObj(BubbleList bubbles) {
    for (const auto& ref : bubbles) {
        BubbleT* b = ref.Get();
        if (!b) continue;
        b->Info.IsShowEffect = true;
        b->Info.scores = 100;
        b->Info.IsDroppedBubble = true;
        // The falls run side by side and are not awaited; the fixed wait below alone sets the
        // pace.
        b->DropAnim().Forget();
    }
    if (!bubbles.empty()) co_await engine::Delay(1000);
}

engine::Task<> Animation::PlayWinFireWork() {
    if (auto* fx = fireworksAnim.Get()) fx->SetActive(true);
    if (auto* sprite = youWinSprite.Get()) {
        engine::GameObject& go = sprite->GetGameObject();
        go.SetActive(true);
        engine::Transform& t = go.GetTransform();
        t.SetLocalScale(engine::Vec3{0.f, 0.f, 0.f});
        engine::TweenScale(t, 1.f, 0.3f).SetTarget(go);
    }
    co_await engine::Delay(1000);
    // Looked up again because the picture may have gone during the wait. The fireworks object is
    // left active.
    if (auto* sprite = youWinSprite.Get()) sprite->GetGameObject().SetActive(false);
}

}  // namespace Battle
