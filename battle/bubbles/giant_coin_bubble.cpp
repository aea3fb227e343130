/*
 * The coin's pop and its drop share one coroutine that shows the effect, waits and destroys the
 * object. Placeholders keep no link to their coin: they search their neighbour cells at each event
 * and forward the match.
 */
#include "battle/bubbles/giant_coin_bubble.h"

#include "battle/bubble_matrix.h"

namespace Battle::Bubble {

engine::Task<> GiantCoinBubbleBase::Collect() {
    if (auto* f = fx.Get()) f->SetActive(true);
    co_await engine::Delay(500);
    engine::Destroy(GetGameObject());
}

engine::Task<> GiantCoinBubbleBase::MatchedAnim() { return Collect(); }

engine::Task<> GiantCoinBubbleBase::DropAnim() { return Collect(); }

// Gives the first giant coin among the neighbours, so one event pops one coin; null leaves the
// callers nothing to forward.
Bubble* GiantCoinPlaceholderBase::GiantCoinBeside() const {
    for (Bubble* n : BubbleMatrix::Instance().FindNeighbours(Info.mapPos)) {
        if (n != this && n->Info.bubbleType == BubbleType::GiantCoin) return n;
    }
    return nullptr;
}

void GiantCoinPlaceholderBase::OnMatched(Bubble* trigger) {
    Bubble::OnMatched(trigger);
    if (Bubble* coin = GiantCoinBeside()) coin->OnMatched(trigger);
}

void GiantCoinPlaceholderBase::OnHit(Bubble* shot) {
    Bubble::OnHit(shot);
    if (Bubble* coin = GiantCoinBeside()) coin->OnMatched(shot);
    if (shot) shot->OnMatched(this);
}

}  // namespace Battle::Bubble
