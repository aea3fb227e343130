#pragma once
// A reader of the two prop lists beside the unlock table: the props the player shoots
// ("Prop/ShootingPropList") and the props on the board that get shot ("Prop/BeShootingPropList").
// Both load when the controller is made; a missing or broken list is logged and reads as empty.

#include <memory>
#include <vector>

#include "core/config_tables.h"

namespace Shell {

class PropController {
public:
    static constexpr const char* kShootingProps = "Prop/ShootingPropList";
    static constexpr const char* kBeShootingProps = "Prop/BeShootingPropList";

    PropController();

    // The first shooting prop whose levelId equals the level, or null.
    const Config::UnlockPropData* SelectShootingPropDataByLevelId(int levelId) const;
    // The shooting props whose levelId is at or below the level, in list order.
    std::vector<const Config::UnlockPropData*> SelectSumShootingPropDataByLevelId(int levelId) const;

    const Config::UnlockPropTable& shootingProps() const { return *shootingProps_; }
    const Config::UnlockPropTable& beShootingProps() const { return *beShootingProps_; }

private:
    std::shared_ptr<const Config::UnlockPropTable> shootingProps_;
    std::shared_ptr<const Config::UnlockPropTable> beShootingProps_;
};

}  // namespace Shell
