// The prop lists beside the unlock table, read through the controller and the unlock
// table's named lookups, one row per level asked about.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/shooter.h"
#include "core/config_tables.h"
#include "core/unlock_prop_table.h"
#include "shell/level/prop_controller.h"

namespace {

// Prop lookups are checked from two sides: the controller cases use the rows a default-built
// controller holds, while the last test hands the unlock table three rows of its own. Images turns
// the returned row pointers into their image names, so a whole result, order included, compares in
// one expectation. It dereferences each pointer, so the list must hold no null.
std::vector<std::string> Images(const std::vector<const Config::UnlockPropData*>& rows) {
    std::vector<std::string> out;
    for (const Config::UnlockPropData* row : rows) out.push_back(row->image);
    return out;
}

struct LookupCase {
    int level;
    const char* exact;  // the shooting prop unlocking at the level, "" for none
    // Every shooting prop unlocked at or below the level, in unlock order.
    std::vector<std::string> sum;
};

TEST(PropControllerTest, LookupsByLevel) {
    const Shell::PropController props;
    ASSERT_EQ(props.shootingProps().propList.size(), 5u);
    ASSERT_FALSE(props.beShootingProps().propList.empty());
    const std::vector<std::string> all{"Prop/RocketItem", "Prop/LightningItem", "Prop/LaserItem",
                                       "Prop/UniversalColorItem", "Prop/BombItem"};
    // Levels 6 and 16 fall between unlocks: the exact lookup finds nothing while the sum keeps
    // what came earlier. 5500 lies past the last unlock and still gets all five.
    const LookupCase cases[] = {
        {0, "", {}},
        {4, "", {}},
        {5, "Prop/RocketItem", {"Prop/RocketItem"}},
        {6, "", {"Prop/RocketItem"}},
        {13, "Prop/LaserItem", {"Prop/RocketItem", "Prop/LightningItem", "Prop/LaserItem"}},
        {16, "", {"Prop/RocketItem", "Prop/LightningItem", "Prop/LaserItem"}},
        {47, "Prop/BombItem", all},
        {5500, "", all},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const Config::UnlockPropData* row = props.SelectShootingPropDataByLevelId(c.level);
        // A null row becomes an empty string, which is how the table writes "none".
        EXPECT_EQ(row ? row->image : std::string(), c.exact);
        EXPECT_EQ(Images(props.SelectSumShootingPropDataByLevelId(c.level)), c.sum);
    }
}

TEST(PropControllerTest, TheBoardPropsAreNotShootingProps) {
    const Shell::PropController props;
    // Level 7 unlocks a board prop only.
    EXPECT_EQ(props.SelectShootingPropDataByLevelId(7), nullptr);
    // Shows that level 7 does exist among the board props, so the null above comes from the split
    // of the lists and not from absent data.
    bool boardHasSeven = false;
    for (const Config::UnlockPropData& row : props.beShootingProps().propList) boardHasSeven |= row.levelId == 7;
    EXPECT_TRUE(boardHasSeven);
}

TEST(PropControllerTest, UnlockTableNamedLookupsPickRowOrLockByTheKindOfSecondArgument) {
    auto data = std::make_shared<Config::UnlockPropTable>();
    data->propList = {{5, 0, 1, 0, 1, "rocket"}, {7, 51, 0, 0, 0, "boom"}, {20, 0, 1, 0, 1, "rocket2"}};
    const Shell::UnlockPropTable table(data);
    const Config::UnlockPropData* row = table.SelectByLevelId(7, Shell::PropType::ItemType);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->image, "boom") << "the prop type takes no part in the row lookup";
    // Two rows unlock the rocket, at 5 and at 20, and the one at 20 decides: level 6 is below it,
    // so locked. Reaching 20 exactly unlocks it, and an item without a row counts as unlocked with
    // level 0.
    EXPECT_EQ(table.SelectByLevelId(6, Battle::ItemType::Rocket), (Shell::ItemLock{true, 20}));
    EXPECT_EQ(table.SelectByLevelId(20, Battle::ItemType::Rocket), (Shell::ItemLock{false, 20}));
    EXPECT_EQ(table.SelectByLevelId(3, Battle::ItemType::Laser), (Shell::ItemLock{false, 0}));
}

}  // namespace
