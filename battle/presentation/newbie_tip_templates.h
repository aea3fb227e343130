#pragma once
// The level-start tip templates built in code ("NewbieGuide_Level<id>"). A PNG or a later
// registration under the same path replaces one; a level without a template has no tip.

namespace Battle {

// Registers the built-in tip templates (level 1's drag-to-aim tip) unless already present.
void RegisterLevelStartTipTemplates();

}  // namespace Battle
