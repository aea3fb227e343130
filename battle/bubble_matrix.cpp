/*
 * Keeps the board's cells and slots in step, answers neighbour, colour and connection searches,
 * and picks the cell where a shot comes to rest. Most reads go through LiveAt, which tests bounds
 * and liveness, so searches can step off the grid without checks of their own. ColorCluster and
 * DroppedBubbles work on a snapshot and stamp marks that BeginMarks prepares and that they share;
 * the other searches walk FindNeighbours and keep their own visited lists. Those walks start from
 * each bubble's mapPos, so it must agree with the cell that holds the bubble. Aiming may offer a
 * cell one row below the grid, and Insert then appends that row.
 */
#include "battle/bubble_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"

namespace Battle {

using Bubble::BubbleColor;
using BubblePtr = Bubble::Bubble*;

namespace {

std::string PosText(int row, int col) { return "(" + std::to_string(row) + ", " + std::to_string(col) + ")"; }

// A match on either colour is enough. Callers rule out null bubbles and the colour None first,
// since None would match a bubble that merely lacks a second colour.
bool HasColor(const Bubble::Bubble* b, BubbleColor color) {
    return b->Info.bubbleColor == color || b->Info.anotherColor == color;
}

}  // namespace

BubbleMatrix& BubbleMatrix::Instance() {
    static BubbleMatrix instance;
    return instance;
}

// Drops the slots together with the cells, so InitBubbleSlot has to run again before GetBubbleSlot
// returns anything. The bubbles themselves are not destroyed.
void BubbleMatrix::Clear() {
    for (auto& row : bubbleMatrix) row.clear();
    bubbleMatrix = {};
    bubbleSlotMap = {};
}

// Centres each row on x = 0, which gives the half-cell shift by itself: with w = 0.58, column 0
// lies at -2.9 in an 11-cell row and at -2.61 in a 10-cell row. Heights count up from the bottom,
// so the last row sits at h and the ceiling at rowCount * h.
engine::Vec2 BubbleMatrix::SlotPosition(MapPos pos, int rowCount, float w, float h) {
    const float width = static_cast<float>(GetColumns(pos.x));
    return {w / 2 + pos.y * w - width * w / 2, rowCount * h - pos.x * h};
}

engine::Vec2 BubbleMatrix::LandingPosition(MapPos pos, int rowCount, const LandingFrame& frame) {
    const float w = frame.bubbleWidth;
    const float h = frame.bubbleHeight;
    const float width = static_cast<float>(GetColumns(pos.x));
    // Taking the larger count pins a short grid to the top of the view. With 3 rows, 7 visible and
    // h = 0.5, row 0 rests at 3.5 above the anchor and row 3 at 2.0; with 10 rows, row 0 rests at
    // 5.0.
    const int rows = std::max(rowCount, frame.visibleRows);
    return {w / 2 + pos.y * w - width * w / 2, h * rows - h * pos.x + frame.anchorY};
}

void BubbleMatrix::InitBubbleSlot(float bubbleWidth, float bubbleHeight) {
    // Slot heights are computed from the row count at this moment, so the grid should be filled
    // first; rows added later do not move the slots here. With 20 rows and h = 0.5, slot row 0
    // lies at 10, row 19 at 0.5, and row 21, below the grid, at -0.5.
    const int rowCount = BubbleMatrixRow();
    const int first = SlotRowCount();
    bubbleSlotMap.reserve(first + kSlotRows);
    for (int r = 0; r < kSlotRows; ++r) {
        std::vector<BubbleSlot> row;
        const int width = GetColumns(r);
        row.reserve(width);
        for (int c = 0; c < width; ++c) {
            row.push_back(BubbleSlot::Create(r, c, SlotPosition({r, c}, rowCount, bubbleWidth, bubbleHeight), nullptr));
        }
        bubbleSlotMap.push_back(std::move(row));
    }
}

std::string BubbleMatrix::ToString() const {
    std::string text;
    for (int r = 0; r < BubbleMatrixRow(); ++r) {
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c) text += LiveAt(r, c) ? 'X' : 'O';
        text += '\n';
    }
    return text;
}

// The one place that decides whether a cell counts as occupied. Being null for any position off
// the grid is what lets the searches add neighbour offsets blindly.
BubblePtr BubbleMatrix::LiveAt(int row, int col) const {
    if (!InGrid(row, col)) return nullptr;
    BubblePtr b = bubbleMatrix[row][col].Get();
    return Bubble::Bubble::IsLive(b) ? b : nullptr;
}

// Unlike LiveAt this skips the liveness test, so the caller may get a bubble that other queries
// already treat as gone.
BubblePtr BubbleMatrix::GetBubble(int row, int col) const {
    return InGrid(row, col) ? bubbleMatrix[row][col].Get() : nullptr;
}

bool BubbleMatrix::IsNotEmpty(int row, int col, bool isIgnoreAirBubble) const {
    BubblePtr b = LiveAt(row, col);
    if (!b) return false;
    return !(isIgnoreAirBubble && b->Info.bubbleType == BubbleType::Air);
}

// The pointer leads into bubbleSlotMap and dangles once Clear has run.
BubbleSlot* BubbleMatrix::GetBubbleSlot(int row, int col) {
    if (row < 0 || row >= SlotRowCount()) return nullptr;
    auto& slots = bubbleSlotMap[row];
    if (col < 0 || col >= static_cast<int>(slots.size())) return nullptr;
    return &slots[col];
}

std::span<BubbleSlot> BubbleMatrix::GetRowSlots(int row) {
    // Must come before the clamp: without slots the upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (bubbleSlotMap.empty()) return {};
    row = std::clamp(row, 0, SlotRowCount() - 1);
    return bubbleSlotMap[row];
}

// ---- edits ----

bool BubbleMatrix::Insert(BubblePtr bubble) {
    if (!bubble) return false;
    // A reference, not a copy: the column corrections below are written back into the bubble, so
    // its mapPos names the cell it really takes. They stay written even when the cell turns out to
    // be occupied.
    MapPos& pos = bubble->Info.mapPos;
    if (pos.x < 0) {
        engine::Log::Error("============Insert: " + PosText(pos.x, pos.y));
        engine::Log::Error("Error mapPos");
        return false;
    }
    // At most one row is added, so the second test is still needed. With 5 rows, row 5 fits after
    // the append, while row 7 is still outside and is refused.
    if (pos.x >= BubbleMatrixRow()) AddRow(bubble);
    if (pos.x >= BubbleMatrixRow()) {
        engine::Log::Error(PosText(pos.x, pos.y));
        engine::Log::Error("width " + std::to_string(GetColumns(pos.x)));
        engine::Log::Error("Error mapPos");
        return false;
    }
    const int width = static_cast<int>(bubbleMatrix[pos.x].size());
    // A column that was valid in an 11-cell row can be one too many in a 10-cell row: column 10 of
    // row 3 becomes 9. The clamped cell may already be taken, and then the result is false.
    if (pos.y >= width) pos.y = width - 1;
    if (pos.y < 0) pos.y = 0;
    bool placed = false;
    // Air is passed over by the test, so its handle is simply overwritten. The Air bubble is not
    // destroyed here and keeps its old mapPos.
    if (!IsNotEmpty(pos.x, pos.y, true)) {
        bubbleMatrix[pos.x][pos.y] = bubble;
        if (BubbleSlot* slot = GetBubbleSlot(pos.x, pos.y)) slot->SetBubbleRef(bubble);
        placed = true;
    }
    engine::Log::Info("============Insert: " + PosText(pos.x, pos.y));
    return placed;
}

void BubbleMatrix::RemoveBubble(BubblePtr bubble) {
    if (!bubble) return;
    const MapPos pos = bubble->Info.mapPos;
    if (!InGrid(pos.x, pos.y)) return;
    auto& cell = bubbleMatrix[pos.x][pos.y];
    // The cell may have been taken over since, for example when a shot replaced an Air bubble.
    // Without this identity test, removing the old bubble would wipe out the new one.
    if (cell.Get() != bubble) return;
    cell.Reset();
    if (BubbleSlot* slot = GetBubbleSlot(pos.x, pos.y); slot && slot->bubbleRef.Get() == bubble) {
        slot->bubbleRef.Reset();
    }
}

void BubbleMatrix::RemoveBubbles(std::span<BubblePtr const> bubbles, bool isDropped) {
    if (bubbles.empty()) return;
    // Cells are matched against the list, so a stale entry in the list is never touched.
    std::unordered_set<const Bubble::Bubble*> listed(bubbles.begin(), bubbles.end());
    for (int r = 0; r < BubbleMatrixRow(); ++r) {
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c) {
            // Reads the handle directly instead of using LiveAt, so a listed bubble that still
            // exists but no longer counts as live gets its cell cleared too.
            BubblePtr b = bubbleMatrix[r][c].Get();
            if (!b || !listed.contains(b)) continue;
            // Outside a drop, a listed bubble that does not report IsDestroy keeps its cell.
            if (!isDropped && !b->IsDestroy()) continue;
            bubbleMatrix[r][c].Reset();
            if (BubbleSlot* slot = GetBubbleSlot(r, c); slot && slot->bubbleRef.Get() == b) slot->bubbleRef.Reset();
        }
    }
}

// The row is taken as it is, with no width check. Its index is the current row count, so the
// caller should size it with GetColumns of that index.
void BubbleMatrix::AddRow(BubbleRow bubbleRow) { bubbleMatrix.push_back(std::move(bubbleRow)); }

void BubbleMatrix::AddRow(MapPos mapPos) {
    // The new row's width follows its own index, so the grid never holds a row of the
    // wrong width whatever row was asked for.
    (void)mapPos;
    bubbleMatrix.emplace_back(static_cast<size_t>(GetColumns(BubbleMatrixRow())));
}

void BubbleMatrix::AddRow(BubblePtr bubble) {
    if (bubble) AddRow(bubble->Info.mapPos);
}

// Stops at the first occupied row from the bottom, so empty rows further up remain; removing them
// would shift the index and the parity of the rows below. Air is live and keeps its row. Slots are
// left alone.
void BubbleMatrix::RemoveEmptyRow() {
    while (!bubbleMatrix.empty()) {
        const int last = BubbleMatrixRow() - 1;
        bool holds = false;
        for (int c = 0; c < static_cast<int>(bubbleMatrix[last].size()) && !holds; ++c) holds = LiveAt(last, c);
        if (holds) return;
        bubbleMatrix.pop_back();
    }
}

// ---- sets and rows ----

std::vector<BubblePtr> BubbleMatrix::Bubbles() const {
    std::vector<BubblePtr> out;
    for (int r = 0; r < BubbleMatrixRow(); ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c)
            if (BubblePtr b = LiveAt(r, c)) out.push_back(b);
    return out;
}

// Looks at the main colour only; a bubble whose main colour is None is left out even if it has a
// second colour.
std::vector<BubblePtr> BubbleMatrix::ColorBubbles() const {
    return FindTargetBubbles([](const Bubble::Bubble& b) { return b.Info.bubbleColor != BubbleColor::None; });
}

std::vector<BubblePtr> BubbleMatrix::FindTargetBubbles(
    const std::function<bool(const Bubble::Bubble&)>& condition) const {
    std::vector<BubblePtr> out;
    for (int r = 0; r < BubbleMatrixRow(); ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c)
            if (BubblePtr b = LiveAt(r, c); b && condition(*b)) out.push_back(b);
    return out;
}

std::optional<std::vector<BubblePtr>> BubbleMatrix::GetBubblesByRow(int row) const {
    if (row < 0 || row >= BubbleMatrixRow()) return std::nullopt;
    std::vector<BubblePtr> out;
    for (int c = 0; c < static_cast<int>(bubbleMatrix[row].size()); ++c)
        if (BubblePtr b = LiveAt(row, c)) out.push_back(b);
    return out;
}

std::vector<BubblePtr> BubbleMatrix::FindBubblesByRow(int rows) const {
    std::vector<BubblePtr> out;
    // With 10 rows, asking for 3 covers rows 7 to 9. Asking for more than exist covers the whole
    // grid, and zero or a negative number gives nothing. Empty rows at the bottom count too, so
    // they use up part of the request until RemoveEmptyRow drops them.
    for (int r = std::max(0, BubbleMatrixRow() - std::max(rows, 0)); r < BubbleMatrixRow(); ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c)
            if (BubblePtr b = LiveAt(r, c)) out.push_back(b);
    return out;
}

std::vector<BubblePtr> BubbleMatrix::FindSameColorBubblesByRow(const Bubble::Bubble* bubble, int rowNum) const {
    std::vector<BubblePtr> out;
    if (!bubble) return out;
    // Here rowNum is the first row to search, not a count from the bottom as in FindBubblesByRow.
    // An index out of range searches the whole grid, while one equal to the row count finds
    // nothing. The given bubble is part of the result when it lies in the searched rows.
    const int start = (rowNum < 0 || rowNum > BubbleMatrixRow()) ? 0 : rowNum;
    for (int r = start; r < BubbleMatrixRow(); ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c)
            if (BubblePtr b = LiveAt(r, c); b && IsSameColor(bubble, b)) out.push_back(b);
    return out;
}

std::vector<std::pair<BubbleType, int>> BubbleMatrix::GetBubbleTypeByRows(int rows) const {
    std::vector<std::pair<BubbleType, int>> table;
    for (BubblePtr b : FindBubblesByRow(rows)) {
        const int color = static_cast<int>(b->Info.bubbleColor);
        // Other colours are left out before the cast, which relies on colour and type sharing the
        // same number.
        if (!Bubble::IsPlainColor(color)) continue;
        const auto type = static_cast<BubbleType>(color);
        // A linear search in a small list keeps the order of first meeting: colours A, B, A give A
        // with 2, then B with 1.
        auto it = std::find_if(table.begin(), table.end(), [type](auto& e) { return e.first == type; });
        if (it == table.end()) table.emplace_back(type, 1);
        else ++it->second;
    }
    return table;
}

// ---- neighbours and areas ----

std::vector<BubblePtr> BubbleMatrix::FindNeighbours(const Bubble::Bubble* bubble) const {
    return bubble ? FindNeighbours(bubble->Info.mapPos) : std::vector<BubblePtr>{};
}

std::vector<BubblePtr> BubbleMatrix::FindNeighbours(MapPos pos) const {
    std::vector<BubblePtr> out;
    out.reserve(6);
    for (Offset o : NeighbourTable(pos.x))
        if (BubblePtr b = LiveAt(pos.x + o.x, pos.y + o.y)) out.push_back(b);
    return out;
}

std::vector<MapPos> BubbleMatrix::FindNeighboursMapPos(MapPos pos, bool isIgnoreAirBubble) const {
    std::vector<MapPos> out;
    for (Offset o : NeighbourTable(pos.x)) {
        // Folding can bring a neighbour back onto the centre or onto another neighbour. From (0,
        // 10) both cells below resolve to (1, 9), and the one to the right becomes (0, 10) itself,
        // which is dropped while a bubble holds it. A cell below the last row reads as empty and
        // is offered, since Insert can append that row.
        const int r = std::max(0, pos.x + o.x);
        const int c = std::clamp(pos.y + o.y, 0, GetColumns(r) - 1);
        if (!IsNotEmpty(r, c, isIgnoreAirBubble)) out.emplace_back(r, c);
    }
    return out;
}

std::vector<MapPos> BubbleMatrix::FindNeighboursMapPos(const Bubble::Bubble* bubble) const {
    // Ignoring Air matches Insert, so a shot may be aimed at a cell that Air still holds.
    return bubble ? FindNeighboursMapPos(bubble->Info.mapPos, true) : std::vector<MapPos>{};
}

// Positions come back raw and may lie off the grid; GetNeighboursInRadius counts on this to keep
// its distances right near the edges.
std::array<MapPos, 6> BubbleMatrix::GetNeighboursPos(MapPos pos) const {
    std::array<MapPos, 6> out;
    const auto& table = NeighbourTable(pos.x);
    for (size_t i = 0; i < table.size(); ++i) out[i] = {pos.x + table[i].x, pos.y + table[i].y};
    return out;
}

std::vector<BubblePtr> BubbleMatrix::GetRingByRadius(MapPos center, int radius) const {
    std::vector<BubblePtr> out;
    auto take = [&](int r, int c) {
        if (BubblePtr b = LiveAt(r, c)) out.push_back(b);
    };
    if (radius <= 0) {
        if (radius == 0) take(center.x, center.y);
        return out;
    }
    const int r0 = center.x;
    const int c0 = center.y;
    const bool odd = (r0 & 1) != 0;
    // Walks the rows above and below the centre in pairs. A row i away contributes just its two
    // ends, except the outermost rows, which belong to the ring in full. From (4, 5) with radius
    // 2, rows 3 and 5 give columns 3 and 6, rows 2 and 6 give 4 to 6, and row 4 gives 3 and 7: 12
    // cells.
    for (int i = 1; i <= radius; ++i) {
        // Makes up for the half-cell shift between rows. Each row away moves the left end half a
        // cell inward, and whether that rounds up or down in columns depends on the parity of the
        // centre row.
        const int k = odd ? (i + 1) / 2 : i / 2;
        const int left = c0 - radius + k;
        const int right = c0 + radius - i + k;
        take(r0 - i, left);
        take(r0 - i, right);
        take(r0 + i, left);
        take(r0 + i, right);
        if (i == radius) {
            for (int c = left + 1; c <= right - 1; ++c) {
                take(r0 + i, c);
                take(r0 - i, c);
            }
        }
    }
    take(r0, c0 - radius);
    take(r0, c0 + radius);
    return out;
}

std::vector<BubblePtr> BubbleMatrix::GetNeighboursInRadius(MapPos center, int radius) const {
    std::vector<MapPos> visited{center};
    std::vector<MapPos> frontier{center};
    std::vector<MapPos> gathered;
    // Expands over positions rather than bubbles, so gaps in the board do not block it. After each
    // step the frontier is the next ring; radius 2 visits 1 + 6 + 12 = 19 positions. A radius of
    // zero or less leaves just the centre.
    for (int step = 0; step < radius; ++step) {
        gathered.clear();
        for (MapPos p : frontier)
            for (MapPos n : GetNeighboursPos(p)) gathered.push_back(n);
        frontier.clear();
        for (MapPos n : gathered) {
            if (std::find(visited.begin(), visited.end(), n) != visited.end()) continue;
            visited.push_back(n);
            frontier.push_back(n);
        }
    }
    std::vector<BubblePtr> out;
    for (MapPos p : visited)
        if (BubblePtr b = LiveAt(p.x, p.y)) out.push_back(b);
    return out;
}

// ---- colour and connection ----

bool BubbleMatrix::IsSameColor(const Bubble::Bubble* bubble1, const Bubble::Bubble* bubble2) {
    if (!bubble1 || !bubble2) return false;
    const BubbleColor a = bubble1->Info.bubbleColor;
    const BubbleColor b = bubble2->Info.bubbleColor;
    // Colourless bubbles (coins, drops, closed shells) never match, not even each other.
    if (a != BubbleColor::None && a == b) return true;
    // Two equal second colours do not match: A with second colour C and B with second colour C
    // stay apart. Nor does the match carry over: A matches a bubble of A and B, which matches B,
    // yet A does not match B.
    if (a != BubbleColor::None && a == bubble2->Info.anotherColor) return true;
    return b != BubbleColor::None && b == bubble1->Info.anotherColor;
}

std::vector<BubblePtr> BubbleMatrix::FilterByBubbleColor(std::span<BubblePtr const> bubbles, BubbleColor color) {
    std::vector<BubblePtr> out;
    // Without this, None would pick up every bubble that has no second colour.
    if (color == BubbleColor::None) return out;
    for (BubblePtr b : bubbles)
        if (b && HasColor(b, color)) out.push_back(b);
    return out;
}

// Must run at the start of each marked search. It replaces the shared snapshot and stamp, so two
// such searches cannot be interleaved, and grid edits made afterwards are not seen.
void BubbleMatrix::BeginMarks() const {
    // One pass resolves every cell, so a search looks each cell up once, not six times.
    const int rows = BubbleMatrixRow();
    // The stride covers the longest row, so no two cells share an index. With a stride of 11, cell
    // (2, 3) has index 25.
    int stride = oddWidth;
    for (const auto& row : bubbleMatrix) stride = std::max(stride, static_cast<int>(row.size()));
    stride_ = stride;
    const size_t cells = static_cast<size_t>(std::max(rows, 1)) * stride;
    if (marks_.size() < cells) marks_.resize(cells, 0);
    live_.assign(cells, nullptr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c) live_[CellIndex(r, c)] = LiveAt(r, c);
    // Raising the stamp makes all old marks stale without clearing the array. When the 32-bit
    // counter wraps to 0, old marks could equal a later stamp, so they are wiped and counting
    // restarts at 1; 0 stays reserved for cells never marked.
    if (++markStamp_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        markStamp_ = 1;
    }
}

BubblePtr BubbleMatrix::SnapAt(int row, int col) const {
    // The bounds test is essential: with a stride of 11, cell (1, -1) would index 10, which is (0,
    // 10). Marked and Mark have no such test, so call this first.
    return InGrid(row, col) ? live_[CellIndex(row, col)] : nullptr;
}

std::vector<BubblePtr> BubbleMatrix::ColorCluster(BubblePtr bubble) const {
    std::vector<BubblePtr> group;
    if (!bubble) return group;
    const BubbleColor color = bubble->Info.bubbleColor;
    if (color == BubbleColor::None) return group;
    struct Entry {
        BubblePtr b;
        int row;  // the cell it came from; -1 for a start bubble that is not in the grid
        int col;
    };
    BeginMarks();
    const MapPos sp = bubble->Info.mapPos;
    // A start bubble that is not in its cell must not mark that cell, because another bubble may
    // be there and could belong to the group.
    const bool startInGrid = InGrid(sp.x, sp.y) && bubbleMatrix[sp.x][sp.y].Get() == bubble;
    bool startVisited = false;
    // Small groups need no heap memory. The spill is used only once the array is full and is
    // emptied first, so the two together behave as one last-in, first-out stack.
    Entry stack[64];
    std::vector<Entry> spill;
    int top = 0;
    auto push = [&](Entry e) {
        if (top < 64) stack[top++] = e;
        else spill.push_back(e);
    };
    auto pop = [&]() {
        if (!spill.empty()) {
            Entry e = spill.back();
            spill.pop_back();
            return e;
        }
        return stack[--top];
    };
    push({bubble, startInGrid ? sp.x : -1, startInGrid ? sp.y : -1});
    while (top > 0 || !spill.empty()) {
        const Entry e = pop();
        // A cell can be pushed by several neighbours before it is first popped, so the test here
        // is what keeps each member in the group once.
        const bool visited = e.row >= 0 ? Marked(e.row, e.col) : startVisited;
        if (visited || !IsSameColor(e.b, bubble)) continue;
        if (e.row >= 0) Mark(e.row, e.col);
        else startVisited = true;
        group.push_back(e.b);
        const MapPos at = e.row >= 0 ? MapPos{e.row, e.col} : sp;
        for (Offset o : NeighbourTable(at.x)) {
            const int r = at.x + o.x;
            const int c = at.y + o.y;
            BubblePtr n = SnapAt(r, c);
            // The group spreads by the start bubble's main colour only. A start of A with second
            // colour B collects bubbles that carry A, not those that carry just B. Comparing with
            // the start instead of the previous member keeps a two-coloured bubble from leading
            // the search over to its other colour.
            if (!n || !HasColor(n, color) || Marked(r, c)) continue;
            push({n, r, c});
        }
    }
    return group;
}

// Builds the same kind of group as ColorCluster, but with the caller's visited set. Passing one
// set to several calls yields each group once: a start that is already in the set returns an empty
// list. A start whose main colour is None fails IsSameColor against itself and also gives nothing.
std::vector<BubblePtr> BubbleMatrix::ColorClusterRecursive(BubblePtr bubble, BubbleSet& visited) const {
    std::vector<BubblePtr> group;
    if (!bubble) return group;
    const BubbleColor color = bubble->Info.bubbleColor;
    std::vector<BubblePtr> stack{bubble};
    while (!stack.empty()) {
        BubblePtr b = stack.back();
        stack.pop_back();
        if (visited.contains(b) || !IsSameColor(b, bubble)) continue;
        visited.insert(b);
        group.push_back(b);
        std::vector<BubblePtr> around = FindNeighbours(b);
        for (BubblePtr n : FilterByBubbleColor(around, color))
            if (!visited.contains(n)) stack.push_back(n);
    }
    return group;
}

std::vector<BubblePtr> BubbleMatrix::AnchoredBubbles() const {
    std::vector<BubblePtr> out;
    if (bubbleMatrix.empty()) return out;
    for (int c = 0; c < oddWidth; ++c)
        if (BubblePtr b = LiveAt(0, c)) out.push_back(b);
    return out;
}

std::vector<BubblePtr> BubbleMatrix::ConnectedBubbles(BubblePtr bubble) const {
    BubbleSet visited;
    return ConnectedBubblesRecursive(bubble, visited);
}

// Bubbles already in visited act as walls: they are neither returned nor walked through. The start
// is returned without a liveness test, while its neighbours come from live cells only.
std::vector<BubblePtr> BubbleMatrix::ConnectedBubblesRecursive(BubblePtr bubble, BubbleSet& visited) const {
    std::vector<BubblePtr> out;
    if (!bubble) return out;
    std::vector<BubblePtr> stack{bubble};
    while (!stack.empty()) {
        BubblePtr b = stack.back();
        stack.pop_back();
        if (visited.contains(b)) continue;
        visited.insert(b);
        out.push_back(b);
        for (BubblePtr n : FindNeighbours(b))
            if (!visited.contains(n)) stack.push_back(n);
    }
    return out;
}

void BubbleMatrix::FloodConnected(int row, int col, std::vector<MapPos>& stack) const {
    stack.clear();
    // Cells are marked when pushed, not when popped, so each enters the stack once. BeginMarks
    // must have run, and the start cell must be in the grid. The caller's stack is cleared and
    // reused to save allocations between floods.
    Mark(row, col);
    stack.emplace_back(row, col);
    while (!stack.empty()) {
        const MapPos p = stack.back();
        stack.pop_back();
        for (Offset o : NeighbourTable(p.x)) {
            const int r = p.x + o.x;
            const int c = p.y + o.y;
            if (!SnapAt(r, c) || Marked(r, c)) continue;
            Mark(r, c);
            stack.emplace_back(r, c);
        }
    }
}

std::vector<BubblePtr> BubbleMatrix::DroppedBubbles() const {
    std::vector<BubblePtr> out;
    if (bubbleMatrix.empty()) return out;
    BeginMarks();
    std::vector<MapPos> stack;
    stack.reserve(64);
    // Floods from every ceiling bubble first; whatever live cell is still unmarked afterwards has
    // no path to row 0. If row 0 holds no live bubble, the whole board counts as dropped. Bubbles
    // of any type carry the connection, Air included.
    for (int c = 0; c < static_cast<int>(bubbleMatrix[0].size()); ++c)
        if (SnapAt(0, c) && !Marked(0, c)) FloodConnected(0, c, stack);
    for (int r = 0; r < BubbleMatrixRow(); ++r)
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c)
            if (BubblePtr b = SnapAt(r, c); b && !Marked(r, c)) out.push_back(b);
    return out;
}

std::vector<BubblePtr> BubbleMatrix::FindIsland(BubblePtr bubble, std::vector<BubblePtr>& processed) const {
    std::vector<BubblePtr> group;
    if (!bubble) return group;
    BubbleSet seen;
    std::vector<BubblePtr> stack{bubble};
    while (!stack.empty()) {
        BubblePtr b = stack.back();
        stack.pop_back();
        if (seen.contains(b)) continue;
        seen.insert(b);
        group.push_back(b);
        // The local set ends this walk, while processed carries over to the caller so that
        // FindFloatingIslands does not start a second walk inside the same island.
        if (std::find(processed.begin(), processed.end(), b) == processed.end()) processed.push_back(b);
        for (BubblePtr n : FindNeighbours(b))
            if (!seen.contains(n)) stack.push_back(n);
    }
    return group;
}

// Finds unanchored bubbles like DroppedBubbles, but lists them island by island in visit order
// instead of row by row. It searches a growing list for each cell, so it costs more on a full
// board.
std::vector<BubblePtr> BubbleMatrix::FindFloatingIslands() const {
    std::vector<BubblePtr> out;
    std::vector<BubblePtr> processed;
    for (int r = 0; r < BubbleMatrixRow(); ++r) {
        for (int c = 0; c < static_cast<int>(bubbleMatrix[r].size()); ++c) {
            BubblePtr b = LiveAt(r, c);
            if (!b || std::find(processed.begin(), processed.end(), b) != processed.end()) continue;
            std::vector<BubblePtr> group = FindIsland(b, processed);
            const bool anchored =
                std::any_of(group.begin(), group.end(), [](BubblePtr m) { return m->Info.mapPos.x == 0; });
            if (!group.empty() && !anchored) out.insert(out.end(), group.begin(), group.end());
        }
    }
    return out;
}

// ---- animation order, aiming and view ----

void BubbleMatrix::SortBubbleAnim(std::vector<BubblePtr>& bubbles, BubblePtr shooter) {
    sortVisited.clear();
    if (shooter) {
        std::unordered_set<const Bubble::Bubble*> listed(bubbles.begin(), bubbles.end());
        std::vector<BubblePtr> queue{shooter};
        sortVisited.push_back(shooter);
        shooter->Info.AnimSortingOrder = 0;
        for (size_t head = 0; head < queue.size(); ++head) {
            BubblePtr b = queue[head];
            for (BubblePtr n : FindNeighbours(b)) {
                // Only listed bubbles pass the wave on. One that is cut off from the shot by
                // unlisted bubbles or gaps gets no new depth and is sorted by the AnimSortingOrder
                // it already had.
                if (!listed.contains(n)) continue;
                if (std::find(sortVisited.begin(), sortVisited.end(), n) != sortVisited.end()) continue;
                n->Info.AnimSortingOrder = b->Info.AnimSortingOrder + 1;
                sortVisited.push_back(n);
                queue.push_back(n);
            }
        }
    }
    // Also runs without a shooter, using the orders already stored. Bubbles of equal depth may
    // come out in any order, and the list must not contain null.
    std::sort(bubbles.begin(), bubbles.end(), [](BubblePtr a, BubblePtr b) {
        return a->Info.AnimSortingOrder < b->Info.AnimSortingOrder;
    });
}

std::pair<engine::Vec2, MapPos> BubbleMatrix::FindCloseEmptyBubblePos(engine::Vec2 rayCastPos,
                                                                      float bubbleWidth) const {
    // Comes back unchanged when the ceiling is full, so the returned cell (0, 0) is then an
    // occupied one.
    std::pair<engine::Vec2, MapPos> result{{0.f, 0.f}, {0, 0}};
    float best = std::numeric_limits<float>::max();
    const float w = bubbleWidth;
    for (int c = 0; c < oddWidth; ++c) {
        if (IsNotEmpty(0, c, true)) continue;  // a missing row 0 is a row of empty cells
        const float x = w / 2 + c * w - oddWidth * w / 2;
        // The vertical part is the same for every column, so the horizontal distance decides. With
        // w = 0.58 and a point at x = 0.2, column 5 at 0 wins with 0.2 against 0.38 for column 6
        // at 0.58.
        const float d = std::sqrt(rayCastPos.y * rayCastPos.y + (rayCastPos.x - x) * (rayCastPos.x - x));
        if (d < best) {
            best = d;
            result = {{x, 0.f}, {0, c}};
        }
    }
    return result;
}

std::pair<engine::Vec2, MapPos> BubbleMatrix::FindCloseEmptyBubblePos(const Bubble::Bubble* bubble,
                                                                      engine::Vec2 rayCastPos,
                                                                      const LandingFrame& frame) const {
    if (!bubble) return {rayCastPos, {0, 0}};
    // With no empty neighbour, the result stays the given point paired with the hit bubble's own
    // cell, where Insert would refuse a shot unless that cell holds Air.
    std::pair<engine::Vec2, MapPos> result{rayCastPos, bubble->Info.mapPos};
    float best = std::numeric_limits<float>::max();
    for (MapPos candidate : FindNeighboursMapPos(bubble)) {
        // Uses the row count before any append. The anchor height is included, so rayCastPos must
        // be in that same space for the distances to mean anything.
        const engine::Vec2 p = LandingPosition(candidate, BubbleMatrixRow(), frame);
        const float d = engine::Vec2::Distance(rayCastPos, p);
        if (d < best) {
            best = d;
            result = {p, candidate};
        }
    }
    return result;
}

bool BubbleMatrix::IsVisible(const Bubble::Bubble* bubble, int visibleRow) const {
    if (!bubble) return false;
    const int d = BubbleMatrixRow() - visibleRow;
    // The comparison below is strict. With 20 rows and visibleRow 7 the limit is 13, so rows 14 to
    // 19 pass. On a short grid the limit stays at 1, so rows 0 and 1 do not pass at any size.
    const int limit = d >= 1 ? d : 1;
    return bubble->Info.mapPos.x > limit;
}

}  // namespace Battle
