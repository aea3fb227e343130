/*
 * Turns a hit or a pop of the arrow into a physics ray that matches the bubbles on its line. OnHit
 * fires directly, while OnMatched and OnDestroyed fire only when the arrow's state advances; both
 * paths share FireRay and its firing_ flag. Two event listeners, held from Awake to OnDestroy,
 * flip the direction, which the ray and the picture both read through CurrentType.
 */
#include "battle/bubbles/arrow_bubble.h"

#include <cmath>
#include <vector>

#include "battle/battle_services.h"
#include "battle/bubbles/effect_pool.h"
#include "engine/physics/physics_2d.h"

namespace Battle::Bubble {

float ArrowBubbleBase::AngleOf(BubbleType type) {
    switch (type) {
        case BubbleType::ArrowRight: return arrowRightEularAngle;
        case BubbleType::ArrowTopLeft: return arrowTopLeftEularAngle;
        case BubbleType::ArrowTopRight: return arrowTopRightEularAngle;
        default: return arrowLeftEularAngle;
    }
}

engine::Vec2 ArrowBubbleBase::DirectionOf(BubbleType type) {
    const float a = AngleOf(type) * engine::kDeg2Rad;
    // The picture points left at 0, hence both minus signs: -60 degrees gives (-0.5, 0.87),
    // up-left, and 240 gives (0.5, 0.87), up-right.
    return engine::Vec2{-std::cos(a), -std::sin(a)};
}

void ArrowBubbleBase::Awake() {
    // The listeners hold a reference rather than a bare pointer, so an event that comes after the
    // arrow is gone does nothing.
    engine::Ref<ArrowBubbleBase> self(this);
    auto flip = [self] {
        if (ArrowBubbleBase* a = self.Get()) a->OnNewTurn();
    };
    playEndToken_ = Common::EventCenter::AddEventListener(Common::EventType::PlayEnd, *this, flip);
    chargeToken_ = Common::EventCenter::AddEventListener(Common::EventType::ChargeEnergy, *this, flip);
}

void ArrowBubbleBase::OnDestroy() {
    Bubble::OnDestroy();
    Common::EventCenter::RemoveListener(Common::EventType::PlayEnd, playEndToken_);
    Common::EventCenter::RemoveListener(Common::EventType::ChargeEnergy, chargeToken_);
}

BubbleType ArrowBubbleBase::CurrentType() {
    // The template writes the kind after the component is made.
    if (currentType == BubbleType::None) currentType = Info.bubbleType;
    return currentType;
}

void ArrowBubbleBase::OnHit(Bubble* triggerBubble) {
    TriggerAttachments(AttachDetectType::Hit);
    if (triggerBubble) triggerBubble->OnMatched(this);
    FireRay();
    ++Info.TriggerTimes;
}

// IsStateChange is asked before firing_, so the advance made by the arrow's own ray is used up
// during that ray and cannot fire another one later.
void ArrowBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    // Its own ray reaches the arrow too: that pops it, but fires no second ray.
    if (!IsStateChange() || firing_) return;
    FireRay();
    ++Info.TriggerTimes;
}

// Handled as a match, so the arrow goes to Matched rather than Destroy.
void ArrowBubbleBase::OnDestroyed(Bubble* triggerBubble) { OnMatched(triggerBubble); }

void ArrowBubbleBase::FireRay() {
    engine::Physics2D::SyncTransforms();
    const engine::Vec3 p = GetTransform().Position();
    const auto hits = engine::Physics2D::RaycastAll(engine::Vec2{p.x, p.y}, DirectionOf(CurrentType()));
    // The whole line is collected before the first pop, since a pop may destroy bubbles or fire
    // other arrows; a reference that has gone empty is skipped below.
    std::vector<engine::Ref<Bubble>> line;
    for (const auto& hit : hits) {
        engine::GameObject* go = hit.HitObject();
        if (Bubble* b = go ? go->GetComponent<Bubble>() : nullptr; IsLive(b)) line.emplace_back(b);
    }
    firing_ = true;
    for (auto& ref : line) {
        if (Bubble* b = ref.Get()) b->OnMatched(this);
    }
    firing_ = false;
}

void ArrowBubbleBase::OnNewTurn() {
    const int t = static_cast<int>(CurrentType());
    // The kinds pair up as odd and the next even number: 61 becomes 62 and 62 becomes 61, likewise
    // 63 and 64. Renumbering the enum would break the flip.
    currentType = static_cast<BubbleType>(t % 2 == 1 ? t + 1 : t - 1);
    if (auto* sprite = bubbleSprite.Get()) sprite->GetTransform().SetEulerZ(GetCurrentAngle());
}

engine::Task<> ArrowBubbleBase::MatchedAnim() {
    PlaySound(Common::MusicName::Arrow);
    if (EffectPool* pool = EffectPool::Instance()) {
        pool->PlayFx(EffectType::Arrow, GetTransform().Position(), GetCurrentAngle());
    }
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
