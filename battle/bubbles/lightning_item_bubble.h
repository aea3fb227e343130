#pragma once
// The lightning item: destroys every bubble of the row of the bubble it struck.
//
// This carries the rules; the kind class of bubble_kinds.h takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class LightningItemBubbleBase : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble
