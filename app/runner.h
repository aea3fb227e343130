#pragma once
// Boots the engine and the game from parsed options and runs the frame loop.

#include "app/options.h"

namespace app {

// The process exit code: 0 after a normal end, non-zero after a failed start.
int Run(const Options& options, const char* argv0);

}  // namespace app
