#pragma once
// The water drop (type 86) of the drop levels: collected by a pop beside it or by a shot
// landing next to it (the shot stays), then it flies to the progress bar.
//
// Carries the rules; the WaterDropBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class WaterDropBubbleBase : public Bubble {
public:
    WaterDropBubbleBase() = default;

    engine::Task<> MatchedAnim() override;
    engine::Task<> DropAnim() override;
    void OnHit(Bubble* shot) override;
    void OnAroundMatched(Bubble* bubble) override;

    // The flying drop, enabled in place of the bubble's picture.
    engine::Ref<engine::SpriteRenderer> drop;

private:
    engine::Task<> Fly();
};

}  // namespace Battle::Bubble
