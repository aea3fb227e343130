#pragma once
// What the garden reaches in the screens around it. The menu provides it at start-up; the
// default only logs, so a garden opened alone (the development start) still runs.

#include "engine/base/log.h"

namespace UI::NurturingSystem {

// The play panel of the player's current level, opened by the next pot to unlock.
class IGardenLevelEntry {
public:
    virtual ~IGardenLevelEntry() = default;
    virtual void OpenLevelEntry() { engine::Log::Info("[Garden] no level panel to open here"); }
};

}  // namespace UI::NurturingSystem
