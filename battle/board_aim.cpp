/*
 * Works out which bubbles a shot would affect and plays their aimed look, one method for each kind
 * of shot. Each reaches the grid through the board reference and does nothing when the board or
 * its grid is absent. ShowRocket only finds the target cell; its result can be handed to
 * ShowRocketReach, which lights it.
 */
#include "battle/board_aim.h"

#include <cmath>

#include "battle/board.h"
#include "battle/bubble_matrix.h"

namespace Battle {

using Bubble::SkillType;

namespace {
void Highlight(Bubble::Bubble* b, SkillType skill) {
    if (Bubble::Bubble::IsLive(b)) b->AimedAnim(skill, false);
}
}  // namespace

BoardAim::BoardAim(Board& board) : board_(board) {}

BubbleMatrix* BoardAim::Matrix() const {
    Board* b = board_.Get();
    return b ? b->bubbleMatrix : nullptr;
}

// World height of a row: its slots' stored local height, or the slot formula for a row without
// slots, plus the board's current height, so it stays right while the board moves. Column 0 stands
// for the whole row.
float BoardAim::RowLineY(const BubbleMatrix& matrix, int row) const {
    const int rows = matrix.BubbleMatrixRow();
    float localY;
    if (row >= 0 && row < matrix.SlotRowCount() && !matrix.bubbleSlotMap[row].empty()) {
        localY = matrix.bubbleSlotMap[row][0].position.y;
    } else {
        localY = BubbleMatrix::SlotPosition({row, 0}, rows, Board::bubbleWidth, Board::bubbleHeight).y;
    }
    Board* b = board_.Get();
    return localY + (b ? b->Position().y : 0.f);
}

void BoardAim::ShowNormalBubblesMatched(Bubble::Bubble& shooterBubble) {
    BubbleMatrix* m = Matrix();
    if (!m) return;
    cluster_ = m->ColorCluster(&shooterBubble);
    // The cluster is stored even when it is too small to light up.
    if (cluster_.size() < 3) return;
    for (Bubble::Bubble* b : cluster_) {
        if (b != &shooterBubble) Highlight(b, SkillType::Normal);
    }
}

std::unordered_set<Bubble::Bubble*> BoardAim::GetBombBubbleRange(MapPos mapPos) {
    std::unordered_set<Bubble::Bubble*> out;
    BubbleMatrix* m = Matrix();
    if (!m) return out;
    // A target below the last row needs a row there for the search: with 10 rows (0 to 9), row 10
    // is added. RemoveEmptyRow afterwards takes the empty row away again, so previewing does not
    // lengthen the grid.
    if (mapPos.x >= m->BubbleMatrixRow()) m->AddRow(mapPos);
    for (Bubble::Bubble* b : m->GetNeighboursInRadius(mapPos, 2)) out.insert(b);
    m->RemoveEmptyRow();
    return out;
}

void BoardAim::ShowBombBubbleRange(MapPos mapPos) {
    for (Bubble::Bubble* b : GetBombBubbleRange(mapPos)) Highlight(b, SkillType::Normal);
}

void BoardAim::ShowAimedByLaser(const std::vector<Bubble::Bubble*>& bubbles) {
    for (Bubble::Bubble* b : bubbles) Highlight(b, SkillType::Normal);
}

void BoardAim::ShowRocketReach(MapPos targetMapPos) {
    BubbleMatrix* m = Matrix();
    if (!m) return;
    for (Bubble::Bubble* b : m->FindNeighbours(targetMapPos)) Highlight(b, SkillType::Special);
    Highlight(m->GetBubble(targetMapPos), SkillType::Special);
}

void BoardAim::ShowLightningRow(const Bubble::Bubble& struck) {
    BubbleMatrix* m = Matrix();
    if (!m) return;
    if (auto row = m->GetBubblesByRow(struck.Info.mapPos.x)) {
        for (Bubble::Bubble* b : *row) Highlight(b, SkillType::Special);
    }
}

void BoardAim::ShowUniversalColor(Bubble::Bubble& bubble) {
    BubbleMatrix* m = Matrix();
    Board* b = board_.Get();
    if (!m || !b) return;
    // Passes a row limit colorMatchRowNum above the bubble: row 12 gives 7, while row 3 gives -2.
    for (Bubble::Bubble* found : m->FindSameColorBubblesByRow(&bubble, bubble.Info.mapPos.x - b->colorMatchRowNum)) {
        if (found->Info.BubbleColor() != Bubble::BubbleColor::None) Highlight(found, SkillType::Special);
    }
}

// Answers false without a usable cell. The outputs count only on true, because targetPos may
// already be written when the neighbour test fails; its z is never set.
bool BoardAim::ShowRocket(engine::Vec3 pos, engine::Vec3& targetPos, MapPos& targetMapPos) {
    BubbleMatrix* m = Matrix();
    if (!m) return false;
    const int rows = m->BubbleMatrixRow();
    if (rows == 0) return false;
    // Refuses a point more than half a cell below the last row.
    if (RowLineY(*m, rows - 1) - pos.y > 0.5f * Board::bubbleHeight) return false;

    // Capping at row 0's line guarantees the search a hit. It takes the lowest row at or above the
    // point: with lines at 2.0, 1.5, 1.0 and 0.5, a height of 1.2 picks row 1.
    const float ty = std::min(pos.y, RowLineY(*m, 0));
    int r = 0;
    for (int row = rows - 1; row >= 0; --row) {
        if (RowLineY(*m, row) >= ty) {
            r = row;
            break;
        }
    }
    const float w = Board::bubbleWidth;
    const int width = BubbleMatrix::GetColumns(r);
    int column = 0;
    float best = 0.f;
    // Nearest centre wins, the left one on a tie. In an 11-wide row of 0.58 cells, x = 0.4 picks
    // column 6 (centre 0.58) over column 5 (centre 0).
    for (int c = 0; c < width; ++c) {
        const float x = w / 2 + w * c - w * width / 2.f;
        const float d = std::fabs(x - pos.x);
        if (c == 0 || d < best) {
            best = d;
            column = c;
        }
    }
    targetPos.y = RowLineY(*m, r);
    targetPos.x = w / 2 + w * column - w * width / 2.f;
    if (m->FindNeighbours(MapPos{r, column}).empty()) return false;
    targetMapPos = {r, column};
    return true;
}

}  // namespace Battle
