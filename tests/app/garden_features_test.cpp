#include "garden/garden_menu_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/services.h"
#include "ui/menu_services.h"
#include "tests/support/test_world.h"

namespace app {
namespace {

using Shell::MenuFeature;

// Other features' entries beside the garden's, registered after it: the table answers each
// feature by its own entry whatever the order of set-up.
TEST(GardenFeatures, AnswersOnlyTheGardenAndLeavesTheRestToTheirEntries) {
    test_world::TestWorld world;
    UI::NurturingSystem::ProvideGardenMenuEntry();
    std::vector<MenuFeature> opened;
    Shell::IMenuFeatures& table = Shell::MenuTable();
    for (MenuFeature other : {MenuFeature::CloudSave, MenuFeature::LuckyWheel})
        table.Register(other, {[&opened, other](int) {
                                   opened.push_back(other);
                                   return other == MenuFeature::CloudSave;
                               },
                               {}, {}});
    table.Register(MenuFeature::DailyTask, {{}, [] { return true; }, {}});

    Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
    ASSERT_EQ(&features, &table);
    EXPECT_TRUE(features.Open(MenuFeature::CloudSave));
    EXPECT_FALSE(features.Open(MenuFeature::LuckyWheel));
    EXPECT_TRUE(features.BadgeDue(MenuFeature::DailyTask));
    // Without a live menu there is nowhere to open the garden; no other entry is asked.
    EXPECT_FALSE(features.Open(MenuFeature::Garden));
    EXPECT_EQ(opened, (std::vector<MenuFeature>{MenuFeature::CloudSave, MenuFeature::LuckyWheel}));
}

}  // namespace
}  // namespace app
