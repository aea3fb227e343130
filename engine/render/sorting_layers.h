#pragma once
// Named sorting layers, drawn in table order. "Default" is always first; the game adds
// its own ("Bubble", "Effect", "UI", ...) at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    // Appends a layer (no-op if it exists); returns its index in draw order.
    static int Add(std::string name);
    // Index in draw order; an unknown name gives -1.
    static int IndexOf(std::string_view name);
    // Draw index used for sorting: unknown names draw with "Default".
    static int SortIndex(std::string_view name);
    static const std::vector<std::string>& Names();
    // Back to just "Default" (tests).
    static void Reset();
};

}  // namespace engine
