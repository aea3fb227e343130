/*
 * Checks that menu features can be registered piecemeal and still be reached as one table.
 * Features write their parts through Shell::MenuTable(), while callers read them back through the
 * Shell::IMenuFeatures service. Small recording lambdas play the features and note what reaches
 * them, and resetting the services empties the table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/services.h"
#include "ui/menu_services.h"
#include "tests/support/test_world.h"

namespace {

using Shell::MenuFeature;

// Two features fill parts of one entry in either order: each part stays its owner's, and a
// feature nobody registered answers with the menu's defaults.
TEST(MenuTable, EachPartOfAnEntryAnswersWhateverTheOrderOfSetUp) {
    test_world::TestWorld world;
    for (bool guideFirst : {false, true}) {
        SCOPED_TRACE(guideFirst ? "guide first" : "open first");
        // Both passes fill the same feature, so without this reset the second would start with an
        // entry already complete and prove nothing about its own order.
        Common::Services::ResetAll();
        std::vector<int> opened;
        int guided = 0;
        const Shell::MenuEntry open{[&opened](int param) {
                                        opened.push_back(param);
                                        return true;
                                    },
                                    [] { return true; }, {}};
        // Counts its calls and answers true; it ignores the button, so the test can pass nullptr.
        const Shell::MenuEntry guide{{}, {}, [&guided](engine::Button*) { return ++guided > 0; }};
        Shell::IMenuFeatures& table = Shell::MenuTable();
        table.Register(MenuFeature::DailyBonus, guideFirst ? guide : open);
        table.Register(MenuFeature::DailyBonus, guideFirst ? open : guide);

        Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
        EXPECT_TRUE(features.Open(MenuFeature::DailyBonus, 4));
        EXPECT_TRUE(features.BadgeDue(MenuFeature::DailyBonus));
        EXPECT_TRUE(features.Guide(MenuFeature::DailyBonus, nullptr));
        EXPECT_EQ(opened, std::vector<int>{4});
        EXPECT_EQ(guided, 1);

        EXPECT_FALSE(features.Open(MenuFeature::Garden));
        EXPECT_FALSE(features.BadgeDue(MenuFeature::Garden));
        EXPECT_FALSE(features.Guide(MenuFeature::Garden, nullptr));
    }
    // A reset drops the entries with the table.
    Common::Services::ResetAll();
    EXPECT_FALSE(Shell::MenuTable().Open(MenuFeature::DailyBonus));
}

TEST(MenuTable, ALevelOpenerTakesTheLevelButtons) {
    test_world::TestWorld world;
    std::vector<int> levels;
    Shell::MenuTable().RegisterLevelOpener([&levels](int levelId) { levels.push_back(levelId); });
    // The opener went in through MenuTable() but is called through the service, so 12 reaches
    // levels when both lead to the same table.
    Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(12);
    EXPECT_EQ(levels, std::vector<int>{12});
}

}  // namespace
