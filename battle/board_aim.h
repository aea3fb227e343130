#pragma once
// The board's aim previews: what a shot held on target would affect. They only light
// bubbles up (AimedAnim) and never change game state; the shooter clears the highlights
// before each new preview with Board::ResetAllColorBubbles.

#include <unordered_set>
#include <vector>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"
#include "engine/base/object.h"

namespace Battle {

class Board;
class BubbleMatrix;

class BoardAim {
public:
    explicit BoardAim(Board& board);

    // The shot's colour group from its predicted cell (Info.mapPos), when it has 3 or more
    // members: every member but the shot.
    void ShowNormalBubblesMatched(Bubble::Bubble& shooterBubble);
    void ShowBombBubbleRange(MapPos mapPos);
    void ShowAimedByLaser(const std::vector<Bubble::Bubble*>& bubbles);
    // The bubbles the universal-colour item (given the struck cell and colour) would take.
    void ShowUniversalColor(Bubble::Bubble& bubble);
    // Whether a rocket aimed at pos has a target cell: the lowest row whose line is at or
    // above pos, the nearest column, and a cell that touches a bubble.
    bool ShowRocket(engine::Vec3 pos, engine::Vec3& targetPos, MapPos& targetMapPos);
    // What a rocket landing in the cell destroys: the cell's bubble and its neighbours.
    void ShowRocketReach(MapPos targetMapPos);
    // What the lightning item striking this bubble destroys: every bubble of its row.
    void ShowLightningRow(const Bubble::Bubble& struck);

    // The bubbles within two steps of mapPos, also below the last row; the grid's row
    // count is the same afterwards.
    std::unordered_set<Bubble::Bubble*> GetBombBubbleRange(MapPos mapPos);

private:
    BubbleMatrix* Matrix() const;
    // World y of a row's line: the board-local y of its column-0 slot plus the board's y.
    float RowLineY(const BubbleMatrix& matrix, int row) const;

    engine::Ref<Board> board_;
    std::vector<Bubble::Bubble*> cluster_;
};

}  // namespace Battle
