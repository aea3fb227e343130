#pragma once
// What the shell shows over whichever screen is current: the pop-ups' parent (the battle's
// UI in a battle, else the main menu) and the toast of a save that could not be written.

namespace Shell {

void ProvideScreenServices();

}  // namespace Shell
