#include "battle/bubbles/rocket_bubble.h"

#include <vector>

#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/effect_pool.h"
#include "core/services.h"
#include "core/daily_task_event.h"

namespace Battle::Bubble {

void RocketBubbleBase::OnHit(Bubble* shot) {
    Bubble::OnHit(shot);
    OnMatched(shot);
}

void RocketBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange()) return;
    ClearRow();
}

void RocketBubbleBase::OnDestroyed(Bubble* triggerBubble) {
    if (!SetState(BubbleState::Destroy)) return;
    // The advance is used up here, so a later OnMatched does not clear the row again.
    IsStateChange();
    ClearRow();
}

void RocketBubbleBase::ClearRow() {
    ++Info.TriggerTimes;
    if (auto row = BubbleMatrix::Instance().GetBubblesByRow(Info.mapPos.x)) {
        std::vector<engine::Ref<Bubble>> refs(row->begin(), row->end());
        // The rocket itself is left out: popping it again would undo what ice absorbed.
        for (auto& ref : refs) {
            if (Bubble* b = ref.Get(); b && b != this) b->OnMatched(this);
        }
    }
    Common::Services::Get<ITaskSink>().OnTriggerTask(Manager::TaskEventArg{Manager::DailyTaskType::TrigRocket, 1});
}

engine::Task<> RocketBubbleBase::Burst() {
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Rocket, GetTransform().Position());
    engine::Destroy(GetGameObject());
    co_return;
}

engine::Task<> RocketBubbleBase::DropAnim() { return Burst(); }

engine::Task<> RocketBubbleBase::MatchedAnim() { return Burst(); }

engine::Task<> RocketBubbleBase::DestroyAnim() { return Burst(); }

}  // namespace Battle::Bubble
