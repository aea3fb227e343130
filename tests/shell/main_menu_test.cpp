// The way in, on a headless engine: the loading scene, the main menu's start, the level
// map's rows, the daily reset, the exit page and the language switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/penguin_race/penguin_race_panels.h"
#include "shell/map/level_map.h"
#include "shell/menu/back_key.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/setting_panel.h"
#include "shell/menu/static_ui.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "ui/panel_manager.h"
#include "ui/util.h"
#include "tests/support/test_world.h"

namespace {

// The tests store a player's progress, load a real scene on the headless engine and then act on
// the menu through its own objects, reading results from the scene, the key-value store and the
// save. Player must run before OpenMain, since the menu reads the stored save as it starts. Global
// save data, the clock and the language outlive a single scene, so the fixture sets or restores
// them around each test. WorldRect serves the layout tests, which compare controls by their world
// corners.
engine::Rect WorldRect(const engine::RectTransform& rect) {
    const auto c = rect.WorldCorners();
    return engine::Rect::FromMinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
}

class MainMenuTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // A fixed noon keeps the stepped seconds of a test within one calendar day, so only an
        // explicit advance makes a new day.
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        // These are static and would otherwise carry a level or a result over from an earlier
        // test.
        Common::Global::BattleData::levelId = 0;
        Common::Global::BattleResult::levelId = 0;
        Common::Global::BattleResult::isPlayAmi = false;
        Shell::InstallShell();
        Battle::RegisterBattleScene();
    }
    void TearDown() override {
        // The language is global too; the language test leaves it on Russian.
        engine::Localization::SetLanguage(engine::Language::English);
    }
    // A returning player at a level, stored the way the menu reads it back.
    void Player(int level) {
        // Marks the first start as done; without it the login scene leads to the first battle
        // instead of the menu.
        engine::KeyValueStore::SetInt("init", 1);
        Common::Global::Config::save.curLevelId = level;
        Common::Global::Config::save.WriteData();
    }
    Main* OpenMain() {
        // EXPECT rather than ASSERT, since this method returns a value. Callers check the returned
        // pointer, which is null when no menu came up.
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Common::Global::Object::main.Get();
    }
    // Looks a row up by its logical index, not by its place in the queue, because rows are
    // recycled and take new indices. Lines whose row reference is empty are skipped, and null
    // means that no current row shows the index.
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

// Player is not called here, so "init" is still unset, and that sends the login scene to level 1.
// The start itself then stores the mark.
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
    // Five rows exist at a time. With the focus on row 0 they include one below it, index -1, and
    // reach up to index 3.
    ASSERT_EQ(main->levelScroll->queue.Count(), 5);
    Shell::LevelLineRow* below = RowAt(*main, -1);
    ASSERT_NE(below, nullptr);
    EXPECT_FALSE(below->GetGameObject().IsActiveSelf());
    Shell::LevelLineRow* first = RowAt(*main, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->items.size(), 6u);
    // Six levels to a row: slot s of row r holds level 6 * r + s + 1, so row 0 runs from 1 to 6.
    EXPECT_EQ(first->items[0]->tid, 1);
    EXPECT_EQ(first->items[0]->text->GetText(), "1");
    EXPECT_EQ(first->items[5]->tid, 6);
    ASSERT_NE(RowAt(*main, 3), nullptr);
}

TEST_F(MainMenuTest, TheLastRowHidesItsTwoButtonsPastTheLastLevel) {
    Player(5500);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    // Row 916 starts at 6 * 916 + 1 = 5497, which puts level 5500 in slot 3. Slots 4 and 5 would
    // be 5501 and 5502, past the end, so they are hidden.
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
    // Taken before the jump, to show afterwards that the rows were reused and none was added.
    const size_t rowsBefore = main->levelScroll->content->GetTransform().ChildCount();
    // Level 301 gives (301 - 1) / 6 = 50, and it is the first level of that row.
    scroll.FocusOn(6 * 50 + 1);  // row 50 in one change
    EXPECT_EQ(scroll.preShowIndex, 50);
    EXPECT_NE(RowAt(*main, 50), nullptr);
    EXPECT_NE(RowAt(*main, 53), nullptr);
    EXPECT_EQ(RowAt(*main, 0), nullptr);
    EXPECT_EQ(RowAt(*main, 50)->items[0]->text->GetText(), "301");
    EXPECT_EQ(main->levelScroll->content->GetTransform().ChildCount(), rowsBefore);  // nothing made
    scroll.FocusOn(1);
    EXPECT_EQ(scroll.preShowIndex, 0);
    // Back at the start, a recycled row takes index -1 again and must be hidden again, although it
    // showed levels in between.
    EXPECT_FALSE(RowAt(*main, -1)->GetGameObject().IsActiveSelf());
}

TEST_F(MainMenuTest, DailyResetRunsOnANewDayOnly) {
    Player(30);
    OpenMain();
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 5);
    // A mark that differs from the daily 5: if a second start on the same day ran the reset, it
    // would overwrite the 2.
    engine::KeyValueStore::SetInt("dailyCoinsCount", 2);
    Main* again = OpenMain();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->NewDay());
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 2);
    // Exactly one day, to noon on the following date.
    engine::WallClock::Advance(engine::TimeSpan(1, 0, 0, 0));
    Main* tomorrow = OpenMain();
    ASSERT_NE(tomorrow, nullptr);
    EXPECT_TRUE(tomorrow->NewDay());
    EXPECT_EQ(engine::KeyValueStore::GetInt("dailyCoinsCount", 0), 5);
    // The stored login date has moved on to the new day as well, which is what keeps the next
    // start of that day from resetting again.
    EXPECT_TRUE(Common::Util::IsOneDay(Common::SettingsStoreManager::GetDate("loginData", engine::DateTime::MinValue()),
                                       engine::WallClock::Now()));
}

// Every start fills the hidden task panel, which stores each task's progress clamped to its target.
TEST_F(MainMenuTest, EachStartStoresTheTasksClampedToTheirTargets) {
    engine::ui::RegisterLooks();
    Player(30);
    OpenMain();
    // A reference into the global save, so after the next start it reads what that start left
    // there.
    auto& tasks = Common::Global::Config::save.dailyTaskInfoList;
    ASSERT_EQ(tasks.size(), 5u);
    tasks.front().taskProgress = 0;
    // Far above the target, so the clamp has something to cut.
    tasks.back().taskProgress = 99999;
    tasks.back().isClaim = 0;
    Common::Global::Config::save.WriteData();
    Main* again = OpenMain();
    ASSERT_NE(again, nullptr);
    // Rules out the daily reset as the reason for the changed progress.
    ASSERT_FALSE(again->NewDay());
    const auto& rows = Common::Global::Config::dailyTaskDataList;
    // The target is looked up by task id, because the order of the saved list need not match that
    // of the config.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Config::DailyTaskData& r) { return r.id == tasks.back().id; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(tasks.back().taskProgress, row->targetNum);
}

TEST_F(MainMenuTest, FreeGardenItemsAreGivenOnce) {
    Player(5);
    OpenMain();
    EXPECT_EQ(Common::Global::Config::save.bagItems.size(), 3u);
    // The second start finds the items already in the save; giving them again would raise the
    // count above 3.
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
    // The resting place is read from the look and not written as a number, so the test holds when
    // the look moves.
    const float rest = top->AnchoredPosition().y;
    main->levelScroll->OnBeginDrag();
    EXPECT_TRUE(bars.isFront);
    // The slide's duration is in seconds and the step in milliseconds; the extra 50 ms let the
    // slide finish.
    eng.StepMs(bars.move * 1000.f + 50.f);
    EXPECT_NEAR(top->AnchoredPosition().y, rest + bars.lengh, 1.f);
    main->levelScroll->OnBeginDrag();  // a drag while out changes nothing
    main->levelScroll->OnEndDrag();    // the map is at rest at once
    // Both flags are needed: isFront tells that the bars are out, IsMove that a slide is still
    // running.
    ASSERT_TRUE(eng.StepUntil([&] { return !bars.isFront && !bars.IsMove; }, 120));
    eng.StepMs(bars.move * 1000.f + 300.f);
    EXPECT_NEAR(top->AnchoredPosition().y, rest, 1.f);
}

// Every sliding part of the frame comes back exactly where its look rests it.
TEST_F(MainMenuTest, EverySlidPartReturnsToItsRestAfterADrag) {
    Player(120);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    StaticUI& bars = *main->staticUi;
    struct Part {
        const char* name;
        engine::RectTransform* rect;
        engine::Vec2 out;  // how far the part is away at the end of the slide-out
    };
    // Gives null for an empty reference, so a part that is not wired fails the named assertion
    // below instead of crashing.
    auto rectOf = [](const engine::Ref<engine::GameObject>& go) {
        return go ? go->GetComponent<engine::RectTransform>() : nullptr;
    };
    ASSERT_FALSE(bars.upObj.empty());
    ASSERT_FALSE(bars.downObj.empty());
    // The order matters: the code below reaches the two side columns by index 2 and 3.
    std::vector<Part> parts = {
        {"top", rectOf(bars.upObj[0]), {0.f, bars.lengh}},
        {"bottom", rectOf(bars.downObj[0]), {0.f, -bars.lengh}},
        {"left", rectOf(bars.left), {}},
        {"right", rectOf(bars.right), {}},
    };
    for (Part& part : parts) ASSERT_NE(part.rect, nullptr) << part.name;
    // The columns slide sideways by their own width, while the bars slide vertically by a set
    // length. These lines read the rects, so they must follow the null check.
    parts[2].out = {-parts[2].rect->Size().x, 0.f};
    parts[3].out = {parts[3].rect->Size().x, 0.f};
    std::vector<engine::Vec2> rest;
    // Recorded once before the first drag; both rounds compare with this same place.
    for (const Part& part : parts) rest.push_back(part.rect->AnchoredPosition());

    // A second round catches a drift that builds up, such as a slide that takes its start from
    // wherever the last one ended.
    for (int drag = 0; drag < 2; ++drag) {
        main->levelScroll->OnBeginDrag();
        eng.StepMs(bars.move * 1000.f + 50.f);
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_NEAR(parts[i].rect->AnchoredPosition().x, rest[i].x + parts[i].out.x, 1.f) << parts[i].name;
            EXPECT_NEAR(parts[i].rect->AnchoredPosition().y, rest[i].y + parts[i].out.y, 1.f) << parts[i].name;
        }
        main->levelScroll->OnEndDrag();
        ASSERT_TRUE(eng.StepUntil([&] { return !bars.isFront && !bars.IsMove; }, 120));
        eng.StepMs(bars.move * 1000.f + 300.f);
        for (size_t i = 0; i < parts.size(); ++i) {
            // Stricter than the one-unit margin used while the parts are out: the return must land
            // on the rest position itself.
            EXPECT_FLOAT_EQ(parts[i].rect->AnchoredPosition().x, rest[i].x) << parts[i].name << " drag " << drag;
            EXPECT_FLOAT_EQ(parts[i].rect->AnchoredPosition().y, rest[i].y) << parts[i].name << " drag " << drag;
        }
    }
    // At rest each column lies inside the screen, its edge on the screen's edge.
    const engine::Rect screen = WorldRect(*main->GetGameObject().GetComponent<engine::RectTransform>());
    // Starts at 2 to leave out the top and bottom bars.
    for (size_t i = 2; i < parts.size(); ++i) {
        const engine::Rect column = WorldRect(*parts[i].rect);
        EXPECT_GE(column.x, screen.x - 0.5f) << parts[i].name;
        EXPECT_LE(column.XMax(), screen.XMax() + 0.5f) << parts[i].name;
    }
}

// With every feature button shown, each column button stands clear of the bars, of the
// other columns' buttons and of every other control of the menu.
TEST_F(MainMenuTest, EveryColumnButtonFitsAboveTheBottomBar) {
    Player(120);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    // Switched on by hand, so the crowded case is tested whatever the player's level would show.
    for (const auto& b : main->buttons)
        if (engine::Button* button = b.Get()) button->GetGameObject().SetActive(true);
    const engine::Rect bottomBar = WorldRect(*main->staticUi->downObj[0]->GetComponent<engine::RectTransform>());
    const engine::Rect topBar = WorldRect(*main->staticUi->upObj[0]->GetComponent<engine::RectTransform>());
    std::vector<std::pair<std::string, engine::Rect>> controls;
    // Inactive buttons are left out, as they cannot cover anything.
    for (engine::Button* button : main->GetGameObject().GetComponentsInChildren<engine::Button>(false)) {
        if (button->GetGameObject().GetComponentInParent<Shell::LevelScroll>()) continue;  // the map scrolls under
        controls.emplace_back(button->GetGameObject().Name(), WorldRect(*button->GetGameObject().GetComponent<engine::RectTransform>()));
    }
    int columnButtons = 0;
    for (const char* column : {"Left", "Right"}) {
        engine::GameObject* root = engine::ui::FindNode(main->GetGameObject(), column);
        ASSERT_NE(root, nullptr);
        for (engine::Button* button : root->GetComponentsInChildren<engine::Button>(false)) {
            ++columnButtons;
            const std::string name = button->GetGameObject().Name();
            const engine::Rect r = WorldRect(*button->GetGameObject().GetComponent<engine::RectTransform>());
            // World y grows upwards: the bottom bar's YMax is its upper edge and the top bar's y
            // its lower edge, and a button must lie between the two.
            EXPECT_GE(r.y, bottomBar.YMax()) << name << " reaches into the bottom bar";
            EXPECT_LE(r.YMax(), topBar.y) << name << " reaches into the top bar";
            for (const auto& [other, rect] : controls) {
                // The list holds the column buttons too, so a button must not be compared with
                // itself; names tell them apart.
                if (other == name) continue;
                EXPECT_FALSE(r.Overlaps(rect)) << name << " overlaps " << other;
            }
        }
    }
    // The exact count makes sure that the loops above really examined the buttons and did not pass
    // over empty columns.
    EXPECT_EQ(columnButtons, 11);
}

TEST_F(MainMenuTest, EscapeOpensTheExitPageOnce) {
    Player(2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->ExitPageShown());
    Shell::AndroidInputHandler::Ensure().EscapeForGame();
    EXPECT_TRUE(main->ExitPageShown());
    // A second press neither closes the page nor quits the application.
    Shell::AndroidInputHandler::Ensure().EscapeForGame();
    EXPECT_TRUE(main->ExitPageShown());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

// The exit question opened over a panel is the one the player can answer.
TEST_F(MainMenuTest, EscapeOverAnOpenPanelPutsTheExitPageOnTop) {
    Player(20);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    main->OpenSettings();
    // Gives the panel time to open, so that the page has something to cover.
    eng.StepMs(1000.f);
    Shell::SettingPanel* settings = Common::PanelManager::Instance().Obtain<Shell::SettingPanel>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->GetGameObject().IsActiveInHierarchy());
    Shell::AndroidInputHandler::Ensure().EscapeForGame();
    eng.StepMs(1000.f);
    ASSERT_TRUE(main->ExitPageShown());
    for (const char* path : {"ExitPage/Popup/Quit", "ExitPage/Popup/Cancel"}) {
        engine::GameObject* button = engine::ui::FindNode(main->GetGameObject(), path);
        ASSERT_NE(button, nullptr);
        auto* rect = button->GetComponent<engine::RectTransform>();
        const engine::Rect r = WorldRect(*rect);
        // The raycast takes a screen point, so the button's centre is converted from world space
        // first.
        const engine::Vec2 px = engine::RectTransformUtility::WorldToScreenPoint(*rect, {r.Center().x, r.Center().y, 0.f});
        engine::GameObject* hit = engine::EventSystem::Raycast(px);
        ASSERT_NE(hit, nullptr) << path;
        // The ray may meet a child of the button, such as its label, and that counts as reaching
        // the button.
        EXPECT_TRUE(hit == button || hit->GetTransform().IsChildOf(button->GetTransform())) << path << " is under " << hit->Name();
    }
}

// A race begun from the menu shows its time left on the race button, not the idle "7h:0m".
TEST_F(MainMenuTest, ARaceBegunFromTheMenuCountsDownOnItsButton) {
    engine::ui::RegisterLooks();
    // The level at which the race opens, so its button is available with no race begun.
    Player(Main::PenguinComeHomeOpenLv);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    eng.StepMs(1100.f);
    engine::Text* label = main->penguinComeHomeCountdownText.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "7h:0m");
    auto* entry = Common::PanelManager::Instance().Show<UI::Panel::PenguinComeHomePanel>();
    ASSERT_NE(entry, nullptr);
    eng.StepMs(1000.f);
    entry->OnStart();
    eng.StepMs(1000.f);
    // The fallback date lies before any present time, so the next assertion also fails when the
    // start stored no end time.
    const engine::DateTime end = Common::SettingsStoreManager::GetDate("PenguinComeHomeEndTime", engine::DateTime::MinValue());
    ASSERT_GT(end, engine::WallClock::Now());
    entry->OnContinue();
    eng.StepMs(1100.f);
    // The expected text is worked out from the stored end and the current clock, so the label must
    // follow the real deadline.
    EXPECT_EQ(label->GetText(), Main::EventCountdownText(end - engine::WallClock::Now()));
    EXPECT_NE(label->GetText(), "7h:0m");
}

TEST_F(MainMenuTest, ChoosingALanguageStoresItAndRebuildsTheMenu) {
    Player(2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    // Becomes empty once the object is destroyed, which tells a rebuilt menu from the old one with
    // new texts.
    const engine::Ref<Main> before(main);
    Shell::LocalizationPanel::ChooseLanguage(1);
    EXPECT_EQ(engine::KeyValueStore::GetInt("LanguageType", -1), 1);
    EXPECT_EQ(engine::Localization::CurrentLanguage(), engine::Language::Russian);
    // The rebuild takes place over the following frames, so the new menu is looked up only after
    // them.
    eng.Step(3);
    Main* rebuilt = Common::Global::Object::main.Get();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(before.Get(), nullptr);
    Shell::LocalizationPanel::ChooseLanguage(9);  // not a language: nothing happens
    // The earlier choice stays stored; an index out of range does not overwrite it.
    EXPECT_EQ(engine::KeyValueStore::GetInt("LanguageType", -1), 1);
}

}  // namespace
