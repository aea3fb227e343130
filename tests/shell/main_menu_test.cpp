// The way in, on a headless engine: the loading scene, the main menu's start, the level
// map's rows, the daily reset, the exit page and the language switch.

#include <gtest/gtest.h>

#include <string>

#include "battle/battle_scene.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/input/input.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "shell/map/level_map.h"
#include "shell/menu/back_key.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/setting_panel.h"
#include "shell/menu/static_ui.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "ui/util.h"

namespace {

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        engine::SceneManager::Reset();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Common::Global::BattleData::levelId = 0;
        Common::Global::BattleResult::levelId = 0;
        Common::Global::BattleResult::isPlayAmi = false;
        Shell::InstallShell();
        Battle::RegisterBattleScene();
    }
    void TearDown() override {
        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Localization::SetLanguage(engine::Language::English);
        engine::WallClock::SetOverride(std::nullopt);
        Common::Global::Config::save = Common::Save{};
    }
    // A returning player at a level, stored the way the menu reads it back.
    void Player(int level) {
        engine::KeyValueStore::SetInt("init", 1);
        Common::Global::Config::save.curLevelId = level;
        Common::Global::Config::save.WriteData();
    }
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Common::Global::Object::main.Get();
    }
    Shell::LevelLineRow* RowAt(Main& main, int index) {
        for (const auto& line : main.levelScroll->queue)
            if (Shell::LevelLineRow* row = line.row.Get(); row && row->index == index) return row;
        return nullptr;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

TEST_F(MainMenuTest, LoginEntersMainForAReturningPlayerOnceTheBarIsFull) {
    Player(3);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
    eng.Step(30);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Login");  // the bar is still filling
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Main"; }, 60 * 20));
    EXPECT_NE(Common::Global::Object::main.Get(), nullptr);
}

TEST_F(MainMenuTest, TheVeryFirstStartGoesToTheFirstLevel) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Battle"; }, 60 * 20));
    EXPECT_EQ(Common::Global::BattleData::levelId, 1);
    EXPECT_EQ(engine::KeyValueStore::GetInt("init", 0), 1);
}

TEST_F(MainMenuTest, MapOfTheFirstLevelsHidesTheRowBelowLevelOne) {
    Player(1);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->levelScroll->queue.size(), 5u);
    Shell::LevelLineRow* below = RowAt(*main, -1);
    ASSERT_NE(below, nullptr);
    EXPECT_FALSE(below->GetGameObject().IsActiveSelf());
    Shell::LevelLineRow* first = RowAt(*main, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->items.size(), 6u);
    EXPECT_EQ(first->items[0]->tid, 1);
    EXPECT_EQ(first->items[0]->text->GetText(), "1");
    EXPECT_EQ(first->items[5]->tid, 6);
    ASSERT_NE(RowAt(*main, 3), nullptr);
}

TEST_F(MainMenuTest, TheLastRowHidesItsTwoButtonsPastTheLastLevel) {
    Player(5500);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelLineRow* last = RowAt(*main, 916);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->items[3]->tid, 5500);
    EXPECT_TRUE(last->items[3]->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(last->items[4]->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(last->items[5]->GetGameObject().IsActiveSelf());
}

TEST_F(MainMenuTest, AFlingRecyclesRowsUntilTheFocusRowShows) {
    Player(1);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelScroll& scroll = *main->levelScroll;
    const size_t rowsBefore = main->levelScroll->content->GetTransform().ChildCount();
    scroll.FocusOn(6 * 50 + 1);  // row 50 in one change
    EXPECT_EQ(scroll.preShowIndex, 50);
    EXPECT_NE(RowAt(*main, 50), nullptr);
    EXPECT_NE(RowAt(*main, 53), nullptr);
    EXPECT_EQ(RowAt(*main, 0), nullptr);
    EXPECT_EQ(RowAt(*main, 50)->items[0]->text->GetText(), "301");
    EXPECT_EQ(main->levelScroll->content->GetTransform().ChildCount(), rowsBefore);  // nothing made
    scroll.FocusOn(1);
    EXPECT_EQ(scroll.preShowIndex, 0);
    EXPECT_FALSE(RowAt(*main, -1)->GetGameObject().IsActiveSelf());
}

TEST_F(MainMenuTest, DailyResetRunsOnANewDayOnly) {
    Player(30);
    OpenMain();
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 5);
    engine::KeyValueStore::SetInt("dailyCoinsCount", 2);
    Main* again = OpenMain();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->NewDay());
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 2);
    engine::WallClock::Advance(engine::TimeSpan(1, 0, 0, 0));
    Main* tomorrow = OpenMain();
    ASSERT_NE(tomorrow, nullptr);
    EXPECT_TRUE(tomorrow->NewDay());
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 5);
    EXPECT_TRUE(Common::Util::IsOneDay(Common::SettingsStoreManager::GetDate("loginData", engine::DateTime::MinValue()),
                                       engine::WallClock::Now()));
}

TEST_F(MainMenuTest, FreeGardenItemsAreGivenOnce) {
    Player(5);
    OpenMain();
    EXPECT_EQ(Common::Global::Config::save.bagItems.size(), 3u);
    OpenMain();
    EXPECT_EQ(Common::Global::Config::save.bagItems.size(), 3u);
    EXPECT_EQ(Common::Save::LoadSaveData().bagItems.size(), 3u);
}

TEST_F(MainMenuTest, BarsSlideAwayForADragAndComeBack) {
    Player(8);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    StaticUI& bars = *main->staticUi;
    ASSERT_FALSE(bars.upObj.empty());
    auto* top = bars.upObj[0]->GetComponent<engine::RectTransform>();
    const float rest = top->AnchoredPosition().y;
    main->levelScroll->OnBeginDrag();
    EXPECT_TRUE(bars.isFront);
    eng.StepMs(bars.move * 1000.f + 50.f);
    EXPECT_NEAR(top->AnchoredPosition().y, rest + bars.lengh, 1.f);
    main->levelScroll->OnBeginDrag();  // a drag while out changes nothing
    main->levelScroll->OnEndDrag();    // the map is at rest at once
    ASSERT_TRUE(eng.StepUntil([&] { return !bars.isFront && !bars.IsMove; }, 120));
    eng.StepMs(bars.move * 1000.f + 300.f);
    EXPECT_NEAR(top->AnchoredPosition().y, rest, 1.f);
}

TEST_F(MainMenuTest, EscapeOpensTheExitPageOnce) {
    Player(2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->ExitPageShown());
    Shell::AndroidInputHandler::Ensure().EscapeForGame();
    EXPECT_TRUE(main->ExitPageShown());
    Shell::AndroidInputHandler::Ensure().EscapeForGame();
    EXPECT_TRUE(main->ExitPageShown());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(MainMenuTest, ChoosingALanguageStoresItAndRebuildsTheMenu) {
    Player(2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    const engine::Ref<Main> before(main);
    Shell::LocalizationPanel::ChooseLanguage(1);
    EXPECT_EQ(engine::KeyValueStore::GetInt("LanguageType", -1), 1);
    EXPECT_EQ(engine::Localization::CurrentLanguage(), engine::Language::Russian);
    eng.Step(3);
    Main* rebuilt = Common::Global::Object::main.Get();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(before.Get(), nullptr);
    Shell::LocalizationPanel::ChooseLanguage(9);  // not a language: nothing happens
    EXPECT_EQ(engine::KeyValueStore::GetInt("LanguageType", -1), 1);
}

}  // namespace
