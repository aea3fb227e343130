#pragma once
// The spiked bubble (type 59): pops the shot that lands next to it, and whatever Normal
// bubble asks it to pop, and stays; only a trigger that is not Normal pops it (blasts,
// the power bomb), and items destroy it.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class SpikedBubbleBase : public Bubble {
public:
    SpikedBubbleBase() = default;

    void OnHit(Bubble* shot) override;
    // A request from itself or from no bubble has nobody to pass back to: it pops.
    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

private:
    // Set while a request is passed back, so two bubbles that pass requests back to each
    // other (two spiked bubbles) stop after one round.
    bool passingBack_ = false;
};

}  // namespace Battle::Bubble
