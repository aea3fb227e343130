#pragma once
// The game's part of start-up: the settings store, the configuration, the start-up
// services and the scenes; for a development start, the battle to play.

#include <string>

#include "app/options.h"

namespace app {

// Prepares the game for the options and returns the scene to start in. On failure (an
// unknown scene, a level past the info table or without its file), error says why and
// the return value is empty.
std::string SetUpGame(const Options& options, std::string& error);

// Registers every template the game opens: the looks under resources/UI/ and the level
// tips. Part of SetUpGame; the start-up check calls it alone.
void RegisterGameTemplates();

}  // namespace app
