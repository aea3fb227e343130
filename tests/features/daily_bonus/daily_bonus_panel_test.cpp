#include "features/daily_bonus/daily_bonus.h"

#include <gtest/gtest.h>

#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "tests/features/daily_common/daily_panel_fixture.h"

namespace daily_test {
namespace {

using Store = Common::SettingsStoreManager;

class DailyBonusPanelTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        ASSERT_TRUE(Common::Loader::LoadDefaultConfiguration());
    }
    UI::Panel::DailyBonus* Open() {
        auto* panel = Common::PanelManager::Instance().Show<UI::Panel::DailyBonus>();
        eng.Step(2);
        return panel;
    }
    static int Coins() { return Common::Global::Config::save.coin; }
};

TEST_F(DailyBonusPanelTest, ThePlainClaimAndALateDoubledAdPayTodaysCellOnce) {
    ads.fake.payAtOnce = false;
    UI::Panel::DailyBonus* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(UI::Panel::DailyBonus::CanReceiveRewards());
    EXPECT_EQ(panel->BoundCell(), 0);
    EXPECT_TRUE(panel->rewardList[0]->selected->IsActiveInHierarchy());
    StepSeconds(1.6);  // both buttons are up after the opening
    const int before = Coins();
    const int day1 = Common::Global::Config::dailyBonusConfigTable[0].number1;

    panel->doubleClaimBtn->Click();  // the ad is still playing
    panel->claimBtn->Click();
    EXPECT_EQ(Coins(), before + day1);
    EXPECT_EQ(Store::GetSignNum(), 1);
    ASSERT_EQ(ads.fake.pending.size(), 1u);
    ads.fake.pending[0]();  // the ad pays after the plain claim
    EXPECT_EQ(Coins(), before + day1) << "the day is paid once";
    EXPECT_EQ(Store::GetSignNum(), 1);
    EXPECT_FALSE(UI::Panel::DailyBonus::CanReceiveRewards());
}

TEST_F(DailyBonusPanelTest, TheDoubledClaimPaysTwiceAndTheNextDayOffersTheNextCell) {
    ads.fake.ready = true;
    UI::Panel::DailyBonus* panel = Open();
    StepSeconds(1.6);
    const int before = Coins();
    panel->doubleClaimBtn->Click();
    EXPECT_EQ(Coins(), before + 2 * Common::Global::Config::dailyBonusConfigTable[0].number1);
    EXPECT_EQ(panel->BoundCell(), -1);
    EXPECT_TRUE(panel->rewardList[0]->locked->IsActiveSelf());
    EXPECT_FALSE(panel->IsShown()) << "the claim closes the panel";

    engine::WallClock::Advance(engine::TimeSpan(3, 0, 0, 0));  // days skipped do not break the cycle
    engine::DestroyImmediate(panel->GetGameObject());
    panel = Open();
    EXPECT_EQ(panel->BoundCell(), 1);
}

TEST_F(DailyBonusPanelTest, AShortDayTableOffersNoClaim) {
    Common::Global::Config::dailyBonusConfigTable.resize(6);
    UI::Panel::DailyBonus* panel = Open();
    EXPECT_EQ(panel->BoundCell(), -1);
    EXPECT_FALSE(UI::Panel::DailyBonus::CanReceiveRewards());
    EXPECT_FALSE(panel->Claim(0, 1));
    EXPECT_EQ(Store::GetSignNum(), 0);
}

}  // namespace
}  // namespace daily_test
