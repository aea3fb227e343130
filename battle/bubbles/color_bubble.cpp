/*
 * Gives plain colour bubbles and gems their reaction to a colour match and their way off the
 * board. A match first moves the state, which admits each bubble once, then counts the trigger and
 * tells neighbours of other colours. The animations come separately: a plain bubble swells and
 * leaves a tinted pool effect, while a gem flies to the goal icon. Both paths end by destroying
 * the bubble's object.
 */
#include "battle/bubbles/color_bubble.h"

#include "battle/battle_animation.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/collectable_bubble.h"
#include "battle/bubbles/effect_pool.h"
#include "core/env.h"

namespace Battle::Bubble {

namespace {

// Pops the neighbours of another colour hear (coins, water drops, paintballs).
void TellAround(Bubble& self) {
    for (Bubble* n : BubbleMatrix::Instance().FindNeighbours(self.Info.mapPos)) {
        if (n != &self && !BubbleMatrix::IsSameColor(&self, n)) n->OnAroundMatched(&self);
    }
}

}  // namespace

void NormalBubbleBase::SetSprite(const std::string& sprite) {
    if (!whiteEffect.Get()) {
        Bubble::SetSprite(sprite);
        return;
    }
    // The flash runs on its own after this call returns, so the picture does not change at once.
    FlashRoutine(sprite).Forget();
}

// The name is taken by value because the caller's string may be gone when the routine resumes.
engine::Task<> NormalBubbleBase::FlashRoutine(std::string sprite) {
    engine::SpriteRenderer* white = whiteEffect.Get();
    if (!white) co_return;
    engine::GameObject& flash = white->GetGameObject();
    co_await TurnMotion::Run(flash, 0.2f, TurnMotion::Curve::OutQuad, [white](float k) { white->SetAlpha(k); });
    // Swapped at full white, 0.2 s in, so that the overlay covers the change.
    Bubble::SetSprite(sprite);
    co_await TurnMotion::Run(flash, 0.2f, TurnMotion::Curve::OutQuad, [white](float k) { white->SetAlpha(1 - k); });
}

std::vector<Bubble*> NormalBubbleBase::GetAllAimedBubbles(BubbleMatrix& matrix) {
    aimedBubbleList = matrix.ColorCluster(this);
    return aimedBubbleList;
}

bool NormalBubbleBase::SetState(BubbleState curState) {
    if (!Bubble::SetState(curState)) return false;
    // Written directly after the base has accepted the move. Since states only move forward, a
    // later request for Trigger (10) is refused at Matched (20).
    if (curState == BubbleState::Trigger) state = BubbleState::Matched;
    return true;
}

void NormalBubbleBase::OnColorMatched(Bubble*) {
    // This guard must come before the neighbours are told: a call that comes back to this bubble
    // ends here instead of counting or spreading twice.
    if (!SetState(BubbleState::Trigger)) return;
    TriggerAttachments(AttachDetectType::Matched);
    ++Info.TriggerTimes;
    TellAround(*this);
}

engine::Task<> NormalBubbleBase::PopAnim() {
    BubbleAnim::PlaySound("BubbleBlast");
    engine::Transform* t = &GetTransform();
    const engine::Vec3 from = t->LocalScale();
    co_await TurnMotion::Run(GetGameObject(), 0.15f, TurnMotion::Curve::OutQuad, [t, from](float k) {
        const float s = 1.f + 0.4f * k;
        // Grows x and y to 1.4 times the starting scale and leaves z alone.
        t->SetLocalScale(engine::Vec3{from.x * s, from.y * s, from.z});
    });
    if (EffectPool* pool = EffectPool::Instance()) {
        if (engine::GameObject* go = pool->Get(EffectType::Normal)) {
            go->GetTransform().SetPosition(GetTransform().Position());
            go->SetActive(true);
            if (auto* data = go->GetComponent<EffectData>()) {
                static const Common::BubbleColorMap colors = Common::BubbleColorMap::Default();
                // Colour and sorting order must be set before Play, which reads both when it
                // starts the particles.
                data->startColor = colors.GetBubbleColor(static_cast<int>(Info.bubbleColor));
                data->sortingOrder = pool->curSortingOrder++;
                data->Play();
            }
        }
    }
    // Outside the pool checks, so the bubble goes even when no effect is available.
    engine::Destroy(GetGameObject());
}

engine::Task<> NormalBubbleBase::MatchedAnim() { return PopAnim(); }

engine::Task<> NormalBubbleBase::DestroyAnim() { return PopAnim(); }

bool GemBubbleBase::SetState(BubbleState curState) {
    if (!Bubble::SetState(curState)) return false;
    if (curState == BubbleState::Trigger) state = BubbleState::Matched;
    return true;
}

void GemBubbleBase::OnColorMatched(Bubble*) {
    if (!SetState(BubbleState::Trigger)) return;
    ++Info.TriggerTimes;
    TellAround(*this);
}

engine::Task<> GemBubbleBase::Fly() {
    if (auto* a = anim.Get()) a->SetActive(true);
    if (auto* s = bubbleSprite.Get()) s->SetEnabled(false);
    // No wait and an end scale of 1: the gem dips for 0.4 s, climbs for 0.4 s and keeps its size.
    co_await CollectFlight(*this, kGoalTargetImage, FlightShape{0.f, 0.4f, 1.f});
}

engine::Task<> GemBubbleBase::MatchedAnim() { return Fly(); }

engine::Task<> GemBubbleBase::DestroyAnim() { return Fly(); }

engine::Task<> GemBubbleBase::DropAnim() {
    // Attachments get their animation call before the flight, which ends by destroying the gem.
    for (auto& [type, ref] : Attachments()) {
        (void)type;
        if (auto* a = ref.Get()) a->TriggerAnim();
    }
    return Fly();
}

}  // namespace Battle::Bubble
