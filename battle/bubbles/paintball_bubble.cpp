/*
 * Runs a bubble that takes on the colour of a group popping beside it. OnAroundMatched stores the
 * colour and moves the bubble to Trigger; TriggerAnim shows the paint and puts it back to Idle,
 * and a later OnMatched gathers its colour cluster and pops the members through OnColorMatched.
 * Info.IsNextRoundTrigger gates that cluster check, while cacheColor keeps the first colour for
 * the effects and the picture. A Special trigger takes a separate path through OtherMatch towards
 * Destroy.
 */
#include "battle/bubbles/paintball_bubble.h"

#include <vector>

#include "battle/battle_animation.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/double_color_bubble.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/bubbles/effect_pool.h"
#include "core/env.h"
#include "engine/anim/animator.h"

namespace Battle::Bubble {

namespace {

engine::Color DisplayColor(BubbleColor color) {
    static const Common::BubbleColorMap colors = Common::BubbleColorMap::Default();
    return colors.GetBubbleColor(static_cast<int>(color));
}

}  // namespace

bool PaintballBubbleBase::IsDestroy() const { return state > BubbleState::Trigger; }

void PaintballBubbleBase::OnAroundMatched(Bubble* bubble) {
    // The first colour wins: a second group popping beside it returns here, before the colour or
    // the state is touched.
    if (cacheColor != BubbleColor::None || !bubble) return;
    BubbleColor taken = BubbleColor::None;
    auto* twin = dynamic_cast<DoubleColorBubbleBase*>(bubble);
    if (twin && twin->MatchedColor != BubbleColor::None) {
        taken = twin->MatchedColor;
    } else {
        // The main colour, or the second one should the main be missing.
        taken = bubble->Info.BubbleColor();
    }
    if (taken == BubbleColor::None) return;
    cacheColor = taken;
    Info.bubbleColor = taken;
    SetState(BubbleState::Trigger);
}

bool PaintballBubbleBase::OtherMatch(Bubble* bubble) {
    if (!bubble || bubble == this || bubble->Info.skillType != SkillType::Special) return false;
    if (SetState(BubbleState::Matched)) TriggerAttachments(AttachDetectType::Matched);
    // The state is read again because it need not be Matched at this point; from another state
    // there is no step to Destroy. The result is true either way, so OnMatched ends there for a
    // Special trigger.
    if (state == BubbleState::Matched) SetState(BubbleState::Destroy);
    return true;
}

void PaintballBubbleBase::OnMatched(Bubble* triggerBubble) {
    if (OtherMatch(triggerBubble)) return;
    if (!Info.IsNextRoundTrigger) return;
    // Cleared before the size check, so a group of two uses up the pass as well. The loop below
    // clears it on the members too, so a paintball among them does not start the same group again.
    Info.IsNextRoundTrigger = false;
    BubbleMatrix& grid = BubbleMatrix::Instance();
    std::vector<Bubble*> group = grid.ColorCluster(this);
    if (group.size() < 3) return;  // stays as an ordinary bubble of its colour
    std::vector<engine::Ref<Bubble>> refs(group.begin(), group.end());
    for (auto& ref : refs) {
        if (Bubble* b = ref.Get()) {
            b->Info.IsNextRoundTrigger = false;
            b->OnColorMatched(this);
        }
    }
}

void PaintballBubbleBase::OnColorMatched(Bubble*) {
    SetState(BubbleState::Matched);
    TriggerAttachments(AttachDetectType::Matched);
    std::vector<Bubble*> around = BubbleMatrix::Instance().FindNeighbours(Info.mapPos);
    std::vector<engine::Ref<Bubble>> refs(around.begin(), around.end());
    for (auto& ref : refs) {
        Bubble* n = ref.Get();
        // Neighbours of its own colour are left out; the others learn of the pop, which is how one
        // painted paintball can paint the next.
        if (n && n != this && !BubbleMatrix::IsSameColor(this, n)) n->OnAroundMatched(this);
    }
}

engine::Task<> PaintballBubbleBase::TriggerAnim() {
    if (EffectPool* pool = EffectPool::Instance()) {
        if (engine::GameObject* fx = pool->Get(EffectType::Paintball)) {
            for (auto* r : fx->GetComponentsInChildren<engine::SpriteRenderer>(true)) r->SetColor(DisplayColor(cacheColor));
            fx->GetTransform().SetPosition(GetTransform().Position());
            fx->GetTransform().SetParent(&GetTransform());
            fx->SetActive(true);
            if (auto* animator = fx->GetComponentInChildren<engine::Animator>()) animator->Play("Pigment");
            if (auto* data = fx->GetComponent<EffectData>()) data->Play();
        }
    }
    static const PrefabMap::BubbleColorSpriteMap sprites;
    SetSprite(sprites.GetTextureByBubbleType(static_cast<int>(cacheColor)));
    if (auto* sprite = bubbleSprite.Get()) sprite->GetTransform().SetLocalScale(engine::Vec3{1.f, 1.f, 1.f});
    if (auto* mask = bubbleMask.Get()) mask->GetGameObject().SetActive(false);
    // Written directly: no neighbour notice and no change flag.
    state = BubbleState::Idle;
    co_return;
}

engine::Task<> PaintballBubbleBase::MatchedAnim() {
    engine::Transform* t = &GetTransform();
    const engine::Vec3 from = t->LocalScale();
    // Each step scales from the captured starting size, so the growth does not compound: k = 0.5
    // gives 1.2 times that size and k = 1 gives 1.4.
    co_await TurnMotion::Run(GetGameObject(), 0.15f, TurnMotion::Curve::OutQuad, [t, from](float k) {
        const float s = 1.f + 0.4f * k;
        t->SetLocalScale(engine::Vec3{from.x * s, from.y * s, from.z * s});
    });
    BubbleAnim::PlaySound("BubbleBlast");
    EffectPool* pool = EffectPool::Instance();
    // Placed at the bubble's position but not made its child, since the bubble's object is
    // destroyed right after.
    if (engine::GameObject* fx = pool ? pool->Get(EffectType::Normal) : nullptr) {
        fx->GetTransform().SetPosition(GetTransform().Position());
        fx->SetActive(true);
        if (auto* data = fx->GetComponent<EffectData>()) {
            data->startColor = DisplayColor(cacheColor);
            data->sortingOrder = pool->curSortingOrder++;
            data->Play();
        }
    }
    engine::Destroy(GetGameObject());
}

engine::Task<> PaintballBubbleBase::DestroyAnim() {
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
