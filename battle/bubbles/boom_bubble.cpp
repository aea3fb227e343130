#include "battle/bubbles/boom_bubble.h"

#include <vector>

#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/effect_pool.h"

namespace Battle::Bubble {

void BoomBubbleBase::OnHit(Bubble* shot) {
    TriggerAttachments(AttachDetectType::Hit);
    OnMatched(shot);
}

void BoomBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange() || Info.TriggerTimes != 0) return;
    PopRing();
}

void BoomBubbleBase::OnDestroyed(Bubble* triggerBubble) {
    if (!SetState(BubbleState::Destroy)) return;
    // The advance is used up here, so a later OnMatched does not see it again.
    IsStateChange();
    if (Info.TriggerTimes != 0) return;
    PopRing();
}

void BoomBubbleBase::PopRing() {
    // Counted before the pops: a neighbouring boom may pop this one back (an iced boom
    // advances again), and it must not fire a second ring.
    ++Info.TriggerTimes;
    std::vector<Bubble*> ring = BubbleMatrix::Instance().FindNeighbours(Info.mapPos);
    std::vector<engine::Ref<Bubble>> refs(ring.begin(), ring.end());
    for (auto& ref : refs) {
        if (Bubble* b = ref.Get(); b && b != this) b->OnMatched(this);
    }
}

engine::Task<> BoomBubbleBase::MatchedAnim() {
    PlaySound(Common::MusicName::MissileBomb);
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Boom, GetTransform().Position());
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
