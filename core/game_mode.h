#pragma once
// The rule set of a level. The values are a level file's "mode" and pick its folder.

namespace Common {

enum class GameMode : int {
    Normal = 0,
    CollectGems = 1,
    SaveTheMars = 2,
    CollectCoins = 3,
    CollectDrops = 4,
    WowChallenge = 5,
};

// The mode of a stored or given number; an unknown one is logged and read as Normal.
GameMode GameModeFromInt(int value);

}  // namespace Common
