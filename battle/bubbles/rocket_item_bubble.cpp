/*
 * Destroys the bubbles around the rocket's cell and the one in the cell once the base class has
 * accepted the match, then plays the effect and removes the rocket.
 */
#include "battle/bubbles/rocket_item_bubble.h"

#include <vector>

#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/effect_pool.h"
#include "battle/shooter.h"

namespace Battle::Bubble {

void RocketItemBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange()) return;
    BubbleMatrix& grid = BubbleMatrix::Instance();
    // Targets are gathered as Refs before the first is destroyed, so one that goes during the loop
    // comes back null and is skipped.
    std::vector<engine::Ref<Bubble>> targets;
    for (Bubble* b : grid.FindNeighbours(Info.mapPos)) targets.emplace_back(b);
    if (Bubble* own = grid.GetBubble(Info.mapPos); own && own != this) targets.emplace_back(own);
    for (auto& ref : targets) {
        if (Bubble* b = ref.Get()) b->OnDestroyed(this);
    }
    ++Info.TriggerTimes;
}

engine::Task<> RocketItemBubbleBase::MatchedAnim() {
    PlaySound(Common::MusicName::MissileBomb);
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::RocketItem, GetTransform().Position());
    engine::Destroy(GetGameObject());
    co_return;
}

void RocketItemBubbleBase::OnDestroy() {
    if (Shooter* s = Shooter::Current()) s->CancelUseItem(true);
}

}  // namespace Battle::Bubble
