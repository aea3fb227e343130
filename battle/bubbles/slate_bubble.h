#pragma once
// Slates (types 82 to 84) and the placeholders (81) that fill the other cells a slate
// covers: nothing pops or destroys them, they stay Idle and leave the board only by
// falling. A placeholder vanishes at once when it falls, without a score text.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class SlateBubbleBase : public Bubble {
public:
    SlateBubbleBase() = default;

    void OnMatched(Bubble*) override {}
    void OnDestroyed(Bubble*) override {}
};

class SlatePlaceholderBase : public Bubble {
public:
    SlatePlaceholderBase() = default;

    void OnMatched(Bubble*) override {}
    void OnDestroyed(Bubble*) override {}
    engine::Task<> DropAnim() override;

protected:
    void OnDestroy() override {}
};

}  // namespace Battle::Bubble
