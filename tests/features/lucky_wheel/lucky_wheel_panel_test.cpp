/*
 * Drives the lucky wheel through its buttons on simulated frames and checks what a spin costs,
 * where the wheel stops and what opens afterwards. The free and total spin counts live in the
 * settings store, and the tests write them before they first show the wheel. After each showing
 * one frame is stepped before the buttons are read or clicked. A finished spin closes the wheel
 * and opens the reward pop-up, so a test that spins again hides the pop-up and shows the wheel
 * anew.
 */
#include "features/lucky_wheel/lucky_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/random.h"
#include "tests/features/daily_common/daily_panel_fixture.h"
#include "ui/reward_panel.h"

namespace daily_test {
namespace {

using Store = Common::SettingsStoreManager;

class LuckyWheelPanelTest : public DailyPanelFixture {
protected:
    // The tables are global, so they are loaded again for each test; otherwise the test that
    // clears the reward table would leave it empty for the next one.
    void SetUp() override {
        DailyPanelFixture::SetUp();
        ASSERT_TRUE(Common::Loader::LoadDefaultConfiguration());
    }
    UI::LuckyWheel* Open() { return Common::PanelManager::Instance().Show<UI::LuckyWheel>(); }
    static bool StartShown(UI::LuckyWheel& wheel) { return wheel.startButton->GetGameObject().IsActiveInHierarchy(); }
    // Spins, waits for the turn and the pop-up, and returns the wheel's final angle.
    float SpinToTheEnd(UI::LuckyWheel& wheel) {
        wheel.startButton->Click();
        EXPECT_TRUE(wheel.IsSpinning());
        // The extra 0.7 s lets the pop-up open after the wheel has stopped.
        StepSeconds(UI::LuckyWheel::kSpinSeconds + 0.7);
        EXPECT_FALSE(wheel.IsSpinning());
        // The angle keeps its whole turns, so nine turns read as about 3240 and not as 0.
        return wheel.wheel->GetTransform().LocalEulerZ();
    }
};

TEST_F(LuckyWheelPanelTest, FreeSpinsFirstThenAdSpinsUntilNoneIsLeft) {
    Store::SetFreeTimes(1);
    Store::SetTotalTimes(2);
    ads.fake.ready = true;
    UI::LuckyWheel* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    eng.Step();
    ASSERT_EQ(wheel->rewardList.size(), Common::Global::Config::luckyWheelConfig.rewards.size());
    EXPECT_TRUE(wheel->free->IsActiveInHierarchy());
    EXPECT_TRUE(StartShown(*wheel));

    SpinToTheEnd(*wheel);
    EXPECT_EQ(Store::GetFreeTimes(), 0);
    EXPECT_EQ(Store::GetTotalTimes(), 2) << "a free spin uses no ad spin";
    EXPECT_TRUE(ads.fake.shown.empty());
    ASSERT_NE(UI::Panel::RewardPanel::Live(), nullptr);
    EXPECT_TRUE(UI::Panel::RewardPanel::Live()->CurrentParam().canDoubleClaim);
    EXPECT_FALSE(wheel->IsShown()) << "the wheel closes as the pop-up opens";
    UI::Panel::RewardPanel::Live()->Hide();

    // The total count starts at 2 and must read 1 after the first ad spin and 0 after the second.
    for (int left = 1; left >= 0; --left) {
        wheel = Open();
        eng.Step();
        EXPECT_TRUE(wheel->ads->IsActiveInHierarchy());
        ASSERT_TRUE(StartShown(*wheel));
        SpinToTheEnd(*wheel);
        EXPECT_EQ(Store::GetTotalTimes(), left);
        UI::Panel::RewardPanel::Live()->Hide();
    }
    EXPECT_EQ(ads.fake.shown, (std::vector<Common::AdRewardType>{Common::AdRewardType::WheelBonus,
                                                                  Common::AdRewardType::WheelBonus}));
    wheel = Open();
    eng.Step();
    EXPECT_FALSE(StartShown(*wheel)) << "no spins left";
    EXPECT_FALSE(UI::LuckyWheel::CanReceiveRewards());
}

TEST_F(LuckyWheelPanelTest, TheWheelStopsOnTheDrawnSlotAfterEightToTenTurns) {
    Store::SetFreeTimes(5);
    Store::SetTotalTimes(5);
    const auto& rows = Common::Global::Config::luckyWheelConfig.rewards;
    for (int slot : {0, 4, 8}) {
        SCOPED_TRACE(slot);
        // The draw takes the first random value, the turns the second.
        int below = 0;
        // The sum of the weights before the slot is the first value that draws it: with weights 5
        // and 5, slot 1 begins at 5. This needs a slot with a weight above 0.
        for (int i = 0; i < slot; ++i) below += rows[static_cast<size_t>(i)].weight;
        int sum = 0;
        for (const auto& row : rows) sum += row.weight;
        // The limits given here must match the ranges the wheel draws from, and the upper one is
        // exclusive: 9 out of 8 to 10 turns. The script lasts for one pass of the loop.
        engine::ScopedRandomScript script{engine::Random::ScriptFor(below, 0, sum), engine::Random::ScriptFor(9, 8, 11)};
        UI::LuckyWheel* wheel = Open();
        eng.Step();
        EXPECT_FLOAT_EQ(wheel->wheel->GetTransform().LocalEulerZ(), 0.f) << "each showing starts from rest";
        const float end = SpinToTheEnd(*wheel);
        // fmod keeps the sign of its first argument, so a slot at -40 is brought to 320. The wheel
        // then has to stop at 3240 - 320 = 2920.
        float slotAngle = std::fmod(wheel->rewardList[static_cast<size_t>(slot)].root->GetTransform().LocalEulerZ(), 360.f);
        if (slotAngle < 0.f) slotAngle += 360.f;
        EXPECT_NEAR(end, 9 * 360.f - slotAngle, 0.01f);
        EXPECT_EQ(UI::Panel::RewardPanel::Live()->CurrentParam().rewardData.id, slot + 1);
        UI::Panel::RewardPanel::Live()->Hide();
    }
}

TEST_F(LuckyWheelPanelTest, ClosingDuringASpinStillEndsWithThePopup) {
    Store::SetFreeTimes(1);
    Store::SetTotalTimes(1);
    UI::LuckyWheel* wheel = Open();
    eng.Step();
    wheel->startButton->Click();
    StepSeconds(1.0);
    wheel->closeButton->Click();
    // With the second before the close this runs past the end of the spin, so the pop-up must come
    // although the wheel was closed.
    StepSeconds(UI::LuckyWheel::kSpinSeconds);
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_NE(UI::Panel::RewardPanel::Live(), nullptr);
}

TEST_F(LuckyWheelPanelTest, AnEmptyTableDoesNotSpinOrUseASpin) {
    Common::Global::Config::luckyWheelConfig.rewards.clear();
    Store::SetFreeTimes(1);
    Store::SetTotalTimes(3);
    UI::LuckyWheel* wheel = Open();
    eng.Step();
    EXPECT_FALSE(StartShown(*wheel));
    // Called directly, as the hidden start button offers no way to try a spin.
    EXPECT_FALSE(wheel->TurntableReward());
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(Store::GetFreeTimes(), 1);
    EXPECT_EQ(Store::GetTotalTimes(), 3);
}

TEST_F(LuckyWheelPanelTest, NoAdReadyOrAnAdThatDoesNotPayUsesNoSpin) {
    Store::SetFreeTimes(0);
    Store::SetTotalTimes(2);
    UI::LuckyWheel* wheel = Open();
    eng.Step();
    wheel->startButton->Click();
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(Store::GetTotalTimes(), 2);
    ads.fake.ready = true;
    // In this second half an ad can be shown but gives no reward, so the click must still not
    // start a spin.
    ads.fake.payAtOnce = false;
    wheel = Open();
    eng.Step();
    wheel->startButton->Click();
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(Store::GetTotalTimes(), 2);
}

}  // namespace
}  // namespace daily_test
