#pragma once
// The game's part of start-up: settings, configuration, services and scenes.

#include <string>

#include "app/options.h"

namespace app {

// Prepares the game for the options and returns the scene to start in. On failure,
// error says why and the return value is empty.
std::string SetUpGame(const Options& options, std::string& error);

}  // namespace app
