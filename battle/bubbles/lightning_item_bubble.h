#pragma once
// The lightning item: destroys every bubble of the row of the bubble it struck.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble::Items {

class LightningItemBubble final : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble::Items
