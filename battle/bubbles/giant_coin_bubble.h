#pragma once
// The giant coin (type 22) of the coin levels and its placeholders (21), which fill the
// cells beside it and pass their pops on to it.
//
// Carry the rules; the GiantCoinBubble and GiantCoinPlaceholder kind classes take them as
// their bases.

#include "battle/bubbles/bubble.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

class GiantCoinBubbleBase : public Bubble {
public:
    GiantCoinBubbleBase() = default;

    // Plays the collection effect for 0.5 s and goes.
    engine::Task<> MatchedAnim() override;
    engine::Task<> DropAnim() override;

    engine::Ref<engine::GameObject> fx;

private:
    engine::Task<> Collect();
};

class GiantCoinPlaceholderBase : public Bubble {
public:
    GiantCoinPlaceholderBase() = default;

    // Takes the shot and pops the giant coin; the placeholder itself stays.
    void OnHit(Bubble* shot) override;
    // Pops, and pops the giant coin beside it.
    void OnMatched(Bubble* trigger) override;

private:
    Bubble* GiantCoinBeside() const;
};

}  // namespace Battle::Bubble
