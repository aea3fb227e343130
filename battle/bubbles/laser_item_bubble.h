#pragma once
// The laser item: destroys the bubbles along the aimed ray as soon as the launcher hands
// them over; its own landing only pops itself.

#include <vector>

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble::Items {

class LaserItemBubble final : public Bubble {
public:
    void SetRayHitBubbles(const std::vector<Bubble*>& bubbles);
    engine::Task<> MatchedAnim() override;

protected:
    void OnDestroy() override;
};

}  // namespace Battle::Bubble::Items
