#pragma once
// The coin (type 20) of the coin levels: popped by a pop beside it or by a shot landing next
// to it (which it takes along), then it flies to the coin icon.
//
// Carries the rules; the CoinBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

class CoinBubbleBase : public Bubble {
public:
    CoinBubbleBase() = default;

    engine::Task<> MatchedAnim() override;
    engine::Task<> DropAnim() override;
    void OnHit(Bubble* shot) override;
    void OnAroundMatched(Bubble* bubble) override;

    // Shown instead of the bubble's picture while the coin flies.
    engine::Ref<engine::GameObject> coinAnim;

private:
    engine::Task<> Fly();
};

}  // namespace Battle::Bubble
