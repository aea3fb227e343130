// After the game's set-up, every template the game opens exists and the nodes its
// components bind are in its look; every text a look names by key is translated.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/mask_panel.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/pause_panel.h"
#include "core/ad_service.h"
#include "core/global.h"
#include "core/services.h"
#include "core/toast_service.h"
#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "shell/debug_panel.h"
#include "shell/level/battle_panels.h"
#include "shell/level/health_system.h"
#include "shell/level/play_panel.h"
#include "shell/menu/menu_services.h"
#include "shell/menu/setting_panel.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"
#include "ui/tip_manager.h"
#include "ui/tip_panel.h"
#include "ui/util.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty data folder and the source tree's resources. The engine is a member, so
// it exists before SetUp runs and outlives TearDown.
class StartupTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        // The folder is removed first because an earlier process with the same id may have left
        // one behind.
        data = fs::temp_directory_path() / ("startup_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        // Looks cached under an earlier test would otherwise be able to stand in for those under
        // the root just set.
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
    }
    void TearDown() override {
        // The world is reset while its data folder still exists, and only then is the folder
        // deleted.
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }

    // Builds a panel kind from its registered look; its component binds its nodes as it wakes.
    template <class T>
    void ExpectPanelBinds(engine::GameObject& parent) {
        // The ASSERTs below leave only this helper, not the test that calls it, so one broken
        // panel does not keep the others from being checked. The trace tells which look a failure
        // belongs to.
        SCOPED_TRACE(T::kLook);
        ASSERT_TRUE(engine::Templates::Has(T::kLook));
        // The failure count runs on across panels, so only the difference over this one creation
        // says anything about T.
        const int before = engine::ui::BindFailureCount();
        T* panel = Common::CreatePanel<T>(&parent);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(engine::ui::BindFailureCount(), before) << "a node the panel binds is missing from its look";
        // Destroyed at once, so that the next panel is built on a canvas without this one.
        engine::DestroyImmediate(panel->GetGameObject());
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(StartupTest, EveryTemplateTheGameOpensExistsAndItsBoundNodesResolve) {
    // Capturing begins before set-up, because the look files are registered during it and their
    // errors would otherwise be missed.
    engine::ScopedLogCapture log;
    std::string error;
    // Default options must lead to the loading scene with the error text left empty.
    const std::string scene = app::SetUpGame(app::Options{}, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(scene, "Login");

    // Every look file reads: none is skipped as broken.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BUBBLE_SOURCE_DIR) / "resources/UI")) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        // A look is registered under its file name without the extension: a file X.json must be
        // found as "UI/X".
        EXPECT_TRUE(engine::Templates::Has("UI/" + entry.path().stem().string())) << entry.path();
    }
    // An empty folder would pass the loop above without checking anything.
    EXPECT_GT(files, 0u);
    EXPECT_FALSE(log.Contains("[UI]", engine::LogLevel::Error)) << "a look file has a fault";

    // The templates the code opens by name.
    const std::vector<std::string> opened = {
        Battle::kBattleCanvasLook,        Battle::OutcomePanel::kLook,     Battle::PausePanel::kLook,
        Battle::GameModeBanner::kTemplate, Battle::MaskPanel::kTemplate,    Battle::PlayMainTop::kScreenStarTemplate,
        UI::Panel::TipPanel::kLook,       Common::TipManager::kTipNormalTemplate, UI::Panel::RewardPanel::kLook,
    };
    // EXPECT rather than ASSERT, so that one run names every template that is absent.
    for (const std::string& name : opened) EXPECT_TRUE(engine::Templates::Has(name)) << name;

    // The panels bind every node they ask for.
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    ExpectPanelBinds<UI::Panel::TipPanel>(canvas);
    ExpectPanelBinds<UI::Panel::RewardPanel>(canvas);
    ExpectPanelBinds<Battle::OutcomePanel>(canvas);
    ExpectPanelBinds<Battle::PausePanel>(canvas);
    ExpectPanelBinds<UI::DailyTask>(canvas);
    ExpectPanelBinds<UI::LuckyWheel>(canvas);
    ExpectPanelBinds<UI::StageRewards>(canvas);
    ExpectPanelBinds<UI::Panel::ShopPanel>(canvas);
    ExpectPanelBinds<UI::Panel::DailyBonus>(canvas);
    ExpectPanelBinds<UI::Panel::ChallengePanel>(canvas);
    {
        const int before = engine::ui::BindFailureCount();
        // The banner is built by its own Init and not through CreatePanel, so the helper can't be
        // used and the count is compared by hand. The component is then looked for under the
        // canvas to show that Init really built it.
        Battle::GameModeBanner::Init(1, &canvas);
        EXPECT_EQ(engine::ui::BindFailureCount(), before) << "the mode banner's look lacks a node";
        EXPECT_NE(canvas.GetComponentInChildren<Battle::GameModeBanner>(), nullptr);
    }
    // The hand-made canvas goes before real scenes are loaded, so nothing of it is mixed with
    // theirs.
    engine::DestroyImmediate(canvas);

    // The loading screen and the main menu bind every node they ask for.
    for (const char* shell : {"Login", "Main"}) {
        const int before = engine::ui::BindFailureCount();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(shell));
        // Two frames pass before the counts are compared, so nodes bound during those frames are
        // covered as well as those bound by the load itself.
        eng.Step(2);
        EXPECT_EQ(engine::ui::BindFailureCount(), before) << "a node the " << shell << " scene binds is missing";
    }
    {
        // The first canvas is gone, so these panels get a new one. They are built after the Main
        // scene was loaded by the loop above.
        engine::GameObject& menuCanvas = engine::GameObject::Create("Canvas");
        menuCanvas.AddComponent<engine::Canvas>();
        ExpectPanelBinds<Shell::SettingPanel>(menuCanvas);
        ExpectPanelBinds<Shell::LocalizationPanel>(menuCanvas);
        ExpectPanelBinds<Shell::PlayPanel>(menuCanvas);
        ExpectPanelBinds<Shell::ShoppingPanel>(menuCanvas);
        ExpectPanelBinds<UI::Panel::HealthPanel>(menuCanvas);
        ExpectPanelBinds<Shell::LevelPausePanel>(menuCanvas);
        ExpectPanelBinds<Shell::GuidePanel>(menuCanvas);
        ExpectPanelBinds<Shell::ContinuePanel>(menuCanvas);
        ExpectPanelBinds<Shell::RetryPanel>(menuCanvas);
        ExpectPanelBinds<Shell::WinPanel>(menuCanvas);
        ExpectPanelBinds<Shell::SpecialVictoryPanel>(menuCanvas);
        engine::DestroyImmediate(menuCanvas);
    }

    // The battle scene binds its canvas, HUD, board check and input mask as it builds.
    const int before = engine::ui::BindFailureCount();
    // Failing to load ends the test here, since all the checks below need the scene's objects.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
    eng.Step(2);
    EXPECT_EQ(engine::ui::BindFailureCount(), before) << "a node the battle binds is missing from its look";
    // The battle is reached through the global handle that the scene fills, and the two ASSERTs
    // guard the dereferences that follow.
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battle->battleUI.Live());
    EXPECT_TRUE(battle->battleUI->playMain.Live());
    EXPECT_TRUE(battle->battleUI->outcomePanel.Live());
    EXPECT_TRUE(battle->battleUI->pausePanel.Live());
    EXPECT_TRUE(battle->animation->mask.Live());
}

TEST_F(StartupTest, ADevelopmentStartShowsTheStoredLanguage) {
    // The loading scene picks the language; a start in another scene must pick it too.
    {
        // The setting is written to the data folder before set-up runs, and the store is closed
        // again so that set-up starts from the file, as a new run of the game would.
        ASSERT_TRUE(engine::KeyValueStore::Open(data / "settings.json"));
        engine::KeyValueStore::SetInt("LanguageType", 1);
        engine::KeyValueStore::Close();
    }
    // The language is shared by the whole process. Starting from English means that Russian,
    // stored as 1, can only come from set-up reading the setting.
    engine::Localization::SetLanguage(engine::Language::English);
    app::Options options;
    // Starting in Main passes over the Login scene, so set-up itself has to apply the language.
    options.scene = "Main";
    std::string error;
    ASSERT_EQ(app::SetUpGame(options, error), "Main") << error;
    EXPECT_EQ(engine::Localization::CurrentLanguage(), engine::Language::Russian);
    // Puts the shared language back for the tests that run later in this process.
    engine::Localization::SetLanguage(engine::Language::English);
}

TEST_F(StartupTest, EveryServiceTheLowerLayersReachIsProvided) {
    std::string error;
    // No scene is loaded before the checks below, so these services have to come from set-up
    // alone.
    ASSERT_EQ(app::SetUpGame(app::Options{}, error), "Login") << error;
    using Common::Services;
    EXPECT_TRUE(Services::IsProvided<Common::IAdService>());
    EXPECT_TRUE(Services::IsProvided<Common::IToastService>());
    EXPECT_TRUE(Services::IsProvided<Common::IPlanetStars>());
    EXPECT_TRUE(Services::IsProvided<Common::IDailyTaskCache>());
    EXPECT_TRUE(Services::IsProvided<Battle::ITaskSink>());
    EXPECT_TRUE(Services::IsProvided<Battle::ILevelTracking>());
    EXPECT_TRUE(Services::IsProvided<UI::IRewardArt>());
    EXPECT_TRUE(Services::IsProvided<UI::IPopupHost>());
    EXPECT_TRUE(Services::IsProvided<Shell::IAccount>());
    EXPECT_TRUE(Services::IsProvided<Shell::IMenuFeatures>());
    EXPECT_TRUE(Services::IsProvided<Shell::IEventProgress>());
    EXPECT_TRUE(Services::IsProvided<Battle::IBattlePanels>());
    EXPECT_TRUE(Services::IsProvided<Battle::IBattlePanels>());
#if BUBBLE_DEV
    // Checked only in builds with BUBBLE_DEV set.
    EXPECT_TRUE(Services::IsProvided<Common::ICheatTarget>());
#endif
    // The screens' own services come and go with them.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
    eng.Step(2);
    // Provided once Main has loaded and run two frames, and withdrawn again after Battle has
    // replaced it, so code that uses this service must expect it to be absent outside the menu.
    EXPECT_TRUE(Services::IsProvided<UI::IMainMenuTargets>());
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
    eng.Step(2);
    EXPECT_FALSE(Services::IsProvided<UI::IMainMenuTargets>());
}

// Every text a look names by key reads in each of the five languages.
TEST(LookTexts, EveryKeyALookNamesIsTranslated) {
    const fs::path root = fs::path(BUBBLE_SOURCE_DIR) / "resources";
    const std::optional<std::string> tableText = engine::ReadFile(root / "Localization/Localization.json");
    ASSERT_TRUE(tableText);
    // With exceptions turned off, broken JSON gives a discarded value, which is no object, so the
    // next check catches it.
    const engine::Json table = engine::Json::parse(*tableText, nullptr, false);
    ASSERT_TRUE(table.is_object());
    std::vector<std::pair<std::string, std::string>> keys;  // (file, key)
    // A lambda can't call itself by name, so it is handed to itself as the first argument. The
    // return type is spelled out because the recursive calls need it before it could be deduced.
    auto walk = [&keys](auto& self, const engine::Json& node, const std::string& file) -> void {
        if (node.is_object()) {
            // Only a "text" that is an object with a "key" counts. A literal string under "text"
            // is passed over, as it needs no row in the table.
            if (auto t = node.find("text"); t != node.end() && t->is_object() && t->contains("key"))
                keys.emplace_back(file, (*t)["key"].get<std::string>());
            for (const auto& child : node) self(self, child, file);
        } else if (node.is_array()) {
            for (const auto& child : node) self(self, child, file);
        }
    };
    for (const auto& entry : fs::directory_iterator(root / "UI")) {
        if (entry.path().extension() != ".json") continue;
        const std::optional<std::string> text = engine::ReadFile(entry.path());
        ASSERT_TRUE(text) << entry.path();
        walk(walk, engine::Json::parse(*text, nullptr, false), entry.path().filename().string());
    }
    // Guards against a walk that finds no keys, which would make the loop below pass without
    // checking anything.
    EXPECT_GT(keys.size(), 100u);
    for (const auto& [file, key] : keys) {
        auto row = table.find(key);
        if (row == table.end()) {
            // The failure is recorded without ending the test, and the continue keeps the missing
            // row from being dereferenced.
            ADD_FAILURE() << file << ": \"" << key << "\" has no row";
            continue;
        }
        for (const char* language : {"en", "ru", "vi", "th", "id"})
            EXPECT_TRUE(row->contains(language)) << file << ": \"" << key << "\" lacks " << language;
    }
}

}  // namespace
