#pragma once
// The boom (type 51): when it pops, it pops its six neighbours, once per battle.
//
// Carries the rules; the BoomBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class BoomBubbleBase : public Bubble {
public:
    // A shot landing beside it sets it off.
    void OnHit(Bubble* shot) override;
    // Pops the ring the first time the boom's state advances and it has not fired yet.
    void OnMatched(Bubble* triggerBubble) override;
    void OnDestroyed(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

private:
    void PopRing();
};

}  // namespace Battle::Bubble
