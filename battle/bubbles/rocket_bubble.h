#pragma once
// The rocket (type 52): when it pops or is destroyed, it pops every bubble of its row.
// A rocket that falls only shows its effect.
//
// Carries the rules; the RocketBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

class RocketBubbleBase : public Bubble {
public:
    void OnHit(Bubble* shot) override;
    // Clears the row each time the rocket's state advances (ice may keep it for another).
    void OnMatched(Bubble* triggerBubble) override;
    void OnDestroyed(Bubble* triggerBubble) override;
    engine::Task<> DropAnim() override;
    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;

    engine::Ref<engine::GameObject> fx;  // carried only

private:
    void ClearRow();
    engine::Task<> Burst();
};

}  // namespace Battle::Bubble
