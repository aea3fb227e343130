#pragma once
// Whether anything visible changed since the last drawn frame.
//
// Everything that changes what a frame shows (a transform, a sprite, a text, a colour, an
// object switched on or off, a tween or animation step, a scene change) calls Mark; the
// frame loop draws only when a mark is pending and otherwise sleeps. Marks are a counter,
// so the loop can also tell whether one frame changed anything.

#include <cstdint>

namespace engine {

class Redraw {
public:
    // A change that may show anywhere: no draw recorded before it is taken again.
    static void Mark() {
        ++Marks();
        GlobalAtRef() = TickRef();
    }
    // A change whose object says itself what it touched (GameObject::MarkChanged): the
    // frame is drawn, and draws of what it did not touch may be taken from the last one.
    static void MarkLocal() { ++Marks(); }
    // Assigns and marks only when the value differs.
    template <class T, class U>
    static void Assign(T& field, U&& value) {
        if (!(field == value)) {
            field = static_cast<U&&>(value);
            Mark();
        }
    }
    // Marks made since start; compare two readings to see whether anything changed between.
    static uint64_t Count() { return Marks(); }
    // A mark made since the last Drawn.
    static bool Pending() { return Marks() != DrawnAt(); }
    // A change found while drawing (a text measured anew) that the next frame must show.
    static void MarkAfterDraw() { Later() = true; }
    // The frame loop drew everything marked so far.
    static void Drawn() {
        DrawnAt() = Marks();
        if (Later()) {
            Later() = false;
            MarkLocal();
        }
    }

    // The change clock: advanced as each frame starts recording, and read by every mark,
    // so a recording made at tick T holds for whatever was last changed before T.
    static uint64_t Tick() { return TickRef(); }
    static uint64_t NextTick() { return ++TickRef(); }
    // The tick of the last change that may show anywhere.
    static uint64_t GlobalAt() { return GlobalAtRef(); }

private:
    static uint64_t& Marks() {
        static uint64_t marks = 1;  // the first frame always draws
        return marks;
    }
    static uint64_t& TickRef() {
        static uint64_t tick = 1;
        return tick;
    }
    static uint64_t& GlobalAtRef() {
        static uint64_t at = 1;
        return at;
    }
    static bool& Later() {
        static bool later = false;
        return later;
    }
    static uint64_t& DrawnAt() {
        static uint64_t drawn = 0;
        return drawn;
    }
};

}  // namespace engine
