// The level flow's rules at their edges: a streak fall in play survives a restart, a coin
// balance of exactly the continue's price buys it, and a win of the last level keeps the
// current level on it.

#include <gtest/gtest.h>

#include <string>

#include "core/constant.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/level/battle_panels.h"
#include "shell/level/streak_bonus_system.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using Streak = Common::StreakBonusSystem;

class RuleEdgesTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Common::Global::Config::save = Common::Save{};
        Common::EventCenter::Clear();
        platform::Analytics::Clear();
        Common::Global::BattleData::levelId = 30;
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
    }
    // The keeper as a new start of the game makes it: from what is stored, at the clock's time.
    Streak& Restart() {
        engine::World::Clear();
        return Streak::Instance();
    }
    // A continue panel on a fresh canvas, as a new battle scene has it: never opened.
    Shell::ContinuePanel& FreshContinuePanel() {
        engine::World::Clear();
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        Common::PanelManager::Instance().Init(canvas);
        Shell::ContinuePanel* panel = Common::PanelManager::Instance().Obtain<Shell::ContinuePanel>();
        EXPECT_NE(panel, nullptr);
        EXPECT_EQ(panel->openCount, 0);
        return *panel;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

// A fall while the game runs restarts the interval from its own time; the next start must
// not count the same half hour again.
TEST_F(RuleEdgesTest, AStreakFallInPlayIsNotCountedAgainAtTheNextStart) {
    Common::SettingsStoreManager::SetInt(Streak::StreakCountKey, 2);
    Common::SettingsStoreManager::SetDate(Streak::LastStreakBonusTime, engine::WallClock::Now());
    ASSERT_EQ(Restart().StreakCount(), 2);
    engine::WallClock::Advance(engine::TimeSpan::FromSeconds(Streak::streakInterval + 1));
    eng.Step();
    ASSERT_EQ(Streak::Instance().StreakCount(), 1) << "the fall in play";

    Streak& again = Restart();
    EXPECT_EQ(again.StreakCount(), 1);
    EXPECT_EQ(again.SecondsLeft(), static_cast<int>(Streak::streakInterval));
    engine::WallClock::Advance(engine::TimeSpan::FromMinutes(20));
    EXPECT_EQ(Restart().StreakCount(), 1) << "twenty minutes after the fall";
}

// No price is ever a round balance by chance: these balances hit the price of one opening
// exactly, after buying the openings before it.
TEST_F(RuleEdgesTest, ABalanceOfExactlyTheContinuePriceBuysIt) {
    struct Case {
        int coins;
        int exactOpening;  // the opening whose price is all the coins left
    } cases[] = {{600, 1}, {600 + 1200, 2}, {600 + 1200 + 1800, 3}};
    Common::Save& save = Common::Global::Config::save;
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        platform::Analytics::Clear();
        save.coin = c.coins;
        Shell::ContinuePanel& panel = FreshContinuePanel();
        for (int opening = 1; opening <= c.exactOpening; ++opening) {
            panel.Init();
            ASSERT_TRUE(panel.playOnCoinsBtn.Live());
            EXPECT_TRUE(panel.playOnCoinsBtn->Interactable()) << "opening " << opening;
            panel.playOnCoinsBtn->Click();
        }
        EXPECT_EQ(save.coin, 0);
        EXPECT_TRUE(platform::Analytics::EventsNamed("Bankrupt").empty());
        panel.Init();
        EXPECT_FALSE(panel.playOnCoinsBtn->Interactable()) << "nothing left for the next price";
        EXPECT_EQ(platform::Analytics::EventsNamed("Bankrupt").size(), 1u);
    }
}

// The current level is the next one to win; past the last level there is none, so the
// last level stays current and is reported as such.
TEST_F(RuleEdgesTest, AWinOfTheLastLevelKeepsItCurrent) {
    constexpr int kLast = Common::Constant::GamePlayConfig::MaxLevel;
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IPlanetStars, testing_support::FakePlanetStars> planet;
    Common::Save& save = Common::Global::Config::save;
    save.curLevelId = kLast;
    EXPECT_TRUE(save.AddAndSaveLevelData(kLast, 2)) << "a first pass";
    EXPECT_EQ(save.curLevelId, kLast);
    ASSERT_FALSE(ads.fake.levelReports.empty());
    EXPECT_EQ(ads.fake.levelReports.back(), kLast);
    EXPECT_EQ(planet.fake.stars, 2);
    ASSERT_EQ(save.levelData.size(), 1u);
    EXPECT_EQ(save.levelData[0].levelId, kLast);
}

}  // namespace
