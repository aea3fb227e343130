/*
 * Pops the block when a shot hits it, with an effect when matched and without one when destroyed.
 */
#include "battle/bubbles/road_block_bubble.h"

#include "battle/bubbles/effect_pool.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

void RoadBlockBubbleBase::OnHit(Bubble* shot) {
    Bubble::OnHit(shot);
    // A null shot skips only this call; the block's own OnMatched still runs.
    if (shot) shot->OnMatched(this);
    OnMatched(shot);
}

engine::Task<> RoadBlockBubbleBase::MatchedAnim() {
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::RoadBlock, GetTransform().Position());
    engine::Destroy(GetGameObject());
    co_return;
}

engine::Task<> RoadBlockBubbleBase::DestroyAnim() {
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
