#pragma once
// Names of the garden's sprites in the atlas.

#include <string>

#include "core/nurturing_config_table.h"

namespace UI::NurturingSystem {

// "flower_<id>" for a flower or seed id, or its reward code (1000 + id).
inline std::string FlowerSprite(int id) {
    if (id > 1000) id -= 1000;
    return "flower_" + std::to_string(id);
}
inline std::string SeedSprite() { return "flower_seed"; }
inline std::string FertilizerSprite() { return "garden_fertilizer"; }

// The pot's own picture in each state: bare soil while locked or empty, a planted seed
// while growing, leaves round the rim for the flower to stand in when in bloom.
inline std::string PotSprite(Config::FlowerPotState state) {
    switch (state) {
        case Config::FlowerPotState::Seed: return "flower_pot_seeded";
        case Config::FlowerPotState::Bloom: return "flower_pot_bloom";
        case Config::FlowerPotState::Lock:
        case Config::FlowerPotState::Empty: break;
    }
    return "flower_pot_empty";
}

}  // namespace UI::NurturingSystem
