#pragma once
// The road block (type 53): a shot landing next to it pops it and is used up with it,
// whatever its colour; blasts and items pop it too.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class RoadBlockBubbleBase : public Bubble {
public:
    RoadBlockBubbleBase() = default;

    void OnHit(Bubble* shot) override;
    engine::Task<> MatchedAnim() override;
    // Items take it without the breaking effect.
    engine::Task<> DestroyAnim() override;
};

}  // namespace Battle::Bubble
