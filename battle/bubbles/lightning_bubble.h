#pragma once
// The lightning bubble (type 54): its first trigger cracks it; in the next chained pass it
// strikes one random bubble of the lowest eight rows, pops that bubble's colour group and
// flies to it. A lightning bubble cut loose cracks instead of falling.
//
// Its template sets IsNextRoundTrigger and CanDropTrigger. Carries the rules; the
// LightningBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "engine/anim/animator.h"

namespace Battle::Bubble {

class LightningBubbleBase : public Bubble {
public:
    static constexpr int kStrikeRows = 8;

    void OnHit(Bubble* triggerBubble) override;
    void OnDestroyed(Bubble* triggerBubble) override;
    // Cracks until its crack has played, then strikes once.
    void OnMatched(Bubble* triggerBubble) override;
    // Off the grid from the crack on.
    bool IsDestroy() const override;
    engine::Task<> TriggerAnim() override;
    // Cracks in place: no fall and no removal.
    engine::Task<> DropAnim() override;
    // The flight to the target, then gone.
    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;

    // The crack ("Glass").
    engine::Ref<engine::Animator> breakAnim;
    engine::Ref<Bubble> targetBubble;
    bool isPlayTriggerAnim = false;

private:
    void PlayCrack();
    void Strike();
};

}  // namespace Battle::Bubble
