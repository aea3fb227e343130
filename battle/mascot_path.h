#pragma once
// The mascot's way up in SaveTheMars levels: a breadth-first search through empty cells
// from the mascot's cell to the reachable cell that gains the most rows, by the fewest
// steps (the first reached on a tie).

#include <vector>

#include "battle/bubble_matrix.h"
#include "engine/base/math.h"

namespace Battle {

struct MascotPath {
    // The cell the search started from: the mascot's, or the first free one beside it when
    // a bubble landed there.
    MapPos start;
    MapPos goal;
    // Rows gained (start row minus goal row); 0 when the mascot stays.
    int progress = 0;
    // The cells from start to goal, both included.
    std::vector<MapPos> cells;

    static MascotPath Find(BubbleMatrix& matrix, MapPos startPos);

    // The flight's points in board coordinates: the mascot's own position, then (when the
    // search moved the start) the start's slot, then each cell's slot up to the goal.
    std::vector<engine::Vec3> PathPoints(BubbleMatrix& matrix, MapPos startPos, engine::Vec3 mascotLocal) const;
    // Seconds of a flight through n points.
    static float FlightSeconds(size_t points);
};

}  // namespace Battle
