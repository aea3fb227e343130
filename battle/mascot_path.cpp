/*
 * Finds the way through empty cells that brings the mascot furthest up the board, and turns it
 * into flight points. Find searches breadth first from the start, picks the highest cell reached
 * with the fewest steps, and walks the stored predecessors back to build the path. PathPoints then
 * maps those cells to slot positions.
 */
#include "battle/mascot_path.h"

#include <algorithm>
#include <deque>
#include <map>

namespace Battle {

namespace {

bool SlotOccupied(BubbleMatrix& matrix, MapPos p) {
    const BubbleSlot* slot = matrix.GetBubbleSlot(p.x, p.y);
    return slot && slot->IsOccupied();
}

struct Less {
    bool operator()(MapPos a, MapPos b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

}  // namespace

MascotPath MascotPath::Find(BubbleMatrix& matrix, MapPos startPos) {
    MascotPath path;
    MapPos start = startPos;
    // An occupied start moves to its first free neighbour. If there is none, the search finds
    // nothing either and the path is that single cell with progress 0.
    if (SlotOccupied(matrix, startPos)) {
        const int limit = std::max(matrix.BubbleMatrixRow(), startPos.x);
        for (MapPos n : matrix.FindNeighboursMapPos(startPos, false)) {
            if (n.x <= limit && !SlotOccupied(matrix, n)) {
                start = n;
                break;
            }
        }
    }
    path.start = start;

    struct Reached {
        MapPos cell;
        MapPos from;
        int steps;
    };
    std::vector<Reached> order{{start, MapPos{0, 0}, 0}};
    std::map<MapPos, size_t, Less> index{{start, 0}};
    std::deque<size_t> queue{0};
    int best = 0;
    // A cell without a slot counts as free, so this limit is what bounds the search downwards.
    const int limit = std::max(matrix.BubbleMatrixRow(), start.x);
    while (!queue.empty()) {
        const size_t at = queue.front();
        queue.pop_front();
        const MapPos cell = order[at].cell;
        const int steps = order[at].steps;
        for (MapPos n : matrix.FindNeighboursMapPos(cell, false)) {
            if (n.x > limit || SlotOccupied(matrix, n) || index.contains(n)) continue;
            index.emplace(n, order.size());
            order.push_back({n, cell, steps + 1});
            queue.push_back(order.size() - 1);
            best = std::max(best, start.x - n.x);
        }
    }

    MapPos goal = start;
    // Without a gain in rows the goal stays at the start, even if cells to the side are free. From
    // row 9 with row 4 reached, best is 5, and of two cells there the one with fewer steps wins.
    if (best > 0) {
        int fewest = -1;
        for (const Reached& r : order) {
            if (start.x - r.cell.x != best) continue;
            if (fewest < 0 || r.steps < fewest) {
                fewest = r.steps;
                goal = r.cell;
            }
        }
    }
    path.goal = goal;
    path.progress = start.x - goal.x;
    // The start's own predecessor is only a filler, so the loop must stop before reading it.
    for (MapPos c = goal;;) {
        path.cells.push_back(c);
        if (c == start) break;
        c = order[index.at(c)].from;
    }
    std::reverse(path.cells.begin(), path.cells.end());
    return path;
}

std::vector<engine::Vec3> MascotPath::PathPoints(BubbleMatrix& matrix, MapPos startPos, engine::Vec3 mascotLocal) const {
    auto slotPoint = [&matrix](MapPos p) {
        const BubbleSlot* slot = matrix.GetBubbleSlot(p.x, p.y);
        return slot ? engine::Vec3{slot->position.x, slot->position.y, 0.f} : engine::Vec3{};
    };
    std::vector<engine::Vec3> points{mascotLocal};
    // The mascot's position already stands for startPos, so the start cell is added only when it
    // was moved.
    if (!(start == startPos)) points.push_back(slotPoint(start));
    for (size_t i = 1; i < cells.size(); ++i) points.push_back(slotPoint(cells[i]));
    return points;
}

float MascotPath::FlightSeconds(size_t points) {
    // Five points take 1 s; one point is raised from 0.2 s to 0.5 s, and twenty are cut from 4 s
    // to 3 s.
    return std::clamp(0.2f * static_cast<float>(points), 0.5f, 3.0f);
}

}  // namespace Battle
