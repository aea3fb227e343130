#pragma once
// Prop-unlock lookups over the table that the core's loader reads from
// "Prop/unlockPropTable" into Global::Config::unlockPropTable.
//
// Two lookups by level id that mean different things:
// - SelectRowByLevelId(levelId, propType): the first row whose levelId equals the level
//   (propType takes no part); the level map's preview icon.
// - SelectItemLockByLevelId(levelId, itemType): whether a battle item is still locked at
//   that level, and its unlock level; the battle's item buttons and the guard planet.

#include <memory>
#include <type_traits>
#include <vector>

#include "core/config_tables.h"

namespace Shell {

enum class AssistType : int { None = 0, Laser = 1, Rocket = 2, AddBall = 3 };
enum class PropType : int { BubbleType = 0, ItemType = 1, AssistType = 2 };

struct ItemLock {
    bool isLocked = false;
    int unlockLevel = 0;
    friend bool operator==(const ItemLock&, const ItemLock&) = default;
};

// A read-only view of the table; keeps the table alive. Main thread only.
class UnlockPropTable {
public:
    explicit UnlockPropTable(std::shared_ptr<const Config::UnlockPropTable> data);
    // The table in Global::Config (an empty table before the loader ran).
    static UnlockPropTable Current();

    const std::vector<Config::UnlockPropData>& propList() const;

    // First row with levelId == the level, or null. The prop type does not take part.
    const Config::UnlockPropData* SelectRowByLevelId(int levelId, PropType propType) const;
    // Walks the rows of that item type in order: the first whose levelId is above the level
    // gives (true, its levelId); with none, (false, the levelId of the type's last row, or 0
    // when the type has no row). Never fails.
    ItemLock SelectItemLockByLevelId(int levelId, int itemType) const;
    template <class E>
        requires std::is_enum_v<E>
    ItemLock SelectItemLockByLevelId(int levelId, E itemType) const {
        return SelectItemLockByLevelId(levelId, static_cast<int>(itemType));
    }
    // The same two lookups by their table names: a prop type picks the row, an item type the lock.
    const Config::UnlockPropData* SelectByLevelId(int levelId, PropType propType) const {
        return SelectRowByLevelId(levelId, propType);
    }
    template <class E>
        requires std::is_enum_v<E> && (!std::is_same_v<E, PropType>)
    ItemLock SelectByLevelId(int levelId, E itemType) const {
        return SelectItemLockByLevelId(levelId, static_cast<int>(itemType));
    }
    // The rows of that prop type whose levelId is at or below the level, in order.
    std::vector<const Config::UnlockPropData*> SelectSumByLevelId(int levelId, PropType propType) const;

private:
    std::shared_ptr<const Config::UnlockPropTable> data_;
};

}  // namespace Shell
