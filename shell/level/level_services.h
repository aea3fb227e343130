#pragma once
// The level panels as the battle and the main menu reach them: the shell provides the
// battle's panels (continue, retry, pause, shopping, win, special victory) and, on top of
// the menu features provided before it, the play panel for a level button and the lives panel.
// It also starts the lives and streak keepers, once the save and the settings are loaded.

namespace Shell {

void ProvideLevelServices();

}  // namespace Shell
