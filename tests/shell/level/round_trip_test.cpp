// A level's whole round trip on a headless engine: the map's level button opens the play
// panel, its start loads the battle, a scripted shot wins the one-row fixture level, the
// win panel pays its coins and the menu comes back with the play panel of the next level;
// the save on disk holds the stars, the level and the coins.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/bubble_matrix.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/save.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "shell/level/battle_panels.h"
#include "shell/level/level_services.h"
#include "shell/level/play_panel.h"
#include "shell/menu/menu_services.h"
#include "shell/shell.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

class RoundTripTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("round_trip_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "res" / "Levels");
        const fs::path real = fs::path(BUBBLE_SOURCE_DIR) / "resources";
        for (const auto& entry : fs::directory_iterator(real)) {
            if (entry.path().filename() == "Levels") continue;
            fs::create_directory_symlink(entry.path(), root / "res" / entry.path().filename());
        }
        fs::copy_file(fs::path(BUBBLE_SOURCE_DIR) / "tests/battle/scene/fixtures/level0001.json",
                      root / "res/Levels/level0008.json");
        fs::copy_file(real / "Levels/level0009.json", root / "res/Levels/level0009.json");
        engine::Resources::SetRoot(root / "res");
        fs::create_directories(root / "data");
        engine::Application::SetDataPath(root / "data");
        engine::KeyValueStore::Open(root / "data" / "prefs.json");
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Shell::ProvideLevelServices();
        Shell::InstallShell();
        Battle::RegisterBattleScene();
        Common::EventCenter::Clear();
        engine::KeyValueStore::SetInt("init", 1);
        // A player at level 8, whose pass the map follows with the next play panel.
        Common::Global::Config::save = Common::Save{};
        Common::Global::Config::save.curLevelId = 8;
        Common::Global::Config::save.WriteData();
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(root);
    }
    static Shell::PlayPanel* OpenPlayPanel() {
        Shell::PlayPanel* panel = engine::FindObjectOfType<Shell::PlayPanel>();
        return panel && panel->IsShown() ? panel : nullptr;
    }

    engine::test::HeadlessEngine eng;
    fs::path root;
};

TEST_F(RoundTripTest, MapPlayPanelBattleWinPanelAndBackWithTheSaveWritten) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
    eng.Step(2);
    // The level button's call: the play panel opens in place of the battle.
    Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(8);
    ASSERT_TRUE(eng.StepUntil([] { return OpenPlayPanel() != nullptr; }, 120));
    Shell::PlayPanel* panel = OpenPlayPanel();
    EXPECT_EQ(panel->levelId, 8);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Main");
    engine::Button* start = panel->btnList[Shell::PlayPanel::kStart].Get();
    ASSERT_TRUE(eng.StepUntil([&] { return start->GetGameObject().IsActiveInHierarchy(); }, 120));
    start->Click();
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Battle"; }, 120));
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));

    // One shot straight up wins the fixture level.
    const int64_t f = engine::Engine::FramesRun() + 2;
    const std::string text = "frame " + std::to_string(f) + " down 540 1300\n" + "frame " + std::to_string(f + 3) +
                             " move 541 1290\n" + "frame " + std::to_string(f + 6) + " move 540 1280\n" + "frame " +
                             std::to_string(f + 9) + " up 540 1280\n";
    engine::InputScript script = engine::InputScript::Parse(text, "win");
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
        script.Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
    });
    Shell::WinPanel* win = nullptr;
    const bool shown = eng.StepUntil([&] {
        win = engine::FindObjectOfType<Shell::WinPanel>();
        return win && win->IsShown();
    }, 60 * 40);
    engine::Engine::RemoveHook(hook);
    ASSERT_TRUE(shown) << "the shell's win panel replaces the plain outcome panel";
    const int stars = win->starCount;
    EXPECT_GE(stars, 1);
    ASSERT_TRUE(eng.StepUntil([&] { return win->ButtonsUsable(); }, 60 * 10));
    const int coinsBefore = Common::Global::Config::save.coin;
    win->claimBtn->Click();
    EXPECT_EQ(Common::Global::Config::save.coin, coinsBefore + 10 * stars);

    // Back on the map, which plays the pass and then offers the next level.
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Main"; }, 120));
    ASSERT_TRUE(eng.StepUntil([] { return OpenPlayPanel() != nullptr; }, 60 * 10));
    EXPECT_EQ(OpenPlayPanel()->levelId, 9);

    const Common::Save saved = Common::Save::LoadSaveData();
    EXPECT_EQ(saved.curLevelId, 9);
    EXPECT_EQ(saved.coin, coinsBefore + 10 * stars);
    int savedStars = -1;
    for (const auto& level : saved.levelData)
        if (level.levelId == 8) savedStars = level.starCount;
    EXPECT_EQ(savedStars, stars);
}

}  // namespace
