#pragma once
// The level-start tips and early guides ("NewbieGuide_Level<id>"): each is the look file
// resources/UI/NewbieGuide_Level<id>.json bound by its panel class. A later registration
// under the same path replaces one; a level without a template has no tip.

#include <vector>

namespace Battle {

// Registers the tip templates of every level that has one, unless already present.
void RegisterLevelStartTipTemplates();
// The levels that have a tip, in order.
std::vector<int> LevelStartTipLevels();

}  // namespace Battle
