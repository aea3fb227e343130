/*
 * Checks how the daily features join the menu's shared feature table and the services around it.
 * The table is provided first, then ProvideDailyFeatures adds its entries and Earlier adds a plant
 * entry and a level opener. Calls then go through the table or a service, and the tests look at
 * the panel that opened or at what the callbacks recorded.
 */
#include "features/daily_menu/menu_features.h"

#include <gtest/gtest.h>

#include <vector>

#include "features/daily_coins/shop_panel.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "ui/menu_services.h"
#include "ui/reward_services.h"
#include "tests/features/daily_common/daily_panel_fixture.h"

namespace daily_test {
namespace {

using Shell::MenuFeature;

// What other features registered in the table: the plant's entry, and a level opener.
struct Earlier {
    std::vector<MenuFeature> opened;
    std::vector<int> levels;
    void Register(Shell::IMenuFeatures& table) {
        // The callbacks capture this Earlier and write into its vectors, so it has to outlive the
        // table that holds them.
        table.Register(MenuFeature::Plant, {[this](int) {
                                                opened.push_back(MenuFeature::Plant);
                                                return true;
                                            },
                                            [] { return true; }, {}});
        table.RegisterLevelOpener([this](int levelId) { levels.push_back(levelId); });
    }
};

class MenuFeaturesTest : public DailyPanelFixture {
protected:
    void TearDown() override {
        // Withdrawn before the base tears down the world, and while the fixture member that the
        // table's callbacks point to still exists.
        Common::Services::Withdraw<Shell::IMenuFeatures>();
        Common::Services::Withdraw<UI::IPlayPanelOpener>();
        DailyPanelFixture::TearDown();
    }
    Earlier earlier;
};

TEST_F(MenuFeaturesTest, DailyFeaturesOpenTheirPanelsAndTheOthersGoToTheirOwnEntries) {
    Common::Services::Provide<Shell::IMenuFeatures, Shell::IMenuFeatures>();
    Daily::ProvideDailyFeatures();
    earlier.Register(Shell::MenuTable());
    Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();

    EXPECT_TRUE(features.Open(MenuFeature::LuckyWheel));
    eng.Step();
    auto* wheel = canvas->GetComponentInChildren<UI::LuckyWheel>(true);
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->IsShown());
    // The wheel was opened by its own entry; the plant's callback has not run.
    EXPECT_TRUE(earlier.opened.empty());

    EXPECT_TRUE(features.Open(MenuFeature::Plant));
    EXPECT_EQ(earlier.opened, std::vector<MenuFeature>{MenuFeature::Plant});
    EXPECT_TRUE(features.BadgeDue(MenuFeature::Plant));
    features.OpenLevel(7);
    EXPECT_EQ(earlier.levels, std::vector<int>{7});

    // A first day: the sign-in and the free coins are due, the wheel has no spins stored.
    EXPECT_TRUE(features.BadgeDue(MenuFeature::Shop));
    EXPECT_FALSE(features.BadgeDue(MenuFeature::LuckyWheel));
    // The play-panel service ends at the same level opener as OpenLevel, so 3 is recorded after
    // the earlier 7.
    Common::Services::Get<UI::IPlayPanelOpener>().OpenPlayPanel(3);
    EXPECT_EQ(earlier.levels, (std::vector<int>{7, 3}));
}

// A free-coins view taken in the shop redraws the menu's own free-coins button through the
// menu's service, with no menu scene behind it.
TEST_F(MenuFeaturesTest, AFreeCoinsViewRedrawsTheMenusFreeCoinsButton) {
    struct Menu final : UI::IMainMenuTargets {
        int redrawn = 0;
        void InitDailyCoinsBtn() override { ++redrawn; }
    } menu;
    // Puts the local menu in place as the service until the test ends. Being declared after the
    // menu, the scope is destroyed before it.
    Common::Services::Scope<UI::IMainMenuTargets> menuScope{menu};
    Common::Services::Provide<Shell::IMenuFeatures, Shell::IMenuFeatures>();
    Daily::ProvideDailyFeatures();
    Common::Services::Get<UI::Panel::IFreeCoinsListener>().OnFreeCoinsChanged();
    // One notice gives exactly one redraw.
    EXPECT_EQ(menu.redrawn, 1);
    Common::Services::Withdraw<UI::Panel::IFreeCoinsListener>();
}

}  // namespace
}  // namespace daily_test
