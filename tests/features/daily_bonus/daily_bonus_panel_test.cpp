/*
 * Drives the daily reward panel as a player would: open it, wait out the opening, press a claim
 * button, then check coins, the stored claim count and the cells. Both the plain claim and the
 * doubled claim behind an ad pay for the same day, so whichever comes first closes it for the
 * other. Tests steer the fake ad service and the wall clock, and edit the static day table before
 * opening, as the panel binds its cell on opening.
 */
#include "features/daily_bonus/daily_bonus.h"

#include <gtest/gtest.h>

#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/ui/ui_look.h"
#include "tests/features/daily_common/daily_panel_fixture.h"

namespace daily_test {
namespace {

using Store = Common::SettingsStoreManager;

class DailyBonusPanelTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        // Comes after the base setup, and gives tests a full day table to work from, since two of
        // them edit it in place.
        ASSERT_TRUE(Common::Loader::LoadDefaultConfiguration());
    }
    // Steps two frames after showing, so the panel has started before a test reads it. The pointer
    // is dead once the panel's object is destroyed; call this again then.
    UI::Panel::DailyBonus* Open() {
        auto* panel = Common::PanelManager::Instance().Show<UI::Panel::DailyBonus>();
        eng.Step(2);
        return panel;
    }
    static int Coins() { return Common::Global::Config::save.coin; }
};

TEST_F(DailyBonusPanelTest, ThePlainClaimAndALateDoubledAdPayTodaysCellOnce) {
    // Holds the ad's reward back in `pending` until the test runs the callback itself.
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
    // The cell was already claimed for today, so this late callback must change neither the coins
    // nor the count.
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
    // -1 means that no cell is on offer, here because today's was just claimed.
    EXPECT_EQ(panel->BoundCell(), -1);
    EXPECT_TRUE(panel->rewardList[0]->locked->IsActiveSelf());
    EXPECT_FALSE(panel->IsShown()) << "the claim closes the panel";

    // The next cell follows the number of claims, not the days gone by: after one claim it is cell
    // 1, although three days have passed.
    engine::WallClock::Advance(engine::TimeSpan(3, 0, 0, 0));  // days skipped do not break the cycle
    // Removes the old panel so that Open binds a new one against the new date.
    engine::DestroyImmediate(panel->GetGameObject());
    panel = Open();
    EXPECT_EQ(panel->BoundCell(), 1);
}

TEST_F(DailyBonusPanelTest, AShortDayTableOffersNoClaim) {
    // The calendar needs seven rows; with six it offers nothing, and even a direct Claim is
    // refused without counting.
    Common::Global::Config::dailyBonusConfigTable.resize(6);
    UI::Panel::DailyBonus* panel = Open();
    EXPECT_EQ(panel->BoundCell(), -1);
    EXPECT_FALSE(UI::Panel::DailyBonus::CanReceiveRewards());
    EXPECT_FALSE(panel->Claim(0, 1));
    EXPECT_EQ(Store::GetSignNum(), 0);
}

TEST_F(DailyBonusPanelTest, TheFlyingRewardsAreCopiesOfTheirSlots) {
    ads.fake.ready = true;
    Config::RewardData& row = Common::Global::Config::dailyBonusConfigTable[0];
    // A reward of 0 leaves the first slot empty. The edit goes through a reference into the table,
    // so it must come before Open.
    row.reward1 = 0;  // the second slot's reward flies for itself
    row.reward2 = 101;
    row.number2 = 2;
    UI::Panel::DailyBonus* panel = Open();
    ASSERT_NE(panel, nullptr);
    StepSeconds(1.6);
    panel->claimBtn->Click();
    UI::Panel::DailyRewardItem* cell = panel->rewardList[0].Get();
    ASSERT_NE(cell, nullptr);
    engine::GameObject* slot = cell->dailyRewards[1].root.Get();
    ASSERT_NE(slot, nullptr);
    // The copy is looked up under the slot's own parent, by the slot's name with "Fly" added.
    engine::GameObject& beside = slot->GetTransform().Parent()->GetGameObject();
    engine::GameObject* copy = engine::ui::FindNode(beside, slot->Name() + "Fly");
    ASSERT_NE(copy, nullptr) << "the slot is copied beside itself";
    EXPECT_EQ(engine::ui::FindNode(beside, "Reward0Fly"), nullptr) << "an empty slot flies nothing";
    auto* icon = copy->GetComponent<engine::ui::Image>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Sprite(), cell->dailyRewards[1].icon->Sprite());
    engine::GameObject* amount = engine::ui::FindNode(*copy, "Text");
    ASSERT_NE(amount, nullptr) << "the copy carries the slot's amount";
    ASSERT_NE(amount->GetComponent<engine::Text>(), nullptr);
    // The amount comes from number2 above.
    EXPECT_EQ(amount->GetComponent<engine::Text>()->GetText(), "x2");
}

}  // namespace
}  // namespace daily_test
