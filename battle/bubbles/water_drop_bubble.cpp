/*
 * Collects the drop on a hit, a neighbouring pop or a fall; pops and falls share one flight.
 */
#include "battle/bubbles/water_drop_bubble.h"

#include "battle/bubbles/collectable_bubble.h"

namespace Battle::Bubble {

void WaterDropBubbleBase::OnHit(Bubble* shot) {
    Bubble::OnHit(shot);
    // The drop matches itself with the shot as trigger; the shot gets no request from here, so it
    // stays.
    OnMatched(shot);
}

void WaterDropBubbleBase::OnAroundMatched(Bubble* bubble) { OnMatched(bubble); }

engine::Task<> WaterDropBubbleBase::Fly() {
    if (auto* s = bubbleSprite.Get()) s->SetEnabled(false);
    if (auto* d = drop.Get()) d->SetEnabled(true);
    co_await CollectFlight(*this, kGoalProcessImage, FlightShape{0.3f, 0.7f, 0.1f});
}

engine::Task<> WaterDropBubbleBase::MatchedAnim() { return Fly(); }

engine::Task<> WaterDropBubbleBase::DropAnim() { return Fly(); }

}  // namespace Battle::Bubble
