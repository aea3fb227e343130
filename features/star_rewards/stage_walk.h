#pragma once
// Where the player stands on the ladder of star stages.

#include <vector>

#include "core/config_tables.h"
#include "core/save.h"

namespace Daily {

struct StageWalk {
    int current = -1;  // index of the first unclaimed stage; -1 when every stage is claimed
    int next = -1;     // the stage after it, -1 when none
    int gathered = 0;  // stars left for the current stage after the claimed ones took theirs
    bool reached = false;
    // The bar: gathered over the stage's need, full when there are more.
    float fill = 0.f;
};

int TotalStars(const std::vector<Common::LevelData>& levels);
// Claimed stages (id at or below receivedIndex) take their stars first; the rest count for
// the first unclaimed stage.
StageWalk WalkStages(const std::vector<Config::StageRewardData>& rows, int totalStars, int receivedIndex);

}  // namespace Daily
