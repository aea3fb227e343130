/*
 * Turns the bubbles around a windmill one step clockwise in the grid, then animates them to their
 * new slots. The event listeners start RotateBubbles, which changes the grid before its first
 * wait, so other code sees the turned board at once. After the moves it scrolls the board if the
 * turn added rows, and after a charge it may start the pass that drops loose bubbles.
 */
#include "battle/bubbles/windmill_bubble.h"

#include <vector>

#include "battle/board.h"
#include "battle/board_turn.h"
#include "battle/bubble_matrix.h"
#include "engine/tween/transform_tweens.h"

namespace Battle::Bubble {

// Neighbouring rows are shifted by half a cell, so the columns above and below depend on the row's
// width. For cell (4, 3), the upper right neighbour is (3, 3) in an 11-cell row but (3, 4) in a
// 10-cell row.
WindmillBubbleBase::WindmillBubbleBase()
    : rotationOrderOdd{{{-1, 0}, {0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}}},
      rotationOrderEven{{{-1, 1}, {0, 1}, {1, 1}, {1, 0}, {0, -1}, {-1, 0}}} {}

BoardTurn* WindmillBubbleBase::Turn() const {
    // The windmill sits under the board, whose object carries the turn.
    BoardTurn* turn = GetComponentInParent<BoardTurn>();
    return turn && !turn->IsMarkedForDestroy() ? turn : nullptr;
}

void WindmillBubbleBase::OnEnable() {
    // The flag stays set when the object is disabled, so enabling it again adds no second pair of
    // listeners, which would turn the ring twice per event.
    if (listening_) return;
    listening_ = true;
    engine::Ref<WindmillBubbleBase> self(this);
    turnEndToken_ = Common::EventCenter::AddEventListener(Common::EventType::TurnEnd, *this, [self] {
        if (WindmillBubbleBase* w = self.Get()) w->OnTurnEndTrigger();
    });
    chargeToken_ = Common::EventCenter::AddEventListener(Common::EventType::ChargeEnergy, *this, [self] {
        if (WindmillBubbleBase* w = self.Get()) w->OnNewTurn();
    });
}

void WindmillBubbleBase::OnDestroy() {
    Bubble::OnDestroy();
    Common::EventCenter::RemoveListener(Common::EventType::TurnEnd, turnEndToken_);
    Common::EventCenter::RemoveListener(Common::EventType::ChargeEnergy, chargeToken_);
}

std::vector<MapPos> WindmillBubbleBase::RingCells() const {
    const MapPos at = Info.mapPos;
    const auto& table = BubbleMatrix::GetColumns(at.x) == BubbleMatrix::oddWidth ? rotationOrderOdd : rotationOrderEven;
    std::vector<MapPos> cells;
    for (const Offset& o : table) {
        const MapPos c{at.x + o.x, at.y + o.y};
        // Cells outside the grid are left out and the ring closes over the gap. In column 0 of an
        // 11-cell row below the top, only the upper right, right and lower right cells remain.
        if (c.x < 0 || c.y < 0 || c.y >= BubbleMatrix::GetColumns(c.x)) continue;
        cells.push_back(c);
    }
    return cells;
}

engine::Task<> WindmillBubbleBase::RotateBubbles(bool isTurnEnd) {
    BubbleMatrix& grid = BubbleMatrix::Instance();
    // A windmill already taken off the grid (popped, not yet gone) turns nothing.
    if (grid.GetBubble(Info.mapPos) != this || !grid.IsVisible(this, Board::visibleRows)) co_return;
    const int rowsBefore = grid.BubbleMatrixRow();
    const std::vector<MapPos> cells = RingCells();
    if (cells.size() < 2) co_return;

    std::vector<engine::Tween> moves;
    auto moveInto = [&grid, &moves](Bubble* b, BubbleSlot& slot) {
        slot.SetBubbleRef(b);
        grid.Insert(b);
        const engine::Vec3 to{slot.position.x, slot.position.y, 0.f};
        moves.push_back(engine::TweenLocalMove(b->GetTransform(), to, 0.3f));
    };
    // The last cell's bubble goes round to the first cell.
    const size_t last = cells.size() - 1;
    Bubble* carried = grid.GetBubble(cells[last]);
    engine::Ref<Bubble> carriedRef(carried);
    if (carried) grid.RemoveBubble(carried);
    // Walking backwards means each target cell has already been emptied. With six cells, the
    // bubble of cell 5 is lifted out, 4 moves to 5, then 3 to 4, down to 0 to 1, and the lifted
    // one lands in 0.
    for (size_t k = last; k >= 1; --k) {
        BubbleSlot* slot = grid.GetBubbleSlot(cells[k].x, cells[k].y);
        Bubble* b = grid.GetBubble(cells[k - 1]);
        if (!b || !slot) continue;  // an empty cell moves on as empty
        grid.RemoveBubble(b);
        moveInto(b, *slot);
    }
    if (Bubble* b = carriedRef.Get()) {
        if (BubbleSlot* slot = grid.GetBubbleSlot(cells[0].x, cells[0].y)) moveInto(b, *slot);
    }
    if (auto* w = wheel.Get()) {
        engine::Transform& t = w->GetTransform();
        engine::TweenLocalRotate(t, engine::Vec3{0.f, 0.f, t.LocalEulerZ() - 60.f}, 0.3f, engine::RotateMode::FastBeyond360);
    }
    const int rowsAfter = grid.BubbleMatrixRow();

    // The moves run side by side, so awaiting them one by one takes about 0.3 s altogether.
    for (auto& move : moves) co_await move;
    if (rowsAfter > rowsBefore) {
        if (BoardTurn* turn = Turn()) co_await turn->BoardAddRow(rowsAfter, rowsBefore);
    }
    // Only a charge starts the pass from here, and only when the ring has a gap and there are
    // bubbles to drop.
    if (!isTurnEnd && grid.FindNeighbours(this).size() < 6 && !grid.DroppedBubbles().empty()) {
        if (BoardTurn* turn = Turn()) turn->EnterNextTurn();
    }
}

}  // namespace Battle::Bubble
