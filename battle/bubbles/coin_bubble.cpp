/*
 * Pops a coin together with the shot that hits it, and sends it to the coin icon whether it was
 * matched or dropped.
 */
#include "battle/bubbles/coin_bubble.h"

#include "battle/bubbles/collectable_bubble.h"

namespace Battle::Bubble {

void CoinBubbleBase::OnHit(Bubble* shot) {
    TriggerAttachments(AttachDetectType::Hit);
    if (shot) shot->OnMatched(this);
    OnMatched(shot);
}

void CoinBubbleBase::OnAroundMatched(Bubble* bubble) { OnMatched(bubble); }

engine::Task<> CoinBubbleBase::Fly() {
    if (auto* s = bubbleSprite.Get()) s->GetGameObject().SetActive(false);
    if (auto* a = coinAnim.Get()) a->SetActive(true);
    // The dip runs from 0.3 to 0.7 s, then the climb halves the scale by 1.1 s.
    co_await CollectFlight(*this, kGoalCoinIcon, FlightShape{0.3f, 0.7f, 0.5f});
}

engine::Task<> CoinBubbleBase::MatchedAnim() { return Fly(); }

engine::Task<> CoinBubbleBase::DropAnim() { return Fly(); }

}  // namespace Battle::Bubble
