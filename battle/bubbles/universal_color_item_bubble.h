#pragma once
// The universal-colour item: takes the colour of the bubble it was aimed at and pops every
// bubble of that colour from ColorMatchRowNum rows above its cell down to the last row.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble::Items {

class UniversalColorItemBubble final : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble::Items
