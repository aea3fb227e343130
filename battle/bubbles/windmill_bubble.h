#pragma once
// The windmill (type 80): at the end of every shot and at every charge of the energy bar
// it turns its six neighbours one step clockwise, bubbles and empty cells alike.
//
// Carries the rules; the WindmillBubble kind class takes it as its base.

#include <array>
#include <functional>

#include "battle/bubbles/bubble.h"
#include "core/event_center.h"
#include "engine/render/sprite_renderer.h"

namespace Battle {
class BoardTurn;
}

namespace Battle::Bubble {

class WindmillBubbleBase : public Bubble {
public:
    using Offset = MapPos;  // (row change, column change)

    WindmillBubbleBase();

    // The turn of the board this windmill hangs under (the scroll and the chained pass);
    // null when it hangs under none.
    BoardTurn* Turn() const;

    void OnTurnEndTrigger() { RotateBubbles(true); }
    void OnNewTurn() { RotateBubbles(false); }
    // Turns the neighbours at once (the grid is turned when this returns) and starts
    // their 0.3 s moves; after a charge it also runs the pass that drops loose bubbles.
    // Nobody awaits it.
    engine::Task<> RotateBubbles(bool isTurnEnd);

    // The cells the windmill turns, clockwise from the upper right, inside the grid's
    // columns. A windmill at either end of its row turns the cells it has.
    std::vector<MapPos> RingCells() const;

    // The wheel drawn over the bubble; turns 60 degrees a step.
    engine::Ref<engine::SpriteRenderer> wheel;
    // Clockwise from the upper right: for rows of 11 cells and rows of 10 cells.
    std::array<Offset, 6> rotationOrderOdd;
    std::array<Offset, 6> rotationOrderEven;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::ListenerId turnEndToken_ = engine::kNoListener;
    engine::ListenerId chargeToken_ = engine::kNoListener;
    bool listening_ = false;
};

}  // namespace Battle::Bubble
