#pragma once
// The universal-colour item: takes the colour of the bubble it was aimed at and pops every
// bubble of that colour from ColorMatchRowNum rows above its cell down to the last row.
//
// This carries the rules; the kind class of bubble_kinds.h takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class UniversalColorItemBubbleBase : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble
