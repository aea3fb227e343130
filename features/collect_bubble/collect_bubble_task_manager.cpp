/*
 * Turns a bubble type into a pointer to one of seven plain counters, and every read or single
 * addition goes through that one switch. TriggerBubbles feeds Count bubble by bubble, and a type
 * outside 1..7 gets a null pointer and changes nothing. The event later takes one colour's total,
 * which empties all seven.
 */
#include "features/collect_bubble/collect_bubble_task_manager.h"

namespace Manager {

namespace {

// The counter of a colour on a const or mutable manager, or null outside 1..7.
template <class Self>
auto* CounterOf(Self& self, int bubbleType) {
    switch (bubbleType) {
        case CollectBubbleTaskManager::Blue: return &self.blue;
        case CollectBubbleTaskManager::Green: return &self.green;
        case CollectBubbleTaskManager::Yellow: return &self.yellow;
        case CollectBubbleTaskManager::Red: return &self.red;
        case CollectBubbleTaskManager::Indigo: return &self.indigo;
        case CollectBubbleTaskManager::Orange: return &self.orange;
        case CollectBubbleTaskManager::Violet: return &self.violet;
        // The cast gives the null the same pointer type as the other returns, which the deduced
        // return type requires.
        default: return static_cast<decltype(&self.blue)>(nullptr);
    }
}

}  // namespace

void CollectBubbleTaskManager::Count(int bubbleType) {
    if (int* counter = CounterOf(*this, bubbleType)) ++*counter;
}

void CollectBubbleTaskManager::TriggerBubbles(std::span<const int> bubbleTypes) {
    for (int type : bubbleTypes) Count(type);
}

int CollectBubbleTaskManager::GetCount(int bubbleType) const {
    const int* counter = CounterOf(*this, bubbleType);
    return counter ? *counter : 0;
}

int CollectBubbleTaskManager::GetCountAndReset(int bubbleType) {
    // Read before the reset: with blue 4 and red 2, taking Red returns 2 and blue's 4 is dropped
    // as well.
    int count = GetCount(bubbleType);
    blue = green = yellow = red = indigo = orange = violet = 0;
    return count;
}

}  // namespace Manager
