#pragma once
// What a shot needs of the board's turn side: the landing cell of an aim ray, and the
// hand-over of a shot whose flight ended. The board's turn implements it as a component on
// the board's object; the shooter holds it by handle, so a shot whose board is gone finds
// nothing to land on instead of a dangling turn.

#include <utility>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

class ShotBoard : public engine::Component {
public:
    // The aim ray hit a bubble: the empty cell next to it where the shot comes to rest,
    // with its world position. Called every aiming frame; must not change the board.
    virtual std::pair<engine::Vec2, MapPos> OnRayCastBubble(engine::Vec2 rayCastPos, engine::GameObject& bubbleGo) = 0;
    // The aim ray reached the ceiling line: the empty ceiling cell nearest to the point.
    virtual std::pair<engine::Vec2, MapPos> OnRayCastBoardTop(engine::Vec2 rayCastPos) = 0;
    // The flight ended: the board takes the bubble in at pos and runs the turn.
    virtual void EnterPlayerTurn(Bubble::Bubble& bubble, engine::Vec3 pos) = 0;
};

}  // namespace Battle
