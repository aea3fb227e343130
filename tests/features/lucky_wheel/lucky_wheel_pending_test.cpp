// A spin is spent at once, so its drawn reward is stored with it: a spin cut off by a scene
// switch (or a quit) is paid at the next start, and a spin whose pop-up was claimed is never
// paid twice.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/random.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "platform/analytics.h"
#include "tests/features/daily_common/daily_panel_fixture.h"
#include "ui/reward_panel.h"

namespace daily_test {
namespace {

using Store = Common::SettingsStoreManager;
using UI::LuckyWheel;
using UI::Panel::RewardPanel;

// Each test starts with 1000 coins and the scripted spin is worth 100, so the coin count tells how
// often a spin was paid: 1100 is once, 1200 is twice or one doubled claim.
class LuckyWheelPendingTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        ASSERT_TRUE(Common::Loader::LoadDefaultConfiguration());
        // Events left by an earlier test would otherwise be able to satisfy the check on the last
        // event.
        platform::Analytics::Clear();
        Store::SetFreeTimes(1);
        Store::SetTotalTimes(4);
        Common::Global::Config::save.coin = 1000;
    }
    // Spins the wheel once onto row 3 (100 coins).
    LuckyWheel& SpinOntoHundredCoins() {
        const auto& rows = Common::Global::Config::luckyWheelConfig.rewards;
        int sum = 0;
        for (const auto& row : rows) sum += row.weight;
        // The weights of the first two rows add up to the first value that draws the third, whose
        // id is 3.
        const int below = rows.at(0).weight + rows.at(1).weight;
        // The old script ends before the new one is built, so a second spin in the same test
        // starts with fresh values.
        script_.reset();
        script_.emplace(std::vector<double>{engine::Random::ScriptFor(below, 0, sum), engine::Random::ScriptFor(9, 8, 11)});
        LuckyWheel* wheel = Common::PanelManager::Instance().Show<LuckyWheel>();
        EXPECT_NE(wheel, nullptr);
        eng.Step();
        wheel->startButton->Click();
        EXPECT_TRUE(wheel->IsSpinning());
        return *wheel;
    }
    // Gives null both when there is no pop-up and when one exists but is hidden, so callers need a
    // single check.
    static RewardPanel* ShownPopup() {
        RewardPanel* popup = RewardPanel::Live();
        return popup && popup->IsShown() ? popup : nullptr;
    }
    static int Coins() { return Common::Global::Config::save.coin; }

    // Held by the fixture so that the scripted values stay in force after SpinOntoHundredCoins
    // returns.
    std::optional<engine::ScopedRandomScript> script_;
};

TEST_F(LuckyWheelPendingTest, ASpinCutOffByASceneSwitchIsPaidOnceAtTheNextStart) {
    SpinOntoHundredCoins();
    EXPECT_EQ(Store::GetFreeTimes(), 0) << "the spin is spent at once";
    StepSeconds(2.0);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
    // Waits longer than a whole spin, to show that the spin cut off by the switch neither opens a
    // pop-up nor pays later by itself.
    StepSeconds(LuckyWheel::kSpinSeconds + 1.0);
    EXPECT_EQ(ShownPopup(), nullptr);
    EXPECT_EQ(Coins(), 1000);
    ASSERT_TRUE(LuckyWheel::PendingReward().has_value());
    EXPECT_EQ(LuckyWheel::PendingReward()->id, 3);

    // The next start.
    EXPECT_TRUE(LuckyWheel::PayPendingSpin());
    EXPECT_EQ(Coins(), 1100);
    EXPECT_TRUE(platform::Analytics::LastEvent("Wheel_Claim_3"));
    EXPECT_FALSE(Store::HasKey(LuckyWheel::PendingRewardKey));
    // Written at once, and not again at the start after.
    EXPECT_EQ(Common::Save::LoadSaveData().coin, 1100);
    EXPECT_FALSE(LuckyWheel::PayPendingSpin());
    EXPECT_EQ(Coins(), 1100);
}

TEST_F(LuckyWheelPendingTest, AClaimedSpinIsNotPaidAgainAtTheNextStart) {
    const struct {
        bool doubled;
        int coins;
    } cases[] = {{false, 1100}, {true, 1200}};
    // Both passes begin at 1000 coins with a new free spin. A plain claim adds 100 and a doubled
    // one 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doubled);
        Common::Global::Config::save.coin = 1000;
        Store::SetFreeTimes(1);
        SpinOntoHundredCoins();
        StepSeconds(LuckyWheel::kSpinSeconds + 0.7);
        RewardPanel* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        // Still owed while the pop-up waits for the player.
        EXPECT_TRUE(LuckyWheel::PendingReward().has_value());
        StepSeconds(3.0);
        (c.doubled ? popup->doubleClaimBtn : popup->claimBtn)->Click();
        // Checked before another frame is stepped: the click itself must both pay and clear the
        // stored reward, so that a quit while the pop-up closes cannot lead to a second payment.
        EXPECT_EQ(Coins(), c.coins);
        EXPECT_FALSE(LuckyWheel::PendingReward().has_value());
        StepSeconds(3.0);
        EXPECT_EQ(ShownPopup(), nullptr);
        EXPECT_FALSE(LuckyWheel::PayPendingSpin());
        EXPECT_EQ(Coins(), c.coins);
    }
}

TEST_F(LuckyWheelPendingTest, AnUnpaidSpinIsPaidBeforeTheNextSpinTakesItsPlace) {
    SpinOntoHundredCoins();
    StepSeconds(1.0);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
    canvas = &engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // The panel manager drops the panels of the old scene before it is given the new canvas; the
    // next spin then shows a wheel on that canvas.
    Common::PanelManager::Instance().Clear();
    Common::PanelManager::Instance().Init(*canvas);
    Store::SetFreeTimes(1);
    // There is a single key for a pending reward, so the second spin would overwrite the first
    // one's. The first is therefore paid during this call, giving 1100, and the claim below brings
    // 1200.
    SpinOntoHundredCoins();
    EXPECT_EQ(Coins(), 1100) << "the first spin's reward";
    StepSeconds(LuckyWheel::kSpinSeconds + 0.7);
    ASSERT_NE(ShownPopup(), nullptr);
    StepSeconds(3.0);
    ShownPopup()->claimBtn->Click();
    EXPECT_EQ(Coins(), 1200);
    EXPECT_FALSE(LuckyWheel::PayPendingSpin());
}

TEST_F(LuckyWheelPendingTest, AStoreWithoutOrWithABrokenPendingRewardPaysNothing) {
    // The first call finds no key at all; the loop then covers stored text that is empty, not
    // JSON, JSON but no object, and an object whose values are refused.
    EXPECT_FALSE(LuckyWheel::PayPendingSpin());
    for (const char* text : {"", "not json", "[1, 2]", R"({"id": 1, "reward1": 5000, "number1": 1})"}) {
        SCOPED_TRACE(text);
        Store::SetString(LuckyWheel::PendingRewardKey, text);
        EXPECT_FALSE(LuckyWheel::PayPendingSpin());
        // A broken entry is removed as well as refused, so it is not read again at each start.
        EXPECT_FALSE(Store::HasKey(LuckyWheel::PendingRewardKey));
        EXPECT_EQ(Coins(), 1000);
    }
}

}  // namespace
}  // namespace daily_test
