#pragma once
// The power bomb: fired from the launcher, never inserted into the grid. On landing it
// pops every bubble within two steps of its cell.
//
// This carries the rules; the kind class of bubble_kinds.h takes it as its base.

#include <string>

#include "battle/bubbles/bubble.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class BombBubbleBase : public Bubble {
public:
    void OnMatched(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;
    // Orders the bomb's own picture; the layer name is not used.
    void SetSpriteOrder(int order, const std::string& layerName) override;

    // The bomb's animated picture (the skeletal animation's renderer).
    engine::Ref<engine::SpriteRenderer> skeletonAnimation;
};

}  // namespace Battle::Bubble
