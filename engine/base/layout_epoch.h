#pragma once
// A counter of the changes that can alter a UI rectangle's size or the objects it is
// measured from: a rectangle's anchors or size, the screen or canvas scale, and any
// change to the hierarchy (objects and components made, moved, enabled or destroyed).
//
// Rectangles keep their size and their parent's rectangle while it reads the same, so a
// query need not climb to the canvas each time. Whatever changes one of these inputs
// calls Advance; a missed call leaves a stale size, an extra one costs one recomputation.

#include <cstdint>

namespace engine {

class LayoutEpoch {
public:
    static uint64_t Now() { return Value(); }
    static void Advance() { ++Value(); }

private:
    static uint64_t& Value() {
        static uint64_t value = 1;  // 0 is never current: a fresh cache starts stale
        return value;
    }
};

}  // namespace engine
