#pragma once
// Named object layers (0..31) used for physics masks and rendering filters.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    // Index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, empty for an unused index.
    static std::string LayerToName(int layer);
    // Adds a game layer (or returns the existing one of that name); -1 when all 32 are taken.
    static int Add(std::string_view name);
};

// Bit masks over layers.
struct LayerMask {
    static constexpr unsigned kEverything = 0xFFFFFFFFu;
    // The mask of the named layers; unknown names are skipped.
    static unsigned GetMask(std::initializer_list<std::string_view> names);
    static constexpr bool Contains(unsigned mask, int layer) {
        return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
    }
};

}  // namespace engine
