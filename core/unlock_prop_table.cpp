/*
 * Answers prop-unlock questions by scanning a shared table from its first row, so row order
 * decides which match wins. The constructor turns a null table into an empty one, which lets the
 * lookups use data_ without a test. Returned row pointers point into the table and are valid only
 * while something still holds it.
 */
#include "core/unlock_prop_table.h"

#include "core/global.h"

namespace Shell {

UnlockPropTable::UnlockPropTable(std::shared_ptr<const Config::UnlockPropTable> data) : data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<const Config::UnlockPropTable>();
}

UnlockPropTable UnlockPropTable::Current() { return UnlockPropTable(Common::Global::Config::unlockPropTable); }

const std::vector<Config::UnlockPropData>& UnlockPropTable::propList() const { return data_->propList; }

const Config::UnlockPropData* UnlockPropTable::SelectRowByLevelId(int levelId, PropType) const {
    for (const Config::UnlockPropData& row : data_->propList)
        if (row.levelId == levelId) return &row;
    return nullptr;
}

ItemLock UnlockPropTable::SelectItemLockByLevelId(int levelId, int itemType) const {
    int lastLevel = 0;
    for (const Config::UnlockPropData& row : data_->propList) {
        if (row.itemType != itemType) continue;
        // With rows at levels 5 and 12, level 3 gives {true, 5}, level 8 gives {true, 12} and
        // level 12 gives {false, 12}.
        if (row.levelId > levelId) return {true, row.levelId};
        lastLevel = row.levelId;
    }
    return {false, lastLevel};
}

std::vector<const Config::UnlockPropData*> UnlockPropTable::SelectSumByLevelId(int levelId, PropType propType) const {
    std::vector<const Config::UnlockPropData*> rows;
    for (const Config::UnlockPropData& row : data_->propList)
        if (row.propType == static_cast<int>(propType) && row.levelId <= levelId) rows.push_back(&row);
    return rows;
}

}  // namespace Shell
