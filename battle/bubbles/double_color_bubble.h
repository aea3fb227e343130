#pragma once
// The double-colour bubble (type 60): two colours, a member of the groups of either. Each
// match peels one colour off; the match of the last colour pops it. A blast pops it with
// both colours at once.
//
// Carries the rules; the DoubleColorBubble kind class takes it as its base.

#include <string>

#include "battle/bubbles/bubble.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class DoubleColorBubbleBase : public Bubble {
public:
    // The main picture; the half picture goes once no second colour is left.
    void SetSprite(const std::string& sprite) override;
    // The main picture and the half picture of the second colour.
    void SetSprite(const std::string& sprite, const std::string& other);
    // A move to Trigger lands on Matched, as for a colour bubble.
    bool SetState(BubbleState curState) override;
    // Peels the matched colour while two remain, else pops.
    void OnColorMatched(Bubble* triggerBubble) override;
    // Not while a peel is pending: the bubble stays on the grid with its other colour.
    bool IsDestroy() const override;
    // The peel (back to Idle with one colour) or the pop.
    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;

    // The half picture that shows the second colour.
    engine::Ref<engine::SpriteRenderer> anotherColor;
    bool isChangeColor = false;
    // The colour the last peel took off; None until the first peel.
    BubbleColor MatchedColor = BubbleColor::None;

private:
    engine::Task<> Swell();
    engine::Task<> Peel();
    engine::Task<> Pop();
};

}  // namespace Battle::Bubble
