#pragma once
// The board's grid: rows of cells hanging from the ceiling (row 0), 11 cells in the rows
// with an even index and 10 in the odd ones, odd rows shifted half a cell to the right.
//
// One grid serves the whole process: the battle start empties it, the board builder fills
// it, and the turn rules and bubble kinds read and change it. It only holds weak handles:
// it never creates, destroys or moves a bubble. A cell is empty when it holds nothing or a
// bubble that is gone or being destroyed; every query here uses that rule, and positions
// outside the grid (either side, any axis) are simply empty, never an error.
//
// Query results are raw pointers valid until the next frame: keep an engine::Ref to hold
// a bubble longer. All searches are iterative. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "battle/bubble_slot.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"
#include "engine/base/object.h"

namespace Battle {

// What the landing-position formula needs of the board: the cell pitch, the rows kept in
// view and the world height of the board's anchor.
struct LandingFrame {
    float bubbleWidth = 0.58f;
    float bubbleHeight = 0.5f;
    int visibleRows = 7;
    float anchorY = 0.f;
};

class BubbleMatrix {
public:
    using BubbleRow = std::vector<engine::Ref<Bubble::Bubble>>;
    using BubbleSet = std::unordered_set<const Bubble::Bubble*>;
    using Offset = MapPos;  // (row change, column change)

    static constexpr int evenWidth = 10;  // the 2nd, 4th, ... row from the top
    static constexpr int oddWidth = 11;   // the 1st, 3rd, ... row from the top
    static constexpr int kSlotRows = 300;

    // Neighbour offsets for rows with an even index (11 cells) and an odd index (10 cells):
    // left, right, below left, below right, above left, above right. Every neighbour list
    // comes in this order.
    static constexpr std::array<Offset, 6> oddRowNeighborTable{
        {{0, -1}, {0, 1}, {1, -1}, {1, 0}, {-1, -1}, {-1, 0}}};
    static constexpr std::array<Offset, 6> evenRowNeighborTable{
        {{0, -1}, {0, 1}, {1, 0}, {1, 1}, {-1, 0}, {-1, 1}}};

    BubbleMatrix() = default;
    BubbleMatrix(const BubbleMatrix&) = delete;
    BubbleMatrix& operator=(const BubbleMatrix&) = delete;
    virtual ~BubbleMatrix() = default;

    static BubbleMatrix& Instance();

    // ---- size ----
    void Clear();
    // Appends the 300 slot rows with their board positions for the current row count.
    void InitBubbleSlot(float bubbleWidth, float bubbleHeight);
    int BubbleMatrixRow() const { return static_cast<int>(bubbleMatrix.size()); }
    int BubbleMatrixColumn() const { return bubbleMatrix.empty() ? 0 : static_cast<int>(bubbleMatrix[0].size()); }
    static constexpr int GetColumns(int row) { return oddWidth ^ (row & 1); }
    // "X" for an occupied cell, "O" for an empty one, a line per row.
    virtual std::string ToString() const;

    // ---- geometry ----
    // The board-local centre of a cell when the grid has rowCount rows.
    static engine::Vec2 SlotPosition(MapPos pos, int rowCount, float bubbleWidth, float bubbleHeight);
    // Where a shot comes to rest in a cell: the slot's x, and a height that keeps the
    // bottom of the view fixed while the grid is shorter than the view; anchor included.
    static engine::Vec2 LandingPosition(MapPos pos, int rowCount, const LandingFrame& frame);
    const std::array<Offset, 6>& NeighbourTable(int row) const {
        return (row & 1) ? evenRowNeighborTable : oddRowNeighborTable;
    }

    // ---- cells and slots ----
    bool InGrid(int row, int col) const {
        return row >= 0 && row < BubbleMatrixRow() && col >= 0 && col < static_cast<int>(bubbleMatrix[row].size());
    }
    Bubble::Bubble* GetBubble(int row, int col) const;
    Bubble::Bubble* GetBubble(MapPos pos) const { return GetBubble(pos.x, pos.y); }
    bool IsNotEmpty(int row, int col, bool isIgnoreAirBubble = false) const;
    bool IsNotEmpty(MapPos pos, bool isIgnoreAirBubble = false) const {
        return IsNotEmpty(pos.x, pos.y, isIgnoreAirBubble);
    }
    // Null outside the slot map on either side.
    BubbleSlot* GetBubbleSlot(int row, int col);
    // The slot row; past the last the last one, below 0 the first, none without slots.
    std::span<BubbleSlot> GetRowSlots(int row);
    int SlotRowCount() const { return static_cast<int>(bubbleSlotMap.size()); }

    // ---- edits ----
    // Places the bubble at its own mapPos, appending one row when it lies just below the
    // last; a column past the row's end becomes its last column. Air counts as empty and
    // is taken over. True only when the bubble now holds the cell.
    bool Insert(Bubble::Bubble* bubble);
    // Empties the bubble's cell (and slot) when the cell holds that very bubble.
    void RemoveBubble(Bubble::Bubble* bubble);
    // Empties the cells of the listed bubbles that report IsDestroy, or all of them when
    // isDropped.
    void RemoveBubbles(std::span<Bubble::Bubble* const> bubbles, bool isDropped);
    void AddRow(BubbleRow bubbleRow);
    void AddRow(MapPos mapPos);
    void AddRow(Bubble::Bubble* bubble);
    // Removes empty rows from the bottom up to the first row that holds a live bubble.
    void RemoveEmptyRow();

    // ---- sets and rows (row by row from the top, left to right) ----
    std::vector<Bubble::Bubble*> Bubbles() const;
    std::vector<Bubble::Bubble*> ColorBubbles() const;
    std::vector<Bubble::Bubble*> FindTargetBubbles(const std::function<bool(const Bubble::Bubble&)>& condition) const;
    // No list for a row outside the grid.
    std::optional<std::vector<Bubble::Bubble*>> GetBubblesByRow(int row) const;
    std::vector<Bubble::Bubble*> FindBubblesByRow(int rows) const;
    std::vector<Bubble::Bubble*> FindSameColorBubblesByRow(const Bubble::Bubble* bubble, int rowNum) const;
    // Colour (as the BubbleType of the same number) to count over the lowest rows, in the
    // order the colours are first met.
    std::vector<std::pair<BubbleType, int>> GetBubbleTypeByRows(int rows) const;

    // ---- neighbours and areas ----
    std::vector<Bubble::Bubble*> FindNeighbours(const Bubble::Bubble* bubble) const;
    std::vector<Bubble::Bubble*> FindNeighbours(MapPos pos) const;
    // The empty neighbour cells, with rows folded to 0 and columns clamped into the row;
    // positions may repeat.
    std::vector<MapPos> FindNeighboursMapPos(MapPos pos, bool isIgnoreAirBubble) const;
    std::vector<MapPos> FindNeighboursMapPos(const Bubble::Bubble* bubble) const;
    std::array<MapPos, 6> GetNeighboursPos(MapPos pos) const;
    // The live bubbles at exactly this hexagonal distance.
    std::vector<Bubble::Bubble*> GetRingByRadius(MapPos center, int radius) const;
    std::vector<Bubble::Bubble*> GetRingByRadius(const Bubble::Bubble* center, int radius) const {
        return center ? GetRingByRadius(center->Info.mapPos, radius) : std::vector<Bubble::Bubble*>{};
    }
    // The live bubbles within this hexagonal distance, the centre's own first.
    std::vector<Bubble::Bubble*> GetNeighboursInRadius(MapPos center, int radius) const;
    std::vector<Bubble::Bubble*> GetNeighboursInRadius(const Bubble::Bubble* center, int radius) const {
        return center ? GetNeighboursInRadius(center->Info.mapPos, radius) : std::vector<Bubble::Bubble*>{};
    }

    // ---- colour and connection ----
    // Same main colour, or one's main colour is the other's second colour; a colourless
    // bubble matches nothing.
    static bool IsSameColor(const Bubble::Bubble* bubble1, const Bubble::Bubble* bubble2);
    static std::vector<Bubble::Bubble*> FilterByBubbleColor(std::span<Bubble::Bubble* const> bubbles,
                                                            Bubble::BubbleColor color);
    // The same-colour group of the bubble (found from its mapPos, so it need not be in the
    // grid yet); each member once, in visit order. Empty for a colourless bubble.
    std::vector<Bubble::Bubble*> ColorCluster(Bubble::Bubble* bubble) const;
    std::vector<Bubble::Bubble*> ColorClusterRecursive(Bubble::Bubble* bubble, BubbleSet& visited) const;
    std::vector<Bubble::Bubble*> AnchoredBubbles() const;
    // Everything connected to the bubble through live neighbours of any kind, itself first.
    std::vector<Bubble::Bubble*> ConnectedBubbles(Bubble::Bubble* bubble) const;
    std::vector<Bubble::Bubble*> ConnectedBubblesRecursive(Bubble::Bubble* bubble, BubbleSet& visited) const;
    // The live bubbles connected to no live bubble of row 0.
    std::vector<Bubble::Bubble*> DroppedBubbles() const;
    std::vector<Bubble::Bubble*> FindIsland(Bubble::Bubble* bubble, std::vector<Bubble::Bubble*>& processed) const;
    std::vector<Bubble::Bubble*> FindFloatingIslands() const;

    // ---- animation order, aiming and view ----
    // Gives each listed bubble its breadth-first depth from the shot through listed
    // bubbles and sorts the list by it.
    void SortBubbleAnim(std::vector<Bubble::Bubble*>& bubbles, Bubble::Bubble* shooter);
    // The empty ceiling cell nearest to the point, by horizontal distance (leftmost on a
    // tie); position relative to the ceiling row. A grid without rows has an empty ceiling.
    std::pair<engine::Vec2, MapPos> FindCloseEmptyBubblePos(engine::Vec2 rayCastPos, float bubbleWidth) const;
    // The empty neighbour cell of a hit bubble whose landing position is nearest the point.
    std::pair<engine::Vec2, MapPos> FindCloseEmptyBubblePos(const Bubble::Bubble* bubble, engine::Vec2 rayCastPos,
                                                            const LandingFrame& frame) const;
    bool IsVisible(const Bubble::Bubble* bubble, int visibleRow) const;

    // The cells; row i is grid row i.
    std::vector<BubbleRow> bubbleMatrix;
    std::vector<std::vector<BubbleSlot>> bubbleSlotMap;

private:
    Bubble::Bubble* LiveAt(int row, int col) const;
    int CellIndex(int row, int col) const { return row * stride_ + col; }
    // Fresh marks and a snapshot of the live cells for one search.
    void BeginMarks() const;
    // The live bubble of a cell as the snapshot saw it.
    Bubble::Bubble* SnapAt(int row, int col) const;
    bool Marked(int row, int col) const { return marks_[CellIndex(row, col)] == markStamp_; }
    void Mark(int row, int col) const { marks_[CellIndex(row, col)] = markStamp_; }
    // Depth-first over live neighbours from a cell, marking every reached cell.
    void FloodConnected(int row, int col, std::vector<MapPos>& stack) const;

    std::vector<Bubble::Bubble*> sortVisited;
    mutable std::vector<uint32_t> marks_;
    mutable uint32_t markStamp_ = 0;
    mutable std::vector<Bubble::Bubble*> live_;
    mutable int stride_ = oddWidth;
};

}  // namespace Battle
