#pragma once
// The rocket item: lands on its aimed cell and destroys the bubbles around it and the one
// in the cell. It shows no score text when it goes.
//
// This carries the rules; the kind class of bubble_kinds.h takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class RocketItemBubbleBase : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble
