#pragma once
// The A/B answers the game runs under: set at start-up (remote config, a development
// setting or a program option), read by the features they switch. One record for the
// process, in Global::abSwitches.

namespace Common {

struct AbSwitches {
    // The level after which a pass opens the play panel of the next level from the garden.
    int startGardenLv = 999;
    // The main menu's layout variant.
    int abTestSwitch = 0;
    // The hand's difficulty variant.
    int abDifficulty = 0;
    // 0: the planet event is off.
    int abActivity = 0;
    // The plant event's edition; 0: none.
    int plantConfig = 0;
    // The plant event's first day, yyyymmdd.
    int plantData = 20240101;
};

}  // namespace Common
