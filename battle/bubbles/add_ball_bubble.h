#pragma once
// The add-ball bubble (type 85): popped by a shot beside it or by any pop, it adds shots.
// Every pop adds, also a second one in the same turn.
//
// Carries the rules; the AddBallBubble kind class takes it as its base (and drops its own
// addBallNum for this one).

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class AddBallBubbleBase : public Bubble {
public:
    AddBallBubbleBase() = default;

    void OnHit(Bubble* shot) override;
    void OnMatched(Bubble* trigger) override;
    void OnDestroyed(Bubble* trigger) override;

    // Shots added per pop.
    int addBallNum = 3;

private:
    void AddShots();
};

}  // namespace Battle::Bubble
