// The main menu's daily parts and the map's named operations on a headless engine: the
// daily-task button's icon by task kind, the shop's free-coins count, the daily-task panel
// filled at each start, the minting tip, the garden levels that hold the play panel back,
// the preview's move to the current level, and the bars waiting out a fling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "battle/battle_scene.h"
#include "battle/bubbles/prefab_map.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "core/toast_service.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "shell/map/level_map.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/static_ui.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;

// Tests set up a player with Player, open the menu with OpenMain and then mostly call the menu's
// or map's operations directly, changing the save between calls instead of loading the scene
// again.
class MenuTimersTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(Now());
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Global::BattleData::levelId = 0;
        Global::ResetBattleResult();
        Global::Misc::showPlaypanel = false;
        Shell::InstallShell();
        Battle::RegisterBattleScene();
    }
    // The language and the garden start level are static and changed by some tests, so both are
    // put back here; otherwise the next test in the same process would inherit them.
    void TearDown() override {
        engine::Localization::SetLanguage(engine::Language::English);
        BaseAdsManager::START_GARDEN_LV = 999;
    }
    // One fixed noon for both the clock and the tests' own dates, so a stored time such as thirty
    // seconds ago is exact.
    static engine::DateTime Now() { return *engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0); }
    // Leaves the levels below the given one passed with three stars: Player(5) stores 1 to 4 and
    // makes 5 current. It has to run before OpenMain, so that the menu starts from this save.
    void Player(int level) {
        engine::KeyValueStore::SetInt("init", 1);
        Global::Config::save.curLevelId = level;
        for (int id = 1; id < level; ++id) Global::Config::save.AddAndSaveLevelData(id, 3);
        Global::Config::save.WriteData();
    }
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Global::Object::main.Get();
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

TEST_F(MenuTimersTest, DailyTaskButtonShowsTheIconOfTheFirstOpenTasksKind) {
    Player(40);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    const auto& rows = Global::Config::dailyTaskDataList;
    // Two rows of different kinds.
    const Config::DailyTaskData* a = nullptr;
    const Config::DailyTaskData* b = nullptr;
    const Battle::PrefabMap::TaskIconMap icons;
    // Takes the first row as a, then the first later row with a different sprite as b. Sprites are
    // compared, not task types, because two kinds sharing an icon could not be told apart on the
    // button.
    for (const auto& row : rows) {
        if (!a) a = &row;
        else if (!b && icons.GetSpriteByIndex(row.taskType) != icons.GetSpriteByIndex(a->taskType)) b = &row;
    }
    ASSERT_NE(b, nullptr);
    engine::GameObject* icon = engine::ui::FindNode(main->ButtonOf(Main::Button::DailyTask)->GetGameObject(), "Icon");
    ASSERT_NE(icon, nullptr);
    struct Case {
        std::vector<Common::DailyTaskInfo> tasks;
        const Config::DailyTaskData* shown;
    };
    // The second case differs from the first in the last field of a's entry alone: a 1 there makes
    // the button pass over it and show b. The third swaps the order, showing that the list's order
    // decides and not the order of the config rows.
    const Case cases[] = {
        {{{a->id, 0, 0}, {b->id, 0, 0}}, a},
        {{{a->id, 0, 1}, {b->id, 0, 0}}, b},
        {{{b->id, 0, 0}, {a->id, 0, 0}}, b},
    };
    for (const Case& c : cases) {
        Global::Config::save.dailyTaskInfoList = c.tasks;
        main->UpdateDailyTaskBtn();
        EXPECT_EQ(icon->GetComponent<engine::ui::Image>()->Sprite(), icons.GetSpriteByIndex(c.shown->taskType))
            << "task " << c.shown->id;
    }
}

TEST_F(MenuTimersTest, BadgesWriteTheFreeCoinsLeftIntoTheShopToo) {
    Player(30);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    // The panel is obtained before the update, so its text object exists when UpdateMainBtn writes
    // the count.
    auto* shop = Common::PanelManager::Instance().Obtain<UI::Panel::ShopPanel>();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->viewsLeftText.Live());
    // The 0 comes second so that it has to replace the 3 already written; a count of zero is shown
    // as "0", not left out.
    for (int left : {3, 0}) {
        engine::KeyValueStore::SetInt("dailyCoinsCount", left);
        main->UpdateMainBtn();
        EXPECT_EQ(shop->viewsLeftText->GetText(), std::to_string(left));
        EXPECT_EQ(main->getCoinsCountText->GetText(), std::to_string(left));
    }
}

TEST_F(MenuTimersTest, EachMenuStartFillsTheDailyTaskPanel) {
    Player(40);
    // The save and the clock carry over between the passes, so the second start meets the tasks of
    // the same day. The panel is fetched anew after each scene load.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "new day" : "same day");
        Main* main = OpenMain();
        ASSERT_NE(main, nullptr);
        UI::DailyTask* panel = Common::PanelManager::Instance().Obtain<UI::DailyTask>();
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(Global::Config::save.dailyTaskInfoList.empty());
        UI::DailyTaskItem* first = panel->dailyTaskItems[0].Get();
        ASSERT_NE(first, nullptr);
        const auto& task = Global::Config::save.dailyTaskInfoList[0];
        const Config::DailyTaskData* row = nullptr;
        for (const auto& r : Global::Config::dailyTaskDataList)
            if (r.id == task.id) row = &r;
        ASSERT_NE(row, nullptr);
        // Progress is capped at the target: a progress of 7 with a target of 5 would read "5/5".
        EXPECT_EQ(first->targetText->GetText(),
                  std::to_string(std::min(task.taskProgress, row->targetNum)) + "/" + std::to_string(row->targetNum));
    }
}

// The tip of a cooling-down button is shown as stored at a menu start, whatever the language.
TEST_F(MenuTimersTest, CoolingDownTipAtAMenuStartIsNotLocalised) {
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
    Player(30);
    engine::KeyValueStore::SetInt("LanguageType", 1);
    engine::Localization::SetLanguage(engine::Language::Russian);
    // Thirty seconds before the fixed clock, so the button is still cooling down when clicked and
    // answers with the tip.
    Common::SettingsStoreManager::SetDate("dailyCoinsTimeSpan", Now().AddSeconds(-30));
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    main->ButtonOf(Main::Button::GetCoins)->Click();
    ASSERT_EQ(toasts.fake.texts.size(), 1u);
    EXPECT_EQ(toasts.fake.texts[0], "Coins are being minted, please try later!");
}

// After a first win the play panel of the new level opens, except on the garden's levels,
// which follow the ads' garden start level (2 when that is 100 or more).
TEST_F(MenuTimersTest, GardenLevelsFollowTheAdsGardenStartLevel) {
    Player(5);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelStateController* map = main->levelStateController.Get();
    ASSERT_NE(map, nullptr);
    struct Case {
        int garden, cur;
        bool opens;
    };
    // Counted from the start level, offsets 0, 2 and 6 hold the panel back, while 1 and 8 let it
    // open. With 999 the start is 2, so level 8 is offset 6 and held; with 10, level 18 is offset
    // 8 and opens. Level 2 lies before a start of 10 and opens too.
    const Case cases[] = {
        {999, 2, false}, {999, 8, false}, {999, 3, true}, {999, 10, true},
        {100, 4, false}, {10, 10, false}, {10, 16, false}, {10, 12, false},
        {10, 2, true},   {10, 11, true},  {10, 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("garden " + std::to_string(c.garden) + ", level " + std::to_string(c.cur));
        BaseAdsManager::START_GARDEN_LV = c.garden;
        Global::Config::save.curLevelId = c.cur;
        // Cleared for each case, since one that opens the panel leaves the flag set for the next.
        Global::Misc::showPlaypanel = false;
        map->OpenPlayPanel();
        EXPECT_EQ(Global::Misc::showPlaypanel, c.opens);
    }
}

TEST_F(MenuTimersTest, PropCompletedMovesThePreviewToTheCurrentLevel) {
    Player(6);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelStateController* map = main->levelStateController.Get();
    // The next unlock at or after level 6.
    int next = -1;
    // Keeps the first entry met above the player's level 6; later ones don't replace it, as next
    // is no longer negative.
    for (const auto& [level, row] : map->SumShowPropLevelId)
        if (level >= 7 && next < 0) next = level;
    ASSERT_GT(next, 6);
    Global::Config::save.curLevelId = next;
    map->PlayPropCompletedAnim();
    EXPECT_EQ(map->showPropLevelId, next);
    Shell::LevelItem* item = nullptr;
    // A line of the queue may have no row object at the moment, hence the null check. The level's
    // item can be found just where a row exists.
    for (const auto& line : main->levelScroll->queue)
        if (Shell::LevelLineRow* row = line.row.Get())
            if (Shell::LevelItem* found = row->SelectCurLevelItem(next)) item = found;
    ASSERT_NE(item, nullptr);
    // Looks at direct children and matches part of the name, so additions to an instance's name
    // don't matter.
    auto childNamed = [&](std::string_view name) {
        engine::Transform& bubbles = item->bubbles->GetTransform();
        for (int i = 0; i < bubbles.ChildCount(); ++i)
            if (bubbles.GetChild(i).GetGameObject().Name().find(name) != std::string::npos) return true;
        return false;
    };
    // 100 ms is inside the marker's 0.2 s delay, and the 200 ms stepped later bring the total to
    // 300 ms, past it.
    eng.StepMs(100);
    EXPECT_TRUE(childNamed("PropBubble")) << "the preview stands on the current level";
    EXPECT_FALSE(childNamed("NextLevelFx"));
    eng.StepMs(200);
    EXPECT_TRUE(childNamed("NextLevelFx")) << "the marker's effect follows after 0.2 s";
}

TEST_F(MenuTimersTest, BarsComeBackOnceTheFlingIsSlowerThan500) {
    struct Case {
        engine::Vec2 velocity;
        bool fling;
    };
    // The length of the velocity counts, not each axis: (400, 400) is about 566 and a fling
    // although both parts are below 500, while (-360, 340) is about 495 and is not. Exactly 500 is
    // no longer a fling.
    const Case cases[] = {
        {{0.f, 501.f}, true}, {{0.f, -501.f}, true}, {{0.f, 500.f}, false},
        {{400.f, 400.f}, true}, {{-360.f, 340.f}, false}, {{0.f, 0.f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shell::LevelScroll::IsFling(c.velocity), c.fling) << c.velocity.x << ", " << c.velocity.y;

    Player(8);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    StaticUI& bars = *main->staticUi;
    engine::ScrollRect& scroll = *main->levelScroll->scrollRect;
    scroll.SetDecelerationRate(1.f);  // the fling keeps its speed until set
    // The speed is set between the start and the end of the drag, so that the release already
    // finds a fling of 900 and the bars have something to wait for.
    main->levelScroll->OnBeginDrag();
    scroll.SetVelocity({0.f, 900.f});
    main->levelScroll->OnEndDrag();
    eng.Step(3);
    EXPECT_TRUE(bars.isFront) << "still flinging";
    scroll.SetVelocity({0.f, 200.f});
    // 200 is below the limit though the list still moves, so the bars return without waiting for a
    // standstill, within ten steps.
    ASSERT_TRUE(eng.StepUntil([&] { return !bars.isFront; }, 10));
}

}  // namespace
