#pragma once
// The paintball (type 56): colourless until a neighbouring group pops beside it, then it
// takes that colour and, in the next chained pass, pops with its new colour group when the
// group has three or more bubbles. A blast of a Special bubble destroys it outright.
//
// Its template sets IsNextRoundTrigger: the painted paintball waits in Trigger for the
// chained pass. Carries the rules; the PaintballBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class PaintballBubbleBase : public Bubble {
public:
    // Only from Matched on: a painted paintball in Trigger stays for the next pass.
    bool IsDestroy() const override;
    // Takes the colour of the first neighbour that pops beside it.
    void OnAroundMatched(Bubble* bubble) override;
    // A Special trigger destroys it; its own chained call pops its colour group.
    void OnMatched(Bubble* triggerBubble) override;
    // Popped as a member of a group.
    void OnColorMatched(Bubble* bubble) override;
    // The paint effect and the new picture; back to Idle in its new colour.
    engine::Task<> TriggerAnim() override;
    engine::Task<> MatchedAnim() override;
    // Gone at once, without effect.
    engine::Task<> DestroyAnim() override;

    // The hit of a Special bubble other than itself: destroyed whatever its colour.
    bool OtherMatch(Bubble* bubble);

    // The overlay shown while the paintball has no colour.
    engine::Ref<engine::SpriteRenderer> bubbleMask;
    // The colour taken; set once.
    BubbleColor cacheColor = BubbleColor::None;
};

}  // namespace Battle::Bubble
