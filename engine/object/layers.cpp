/*
 * Keeps one shared table of 32 layer names in which a name's index is also its bit in a mask;
 * lookups scan it and Add fills it.
 */
#include "engine/object/layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, 32>& Table() {
    static std::array<std::string, 32> table = [] {
        std::array<std::string, 32> t{};
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& table = Table();
    for (int i = 0; i < 32; ++i) {
        // Without the empty check, an empty name would match unused slot 3 instead of giving -1.
        if (!table[i].empty() && table[i] == name) return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Table()[layer];
}

int Layers::Add(std::string_view name) {
    int existing = NameToLayer(name);
    if (existing >= 0) return existing;
    auto& table = Table();
    for (int i = 8; i < 32; ++i) {  // 0..7 are the engine's own
        if (table[i].empty()) {
            table[i] = std::string(name);
            return i;
        }
    }
    // Reached once 8..31 are full, even though 3, 6 and 7 stay empty.
    return -1;
}

unsigned LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (auto name : names) {
        int layer = Layers::NameToLayer(name);
        // Skips -1, an undefined shift; "Water" and "UI" give 16 | 32 = 48.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace engine
