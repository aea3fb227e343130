/*
 * Hits, destruction and matches all run through OnMatched, which works in two stages. Until the
 * crack has played it only asks for the Trigger state; afterwards it moves to Matched and strikes.
 * The strike stores targetBubble and pops the target's group at once, and the removal animations
 * then fly to that target. They must therefore run after the strike: without a live target the
 * bubble is destroyed where it is.
 */
#include "battle/bubbles/lightning_bubble.h"

#include <string>
#include <vector>

#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_templates.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/tween/transform_tweens.h"
#include "core/daily_task_event.h"

namespace Battle::Bubble {

void LightningBubbleBase::OnHit(Bubble* triggerBubble) { OnMatched(triggerBubble); }

void LightningBubbleBase::OnDestroyed(Bubble* triggerBubble) { OnMatched(triggerBubble); }

void LightningBubbleBase::OnMatched(Bubble*) {
    // PlayCrack sets this flag, so repeated triggers before the crack cannot cause a strike.
    if (!isPlayTriggerAnim) {
        SetState(BubbleState::Trigger);
        return;
    }
    // A refused change to Matched ends here; striking anyway would choose another target and count
    // the task again.
    if (!SetState(BubbleState::Matched)) return;
    Strike();
}

void LightningBubbleBase::Strike() {
    engine::Log::Info("Enter Lightning OnMatched");
    Info.IsNextRoundTrigger = false;
    BubbleMatrix& grid = BubbleMatrix::Instance();
    std::vector<Bubble*> candidates;
    for (Bubble* b : grid.FindBubblesByRow(kStrikeRows)) {
        // Bubbles already popping or otherwise busy are left out, as is this one.
        if (b == this || b->GetState() != BubbleState::Idle) continue;
        // A normal bubble with neither colour set is no target; a special one qualifies even
        // without a colour.
        if (b->Info.skillType != SkillType::Normal || b->Info.bubbleColor != BubbleColor::None ||
            b->Info.anotherColor != BubbleColor::None) {
            candidates.push_back(b);
        }
    }
    // Cleared first, so a strike without candidates leaves no old target for the animations.
    targetBubble = nullptr;
    if (!candidates.empty()) {
        Bubble* target = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
        targetBubble = target;
        engine::Log::Warning("[Lightning] strikes " + target->GetGameObject().Name() + " at (" +
                             std::to_string(target->Info.mapPos.x) + ", " + std::to_string(target->Info.mapPos.y) + ")");
        std::vector<Bubble*> group = grid.ColorCluster(target);
        // A pop may destroy other members or the target itself, so both are fetched again on every
        // pass.
        std::vector<engine::Ref<Bubble>> refs(group.begin(), group.end());
        for (auto& ref : refs) {
            Bubble* b = ref.Get();
            Bubble* t = targetBubble.Get();
            if (b && t) b->OnColorMatched(t);
        }
        // A special target also gets a direct match from this bubble, besides the group's colour
        // match.
        if (Bubble* t = targetBubble.Get(); t && t->Info.skillType == SkillType::Special) t->OnMatched(this);
    }
    // The task counts even when no candidate was found.
    Common::Services::Get<ITaskSink>().OnTriggerTask(Manager::TaskEventArg{Manager::DailyTaskType::TrigLightning, 1});
}

// Relies on the order of the enum: Trigger and the states with higher values count as destroyed.
bool LightningBubbleBase::IsDestroy() const { return state >= BubbleState::Trigger; }

void LightningBubbleBase::PlayCrack() {
    if (auto* anim = breakAnim.Get()) anim->Play("Glass", 0, 0.f);
    isPlayTriggerAnim = true;
}

engine::Task<> LightningBubbleBase::TriggerAnim() {
    PlayCrack();
    co_return;
}

engine::Task<> LightningBubbleBase::DropAnim() {
    // A bubble that has already cracked does not restart the animation.
    if (!isPlayTriggerAnim) PlayCrack();
    co_return;
}

engine::Task<> LightningBubbleBase::MatchedAnim() {
    engine::Log::Info("LightingMatch");
    Bubble* target = targetBubble.Get();
    if (!IsLive(target)) {
        engine::Destroy(GetGameObject());
        co_return;
    }
    SetSpriteOrder(0, std::string(kEffectLayer));
    engine::Tween flight = engine::TweenMove(GetTransform(), target->GetTransform().Position(), 0.3f);
    // The coroutine resumes when the 0.3 s flight ends, so a caller that awaits it waits for the
    // removal too.
    co_await flight;
    engine::Destroy(GetGameObject());
}

engine::Task<> LightningBubbleBase::DestroyAnim() {
    engine::Log::Info("LightingMatch");
    Bubble* target = targetBubble.Get();
    if (!IsLive(target)) {
        engine::Destroy(GetGameObject());
        co_return;
    }
    SetSpriteOrder(0, std::string(kEffectLayer));
    engine::Ref<engine::GameObject> self(GetGameObject());
    // Unlike MatchedAnim, this returns at once and lets the tween finish the removal. The callback
    // holds a ref instead of this, since the object may be gone before the flight ends.
    engine::TweenMove(GetTransform(), target->GetTransform().Position(), 0.3f).OnComplete([self] {
        if (engine::GameObject* go = self.Get()) engine::Destroy(*go);
    });
    co_return;
}

}  // namespace Battle::Bubble
