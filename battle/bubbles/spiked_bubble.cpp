/*
 * Sends a Normal bubble's pop request back to the bubble that made it, and lets other requests
 * through to the base class.
 */
#include "battle/bubbles/spiked_bubble.h"

#include "engine/object/game_object.h"

namespace Battle::Bubble {

void SpikedBubbleBase::OnHit(Bubble* shot) {
    if (shot && shot != this) shot->OnMatched(this);
}

void SpikedBubbleBase::OnMatched(Bubble* triggerBubble) {
    if (!triggerBubble || triggerBubble == this || triggerBubble->Info.skillType != SkillType::Normal) {
        Bubble::OnMatched(triggerBubble);
        return;
    }
    // A second spiked bubble would answer with a request of its own; the flag ends that exchange
    // here.
    if (passingBack_) return;
    passingBack_ = true;
    triggerBubble->OnMatched(this);
    passingBack_ = false;
}

engine::Task<> SpikedBubbleBase::MatchedAnim() {
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
