/*
 * Loads two prop lists once and answers level queries on the shooting list by scanning it, so the
 * rows need no sorting.
 */
#include "shell/level/prop_controller.h"

namespace Shell {

namespace {
// A failed load yields an empty table instead of null, which lets the queries and accessors
// dereference without a check.
std::shared_ptr<const Config::UnlockPropTable> LoadList(const char* resource) {
    std::optional<Config::UnlockPropTable> table = Config::LoadTableObject<Config::UnlockPropTable>(resource);
    return std::make_shared<const Config::UnlockPropTable>(table ? std::move(*table) : Config::UnlockPropTable{});
}
}  // namespace

PropController::PropController() : shootingProps_(LoadList(kShootingProps)), beShootingProps_(LoadList(kBeShootingProps)) {}

const Config::UnlockPropData* PropController::SelectShootingPropDataByLevelId(int levelId) const {
    for (const Config::UnlockPropData& row : shootingProps_->propList)
        if (row.levelId == levelId) return &row;
    return nullptr;
}

// Rows for levels 3, 10 and 5 queried at level 5 give 3 and 5. The pointers refer into the shared
// table, so they must not outlive it.
std::vector<const Config::UnlockPropData*> PropController::SelectSumShootingPropDataByLevelId(int levelId) const {
    std::vector<const Config::UnlockPropData*> rows;
    for (const Config::UnlockPropData& row : shootingProps_->propList)
        if (row.levelId <= levelId) rows.push_back(&row);
    return rows;
}

}  // namespace Shell
