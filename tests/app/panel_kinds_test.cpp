// Every panel class of the game, made by the panel manager on the menu's own UI root: the
// panel is built from its look, bound as it is made (no node of its look is missing) and
// carries the kind its class declares.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/pause_panel.h"
#include "core/global.h"
#include "core/save.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "features/collect_bubble/collect_bubbles_panel.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/penguin_race/penguin_race_panels.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "features/plant/plant_panel.h"
#include "features/star_rewards/stage_rewards.h"
#include "features/wow_challenge/wow_challenge_panel.h"
#include "garden/bag_panel.h"
#include "garden/garden_guide_panel.h"
#include "garden/garden_shop_panel.h"
#include "services/choose_account_panel.h"
#include "services/cloud_save_panel.h"
#include "shell/level/battle_panels.h"
#include "shell/level/booster_item.h"
#include "shell/level/health_system.h"
#include "shell/level/play_panel.h"
#include "shell/menu/setting_panel.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_panel.h"

namespace {

namespace fs = std::filesystem;

// Brings up the whole game on a throwaway data folder with the Main scene loaded, since the panels
// are requested from a running menu. Much of what it touches is process-wide (clock, scenes,
// templates, save), so SetUp clears what an earlier test may have left and TearDown undoes its own
// changes.
class PanelKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Removing the folder first covers a reused id whose earlier run never reached TearDown.
        data = fs::temp_directory_path() / ("panel_kinds_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        // A fixed noon keeps anything that depends on the date the same on every run.
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        app::Options options;
        // Main is loaded directly below, without the loading step that would end the start-up ad's
        // chance. With no fill that ad cannot show and hold the time scale at 0.
        options.adsMode = "app_open=no_fill";
        std::string error;
        // Set-up returns the name of the first scene, and its error text is printed if that is not
        // Login. A failure here ends SetUp, and gtest then skips the test body but still runs
        // TearDown.
        ASSERT_EQ(app::SetUpGame(options, error), "Login") << error;
        engine::KeyValueStore::SetInt("init", 1);
        // Starts from a fresh save so that only the level differs from the defaults, then writes
        // it out before Main loads.
        Common::Global::Config::save = Common::Save{};
        Common::Global::Config::save.curLevelId = 12;
        Common::Global::Config::save.WriteData();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
    }
    void TearDown() override {
        // Tweens go before the world is cleared, so none is left to act on an object that no
        // longer exists.
        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        engine::WallClock::SetOverride(std::nullopt);
        Common::Global::Config::save = Common::Save{};
        // The data path is put back before the folder it pointed to is deleted.
        engine::Application::ResetDataPath();
        fs::remove_all(data);
    }

    // Makes panel T through the manager and checks what it made.
    template <Common::PanelKind T>
    void Check(const char* name) {
        // All panels run through the same lines, so the class name in the trace is what tells a
        // failure's panel.
        SCOPED_TRACE(name);
        // Capture must start before the panel is requested, because the messages checked below are
        // logged while it is being built.
        engine::ScopedLogCapture log;
        T* panel = Common::PanelManager::Instance().Obtain<T>();
        // A fatal failure returns from this function only, so the test still goes on to the next
        // panel.
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->IsBound());
        EXPECT_EQ(panel->panelType, T::kType);
        // The object must be named after the last part of the look's path: "A/B/Foo" gives "Foo".
        // With no slash, rfind returns npos, and adding 1 wraps it to 0, so the whole string is
        // used.
        EXPECT_EQ(panel->GetGameObject().Name(), std::string(T::kLook).substr(std::string(T::kLook).rfind('/') + 1));
        // A class that declares None has no kind to be looked up by, so only the others must be
        // found under theirs.
        if (T::kType != Common::PanelType::None) {
            EXPECT_EQ(Common::PanelManager::Instance().Find(T::kType), panel);
        }
        for (const auto& entry : log.Sink().Entries()) {
            EXPECT_EQ(entry.text.find("[UI]"), std::string::npos) << entry.text;
            EXPECT_EQ(entry.text.find("missing template"), std::string::npos) << entry.text;
        }
        // A second request finds the same panel.
        EXPECT_EQ(Common::PanelManager::Instance().Obtain<T>(), panel);
    }

    // As a fixture member, the engine exists before SetUp runs and outlives TearDown, both of
    // which rely on a live engine state.
    engine::test::HeadlessEngine eng;
    fs::path data;
};

// SetUp runs once for the whole list, so the panels pile up in one world and each is made with the
// earlier ones still present.
TEST_F(PanelKindsTest, EveryPanelIsMadeFromItsLookBoundAndOfItsKind) {
// The macro passes the type both as template argument and, through #T, as the text for the trace,
// so the two cannot drift apart.
#define CHECK_PANEL(T) Check<T>(#T)
    CHECK_PANEL(UI::Panel::RewardPanel);
    CHECK_PANEL(UI::Panel::TipPanel);
    CHECK_PANEL(UI::NurturingSystem::GardenGuidePanel);
    CHECK_PANEL(UI::NurturingSystem::BagPanel);
    CHECK_PANEL(UI::NurturingSystem::GardenShopPanel);
    CHECK_PANEL(UI::Panel::GuardBubblePlanetPanel);
    CHECK_PANEL(UI::Panel::ChallengePanel);
    CHECK_PANEL(UI::Panel::PenguinComeHomePanel);
    CHECK_PANEL(UI::Panel::PenguinRacePanel);
    CHECK_PANEL(UI::DailyTask);
    CHECK_PANEL(UI::Panel::ShopPanel);
    CHECK_PANEL(UI::Panel::DailyBonus);
    CHECK_PANEL(UI::Panel::PlantPanel);
    CHECK_PANEL(UI::StageRewards);
    CHECK_PANEL(UI::Panel::WowChallengePanel);
    CHECK_PANEL(UI::Panel::CollectBubblesPanel);
    CHECK_PANEL(UI::LuckyWheel);
    CHECK_PANEL(Shell::ShoppingPanel);
    CHECK_PANEL(Shell::LevelPausePanel);
    CHECK_PANEL(Shell::GuidePanel);
    CHECK_PANEL(Shell::ContinuePanel);
    CHECK_PANEL(Shell::RetryPanel);
    CHECK_PANEL(Shell::WinPanel);
    CHECK_PANEL(Shell::SpecialVictoryPanel);
    CHECK_PANEL(UI::Panel::HealthPanel);
    CHECK_PANEL(Shell::PlayPanel);
    CHECK_PANEL(Shell::SettingPanel);
    CHECK_PANEL(Shell::LocalizationPanel);
    CHECK_PANEL(Battle::PausePanel);
    CHECK_PANEL(Battle::OutcomePanel);
    CHECK_PANEL(CloudSavePanel);
    CHECK_PANEL(ChooseAccountPanel);
#undef CHECK_PANEL
}

}  // namespace
