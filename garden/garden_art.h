#pragma once
// Names of the garden's sprites in the atlas (drawn by the garden's recipes).

#include <string>

namespace UI::NurturingSystem {

// "flower_<id>" for a flower or seed id, or its reward code (1000 + id).
inline std::string FlowerSprite(int id) {
    if (id > 1000) id -= 1000;
    return "flower_" + std::to_string(id);
}
inline std::string SeedSprite() { return "flower_seed"; }
inline std::string FertilizerSprite() { return "garden_fertilizer"; }

}  // namespace UI::NurturingSystem
