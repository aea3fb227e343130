#pragma once
// The garden's part of the main menu: its button opens the garden screen over the menu, and
// the garden guide's pointers lead a new player to the sign-in, the star rewards and the
// lucky wheel. Registered in the menu's feature table at start-up.

namespace UI::NurturingSystem {

void ProvideGardenMenuEntry();

}  // namespace UI::NurturingSystem
