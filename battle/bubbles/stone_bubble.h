#pragma once
// The stone (type 55): only a Special trigger pops it; a landing shot leaves it alone and
// items destroy it.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class StoneBubbleBase : public Bubble {
public:
    StoneBubbleBase() = default;

    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;
};

}  // namespace Battle::Bubble
