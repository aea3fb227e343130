/*
 * Tests the unlock table's lookups against five rows built in memory, then against the table that
 * ships with the game. The item lookup says whether an item type is still locked at a level and
 * which level counts, the row lookup wants a row at exactly the given level, and the sum lookup
 * gathers the rows up to it. The global table is swapped out in one test to see what an absent
 * table gives.
 */
#include "core/unlock_prop_table.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/global.h"

namespace Shell {

// googletest finds this by argument-dependent lookup, so it stays in Shell, outside the unnamed
// namespace. A failed comparison then prints {true, 5} as (1, 5).
void PrintTo(const ItemLock& l, std::ostream* os) { *os << "(" << l.isLocked << ", " << l.unlockLevel << ")"; }

namespace {

Config::UnlockPropData Row(int levelId, int itemType, int propType, int bubbleType = 0, int assistType = 0) {
    Config::UnlockPropData row;
    row.levelId = levelId;
    row.itemType = itemType;
    row.propType = propType;
    row.bubbleType = bubbleType;
    row.assistType = assistType;
    return row;
}

// Items: rocket (1) at 5 and again at 30, lightning (2) at 9; a bubble row at 7 and a
// booster row at 9 share levels with others.
UnlockPropTable MakeTable() {
    auto data = std::make_shared<Config::UnlockPropTable>();
    // The rowIndex values in the cases below count from 0 through this list. Level 9 has two rows,
    // at 2 and 3, and the row lookup returns the first.
    data->propList = {Row(5, 1, 1), Row(7, 0, 0, 51), Row(9, 2, 1), Row(9, 0, 2, 0, 1), Row(30, 1, 1)};
    return UnlockPropTable(data);
}

enum class TestItem { None = 0, Rocket = 1, Lightning = 2, Laser = 3 };

TEST(UnlockPropTableTest, BothLookupsAsOneTable) {
    const UnlockPropTable table = MakeTable();
    struct Case {
        const char* what;
        int levelId;
        int itemType;
        PropType propType;
        ItemLock lock;       // SelectItemLockByLevelId(levelId, itemType)
        int rowIndex;        // SelectRowByLevelId(levelId, propType): index in propList, -1 none
    };
    // The item lookup searches strictly above the level. At 5 the rocket's own row no longer
    // counts but the one at 30 does, giving {true, 30}; from 30 on nothing lies above, giving
    // {false, 30}. With no rows at all the level is 0.
    const Case cases[] = {
        {"rocket before its first row", 1, 1, PropType::ItemType, {true, 5}, -1},
        {"rocket at its first row's level (unlocked there)", 5, 1, PropType::ItemType, {true, 30}, 0},
        {"rocket between rows: the next row above gives the level", 6, 1, PropType::ItemType, {true, 30}, -1},
        {"rocket at or above every row: false with the last row", 30, 1, PropType::ItemType, {false, 30}, 4},
        {"rocket far above", 5500, 1, PropType::ItemType, {false, 30}, -1},
        {"lightning locked", 8, 2, PropType::ItemType, {true, 9}, -1},
        {"lightning unlocked; the row lookup ignores the prop type", 9, 2, PropType::BubbleType, {false, 9}, 2},
        {"an item type without rows", 9, 3, PropType::AssistType, {false, 0}, 2},
        {"item type 0 (the rows that are no item): the booster row above", 7, 0, PropType::ItemType, {true, 9}, 1},
        {"level 0", 0, 2, PropType::ItemType, {true, 9}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table.SelectItemLockByLevelId(c.levelId, c.itemType), c.lock);
        const Config::UnlockPropData* row = table.SelectRowByLevelId(c.levelId, c.propType);
        if (c.rowIndex < 0) {
            EXPECT_EQ(row, nullptr);
        } else {
            // Addresses are compared, so the lookup must return a pointer into the table's own
            // list and not a copy of the row.
            EXPECT_EQ(row, &table.propList()[static_cast<size_t>(c.rowIndex)]);
        }
    }
}

TEST(UnlockPropTableTest, EnumItemTypesAreAccepted) {
    const UnlockPropTable table = MakeTable();
    auto [locked, level] = table.SelectItemLockByLevelId(4, TestItem::Rocket);
    EXPECT_TRUE(locked);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(table.SelectItemLockByLevelId(100, TestItem::Laser), (ItemLock{false, 0}));
}

TEST(UnlockPropTableTest, SumLookupKeepsOrderAndFiltersByPropType) {
    const UnlockPropTable table = MakeTable();
    // Level 9 is included. The rows at 5 and 9 with the item prop type remain; the bubble row at 7
    // and the booster row at 9 are filtered out, and 30 is too high.
    auto items = table.SelectSumByLevelId(9, PropType::ItemType);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->levelId, 5);
    EXPECT_EQ(items[1]->levelId, 9);
    EXPECT_EQ(table.SelectSumByLevelId(4, PropType::ItemType).size(), 0u);
    EXPECT_EQ(table.SelectSumByLevelId(100, PropType::AssistType).size(), 1u);
}

TEST(UnlockPropTableTest, WithoutALoadedTableEverythingIsUnlockedAtZero) {
    // The table is global and shared with other tests, so it is kept and put back. The checks
    // between are EXPECTs, which do not return early, so the restore is reached.
    auto saved = Common::Global::Config::unlockPropTable;
    Common::Global::Config::unlockPropTable.reset();
    const UnlockPropTable table = UnlockPropTable::Current();
    EXPECT_EQ(table.SelectItemLockByLevelId(1, 1), (ItemLock{false, 0}));
    EXPECT_EQ(table.SelectRowByLevelId(5, PropType::ItemType), nullptr);
    Common::Global::Config::unlockPropTable = saved;
}

TEST(UnlockPropTableTest, TheShippedTableHasTheRowsTheMenuChangesAndEveryItem) {
    auto loaded = Config::LoadTableObject<Config::UnlockPropTable>("Prop/unlockPropTable");
    ASSERT_TRUE(loaded);
    const UnlockPropTable table(std::make_shared<Config::UnlockPropTable>(*loaded));
    EXPECT_GE(table.propList().size(), 20u);
    for (int item = 1; item <= 5; ++item) {
        SCOPED_TRACE(item);
        ItemLock atStart = table.SelectItemLockByLevelId(1, item);
        EXPECT_TRUE(atStart.isLocked);
        // This asks more than one row per item: the rocket in the small table would fail it, since
        // level 1 gives 5 and the row at 30 still locks it at 5. It holds only while these items
        // have no further row above their first unlock level.
        EXPECT_EQ(table.SelectItemLockByLevelId(atStart.unlockLevel, item).isLocked, false);
    }
}

}  // namespace
}  // namespace Shell
