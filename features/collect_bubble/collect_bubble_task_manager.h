#pragma once
// The counting side of the bubble-collecting event: seven colour counters fed
// by the battle with each turn's matched bubbles and taken by the event after a passed
// level. The event's button, panel and fly-in live elsewhere.
//
// The counters count every matched colour bubble of every battle, won or lost, and are
// emptied only when GetCountAndReset takes them. Nothing is saved. A persistent singleton
// component (GameMain::Singleton): Instance() finds or makes it. Main thread only.

#include <span>

#include "core/singleton.h"

namespace Manager {

class CollectBubbleTaskManager final : public GameMain::Singleton<CollectBubbleTaskManager> {
public:
    // Bubble colours as BubbleType values 1..7.
    enum Colour : int { Blue = 1, Green = 2, Yellow = 3, Red = 4, Indigo = 5, Orange = 6, Violet = 7 };

    int blue = 0;
    int green = 0;
    int yellow = 0;
    int red = 0;
    int indigo = 0;
    int orange = 0;
    int violet = 0;

    // Adds 1 to the counter of each bubble whose type is one of the colours 1..7.
    void TriggerBubbles(std::span<const int> bubbleTypes);
    // The same over any range of the battle's bubbles, with typeOf giving a bubble's type.
    template <class Range, class TypeOf>
    void TriggerBubbles(const Range& bubbles, TypeOf typeOf) {
        for (const auto& bubble : bubbles) Count(static_cast<int>(typeOf(bubble)));
    }
    // The counter of that colour (0 outside 1..7); then all seven counters are 0.
    int GetCountAndReset(int bubbleType);
    // The counter of a colour without taking it (0 outside 1..7).
    int GetCount(int bubbleType) const;

private:
    void Count(int bubbleType);
};

}  // namespace Manager
