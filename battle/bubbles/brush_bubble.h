#pragma once
// The brush (type 58): when it pops, it repaints the coloured Normal bubbles within two
// steps in the colour of the player's next shot. The repaint comes with its animation,
// after the turn's matching, so it counts from the next shot on.
//
// Carries the rules; the BrushBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class BrushBubbleBase : public Bubble {
public:
    void OnHit(Bubble* shot) override;
    // Repaint, the brush effect, a short wait, gone.
    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;

    // The colour the brush paints in: the launcher's next colour, None while its second
    // place is empty (or without a launcher).
    static BubbleColor NextShotColor();
    // Repaints the bubbles within two steps of the brush's cell; returns how many.
    int Repaint(BubbleColor color);

private:
    engine::Task<> Paint();
};

}  // namespace Battle::Bubble
