/*
 * Drives the shop's free-coins button through a scripted ad and checks the payout, the pause that
 * follows and the limit toast. A view lowers the stored count and starts a 120-second pause, and
 * the button's label counts that pause down. StepSeconds moves the wall clock together with the
 * frames, so label and stored moment can be compared to the second. The last test measures the
 * turning glow behind the button.
 */
#include "features/daily_coins/shop_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/settings_store_manager.h"
#include "features/daily_coins/free_coins_rules.h"
#include "tests/features/daily_common/daily_panel_fixture.h"
#include "ui/reward_panel.h"

namespace daily_test {
namespace {

using Store = Common::SettingsStoreManager;

class ShopPanelTest : public DailyPanelFixture {
protected:
    UI::Panel::ShopPanel* Open() {
        auto* shop = Common::PanelManager::Instance().Show<UI::Panel::ShopPanel>();
        eng.Step();
        return shop;
    }
    static std::string Label(UI::Panel::ShopPanel& shop) { return shop.freeCoinsLabel->GetText(); }
};

TEST_F(ShopPanelTest, AViewPaysOnceStartsThePauseAndReopeningKeepsOneCountdown) {
    ads.fake.ready = true;
    UI::Panel::ShopPanel* shop = Open();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->viewsLeftText->GetText(), "5");
    EXPECT_TRUE(shop->freeCoinsBtn->Interactable());
    EXPECT_FALSE(shop->CountdownRunning());

    shop->freeCoinsBtn->Click();
    ASSERT_NE(UI::Panel::RewardPanel::Live(), nullptr);
    EXPECT_EQ(UI::Panel::RewardPanel::Live()->CurrentParam().rewardData.number1, Daily::kFreeCoinsAmount);
    EXPECT_FALSE(UI::Panel::RewardPanel::Live()->CurrentParam().canDoubleClaim);
    EXPECT_EQ(Store::GetDailyCoinsCount(), 4);
    EXPECT_TRUE(shop->CountdownRunning());
    EXPECT_FALSE(shop->freeCoinsBtn->Interactable());
    EXPECT_EQ(Label(*shop), "02:00");
    shop->freeCoinsBtn->Click();  // not interactable: a click by code still pays nothing
    EXPECT_EQ(Store::GetDailyCoinsCount(), 4);

    StepSeconds(30.0);
    shop->Hide();
    eng.Step();
    EXPECT_FALSE(shop->CountdownRunning()) << "closing the panel ends its countdown";
    shop = Open();
    EXPECT_TRUE(shop->CountdownRunning());
    // The pause is 120 seconds and 30 had passed before the panel closed, which leaves 90.
    EXPECT_EQ(Label(*shop), "01:30") << "the pause counts from the stored moment";
    StepSeconds(1.0);
    EXPECT_EQ(Label(*shop), "01:29") << "one countdown ticks once a second";

    // Together with the 30 and the 1 before, this makes 121 seconds since the view, just past the
    // pause.
    StepSeconds(90.0);
    EXPECT_FALSE(shop->CountdownRunning());
    EXPECT_TRUE(shop->freeCoinsBtn->Interactable());
    EXPECT_EQ(Label(*shop), "Watch");
}

TEST_F(ShopPanelTest, AfterTheLastViewAPressShowsTheLimitToast) {
    ads.fake.ready = true;
    // With no views left the button still takes the press, as the toast is its answer. The ad is
    // ready, so the empty list of shown ads proves that the limit is checked first.
    Store::SetDailyCoinsCount(0);
    UI::Panel::ShopPanel* shop = Open();
    shop->freeCoinsBtn->Click();
    EXPECT_TRUE(ads.fake.shown.empty());
    ASSERT_EQ(toasts.fake.texts.size(), 1u);
    EXPECT_EQ(toasts.fake.texts[0], "Today has reached the limit. Please come back tomorrow!");
}

TEST_F(ShopPanelTest, TwoPressesBeforeTheAdPaysPayOnce) {
    ads.fake.ready = true;
    // The fake ad now keeps each payout in pending, which leaves the button open for a second
    // press.
    ads.fake.payAtOnce = false;
    UI::Panel::ShopPanel* shop = Open();
    shop->freeCoinsBtn->Click();
    shop->freeCoinsBtn->Click();
    ASSERT_EQ(ads.fake.pending.size(), 2u);
    for (auto& pay : ads.fake.pending) pay();
    // Both payouts ran, yet the count went from 5 to 4 and not to 3.
    EXPECT_EQ(Store::GetDailyCoinsCount(), 4);
}

TEST_F(ShopPanelTest, TheGlowTurnsAtAConstantSpeed) {
    UI::Panel::ShopPanel* shop = Open();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->freeCoinsGlow.Live());
    engine::Transform& glow = shop->freeCoinsGlow->GetTransform();
    const float start = glow.LocalEulerZ();
    // Turned angle after each step, as a multiple of 36 degrees a second.
    const struct {
        // Steps add up while the angle is counted from the start: 0.25 + 0.25 + 0.5 seconds make 1
        // second, so 36 degrees. The last row reaches 11.25 seconds, 405 degrees, which is
        // compared as 45.
        double step;
        float turned;
    } cases[] = {{0.25, 9.f}, {0.25, 18.f}, {0.5, 36.f}, {1.25, 81.f}, {9.0, 405.f}};
    for (const auto& c : cases) {
        StepSeconds(c.step);
        float turned = std::fmod(glow.LocalEulerZ() - start, 360.f);
        // fmod keeps the sign of its first argument, so a wrapped angle can come out negative.
        if (turned < 0.f) turned += 360.f;
        SCOPED_TRACE(c.turned);
        EXPECT_NEAR(turned, std::fmod(c.turned, 360.f), 2.f);
    }
}

}  // namespace
}  // namespace daily_test
