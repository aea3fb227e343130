#pragma once
// Small data assets: the environment record and the pop colours of the bubbles.

#include <vector>

#include "engine/base/json.h"
#include "engine/base/math.h"

namespace Common {

// Loaded from the resource "Env". No behaviour depends on it.
struct Env {
    bool ENABLE_BACKDOOR = false;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("ENABLE_BACKDOOR", self.ENABLE_BACKDOOR);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// Particle colours by BubbleColor value (0 None, 1 Blue ... 7 Violet).
struct BubbleColorMap {
    std::vector<engine::Color> bubbleColors;

    // The game's own colour list, one entry per bubble colour.
    static BubbleColorMap Default();
    // The colour at that index; white (logged) outside the list.
    engine::Color GetBubbleColor(int bubbleColor) const;
};

}  // namespace Common
