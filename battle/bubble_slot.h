#pragma once
// One precomputed cell of the board: its map position, its centre in board coordinates
// and the bubble that Insert or SetBubbleRef put there.

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"
#include "engine/base/object.h"

namespace Battle {

class BubbleSlot {
public:
    static BubbleSlot Create(int row, int col, engine::Vec2 position, Bubble::Bubble* bubble) {
        BubbleSlot slot;
        slot.mapPos = {row, col};
        slot.position = position;
        slot.bubbleRef = bubble;
        return slot;
    }

    // A live bubble takes the slot and the slot's map position; a missing one changes nothing.
    void SetBubbleRef(Bubble::Bubble* bubble) {
        if (!Bubble::Bubble::IsLive(bubble)) return;
        bubbleRef = bubble;
        bubble->Info.mapPos = mapPos;
    }
    bool IsOccupied() const { return Bubble::Bubble::IsLive(bubbleRef.Get()); }

    MapPos mapPos;
    engine::Vec2 position;
    engine::Ref<Bubble::Bubble> bubbleRef;
};

}  // namespace Battle
