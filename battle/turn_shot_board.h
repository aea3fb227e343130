#pragma once
// The shooter's link to the board's turn. The battle owns the turn and drops the
// shooter's link before the turn goes.

#include "battle/board_turn.h"
#include "battle/shot_board.h"

namespace Battle {

class TurnShotBoard final : public ShotBoard {
public:
    explicit TurnShotBoard(BoardTurn& turn) : turn_(turn) {}
    std::pair<engine::Vec2, MapPos> OnRayCastBubble(engine::Vec2 rayCastPos, engine::GameObject& bubbleGo) override {
        return turn_.OnRayCastBubble(rayCastPos, bubbleGo);
    }
    std::pair<engine::Vec2, MapPos> OnRayCastBoardTop(engine::Vec2 rayCastPos) override {
        return turn_.OnRayCastBoardTop(rayCastPos);
    }
    void EnterPlayerTurn(Bubble::Bubble& bubble, engine::Vec3 pos) override { turn_.EnterPlayerTurn(bubble, pos); }

private:
    BoardTurn& turn_;
};

}  // namespace Battle
