#pragma once
// The laser item: destroys the bubbles along the aimed ray as soon as the launcher hands
// them over; its own landing only pops itself.

#include <vector>
//
// This carries the rules; the kind class of bubble_kinds.h takes it as its base.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class LaserItemBubbleBase : public Bubble {
public:
    void SetRayHitBubbles(const std::vector<Bubble*>& bubbles);
    engine::Task<> MatchedAnim() override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble
