// The plant panel as the player reaches it: a headless menu with the real looks, the plant
// event open, the panel opened by the menu's plant button or by the menu's start after a
// plant level.

#include "features/plant/plant_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/save.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_look.h"
#include "features/events/event_features.h"
#include "features/plant/plant_event.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using UI::Panel::PlantFlowerController;
using UI::Panel::PlantLevelController;
using UI::Panel::PlantLevelItem;
using UI::Panel::PlantPanel;

// The edition that opens on 1 March 2026 and runs seven days.
constexpr int kEditionStart = 20260301;

// Each test gets its own engine, save folder and fake ad and toast services, then builds a player
// with Player and opens the menu or the panel through the helpers. The event's settings and flags
// are statics that outlive a test, so SetUp puts them back each time.
class PlantPanelTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // Noon on 3 March lies inside the seven days from kEditionStart, so the event is running.
        // StepSeconds moves this clock on from here.
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        engine::ui::RegisterLooks();
        // A failed load is fatal here, and gtest then skips the test body, so no test runs on
        // empty tables.
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Shell::InstallShell();
        Features::ProvideEventFeatures();
        // 1 is the rose edition. The flower test leaves this at 2, so it has to be set again for
        // the tests that follow.
        BaseAdsManager::PLANT_CONFIG = 1;
        BaseAdsManager::PLANT_DATA = kEditionStart;
        // The test of a won level raises both flags; left standing, they would make the next menu
        // open the panel by itself.
        Global::Misc::isPlantLevel = false;
        Global::Misc::playPlantAnim = false;
    }
    // A player above the event's opening level, in the running edition, the guide seen.
    void Player(int plantLevel, int exp = 100, int water = 0, bool guideSeen = true) {
        engine::KeyValueStore::SetInt("init", 1);
        SettingsStoreManager::SetInt(Manager::PlantEvent::NewPlant, 1);
        // With 0 here the panel shows its guide on the first opening, which would lie over what
        // the other tests look at.
        SettingsStoreManager::SetInt(Manager::PlantEvent::FirstPlantPanel, guideSeen ? 1 : 0);
        SettingsStoreManager::SetDate(Manager::PlantEvent::LastPlantLogin, engine::WallClock::Now());
        Common::Save& save = Global::Config::save;
        // Starting from a fresh Save drops whatever an earlier round of the same test changed,
        // such as the plantExp gained by watering.
        save = Common::Save{};
        save.curLevelId = 40;
        // Levels 1 to 39 are entered as played, which agrees with level 40 being the current one.
        for (int id = 1; id < save.curLevelId; ++id) save.levelData.push_back({id, 3});
        save.curPlantLevelId = plantLevel;
        save.plantExp = exp;
        save.plantStoreWater = water;
        // Written out last, when all fields are set, so the file and the save in memory agree.
        save.WriteData();
    }
    // Returns the menu that registered itself in Global::Object::main. A failed load is only
    // recorded as a failure, so callers check the result for null.
    Main* OpenMenu() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        // The steps let the menu run its start, where it opens the panel itself if a plant level
        // was just won.
        eng.Step(2);
        return Global::Object::main.Get();
    }
    // Looks the menu up again on each call instead of keeping a pointer, so it can also be asked
    // late in a test, after the event has ended.
    engine::Button* PlantButton() {
        Main* menu = Global::Object::main.Get();
        return menu ? menu->ButtonOf(Main::Button::Plant) : nullptr;
    }
    // The panel opened by the menu's plant button.
    PlantPanel* OpenPanel() {
        if (!OpenMenu()) return nullptr;
        engine::Button* plant = PlantButton();
        // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
        // function that returns a pointer. The null check below does the stopping.
        EXPECT_TRUE(plant && plant->GetGameObject().IsActiveSelf()) << "the plant button shows";
        if (!plant) return nullptr;
        plant->Click();
        eng.Step();
        return Shown();
    }
    // The search also takes in inactive objects, and the active check then sorts them out: a panel
    // that exists but is hidden gives null, just like no panel at all.
    static PlantPanel* Shown() {
        auto* panel = engine::FindObjectOfType<PlantPanel>(true);
        return panel && panel->GetGameObject().IsActiveSelf() ? panel : nullptr;
    }
    // Moves the wall clock and the engine together, frame by frame, because the tweens follow the
    // engine's steps while the event's end follows the clock.
    void StepSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.65 s gives 39.5, cut to 39 frames. Without it
        // a product a hair under a whole number would lose a frame.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine::WallClock::Advance(engine::TimeSpan::FromMilliseconds(1000.0 / 60.0));
            eng.Step();
        }
    }
    // Cells out of view give null, so the first one found in view is measured. The result is 0
    // when there is none, which the caller must rule out first.
    static float CellWidth(PlantLevelController& levels) {
        PlantLevelItem* any = nullptr;
        for (int i = 0; i < 50 && !any; ++i) any = levels.ShownCell(i);
        engine::RectTransform* rect = any ? any->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->SizeDelta().x : 0.f;
    }
    // The content moves to the left as the list scrolls on, so its x is negated to get a positive
    // distance. The -1 for a missing scroll or content can't match an expected offset, since those
    // start at 0.
    static float ScrolledBy(PlantLevelController& levels) {
        engine::ScrollRect* scroll = levels.GetComponent<engine::ScrollRect>();
        engine::RectTransform* content = scroll ? scroll->Content() : nullptr;
        return content ? -content->AnchoredPosition().x : -1.f;
    }

    // Members are built in this order and destroyed in reverse, so the save folder is there before
    // the engine starts and is removed only after the engine is gone.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
};

TEST_F(PlantPanelTest, TheLevelListScrollsOverAllFiftyLevelsToTheCurrentOne) {
    // The first cell is the level's index less two, kept between 0 and 45, since 50 cells with
    // five in view can scroll no further. Level 10 has index 9 and gives 7; level 49 gives 46, cut
    // to 45; level 1 gives -2, raised to 0.
    struct Case {
        int plantLevel;
        int firstCell;  // the cell at the list's leading edge
    };
    // The current level is the third cell shown as far as the list reaches; level 50 shows
    // the end of the list, and with every level won the list starts over.
    for (const Case& c : {Case{1, 0}, Case{3, 0}, Case{10, 7}, Case{49, 45}, Case{50, 45}, Case{51, 0}}) {
        SCOPED_TRACE("plant level " + std::to_string(c.plantLevel));
        Player(c.plantLevel);
        PlantPanel* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        PlantLevelController* levels = panel->plantLevelController.Get();
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levels->list->ItemCount(), 50);
        const float width = CellWidth(*levels);
        // A width of 0 would make the expected offset 0 for every case and hide a list that never
        // scrolled.
        ASSERT_GT(width, 0.f);
        EXPECT_FLOAT_EQ(ScrolledBy(*levels), static_cast<float>(c.firstCell) * width);
        for (int idx = c.firstCell; idx < c.firstCell + 5; ++idx) {
            PlantLevelItem* cell = levels->ShownCell(idx);
            ASSERT_NE(cell, nullptr) << "cell " << idx << " is in view";
            // Cells count from 0 and levels from 1, so cell 9 is level 10.
            const int number = idx + 1;
            EXPECT_EQ(cell->text->GetText(), std::to_string(number));
            const std::string& want = number < c.plantLevel    ? cell->completeSprite
                                      : number == c.plantLevel ? cell->selectSprite
                                                               : cell->unselectSprite;
            EXPECT_EQ(cell->icon->Sprite(), want) << "cell " << idx;
            // The left half of a connector shows once its level is reached, the right half once
            // its level is won. At level 10 the way between cells 8 and 9 thus has both halves on.
            // The first cell has no left half, as nothing comes before it.
            EXPECT_EQ(cell->left->GetGameObject().IsActiveSelf(), c.plantLevel >= number && idx > 0) << "cell " << idx;
            EXPECT_EQ(cell->right->GetGameObject().IsActiveSelf(), number < c.plantLevel) << "cell " << idx;
        }
        // Clears this round's panel away, or the search in the next round's Shown could find it
        // instead of the new one.
        engine::World::Clear();
    }
}

TEST_F(PlantPanelTest, AWonPlantLevelFillsTheWayToTheNewLevelAndPunchesItsIcon) {
    // Level 9 was just won: the menu opens the panel on its start.
    Player(10);
    Global::Misc::isPlantLevel = true;
    // Asks for the fill to be played. Unlike isPlantLevel, which is used up when the panel opens,
    // this flag stays up until the fill is done.
    Global::Misc::playPlantAnim = true;
    ASSERT_NE(OpenMenu(), nullptr);
    PlantPanel* panel = Shown();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Global::Misc::isPlantLevel);
    PlantLevelController& levels = *panel->plantLevelController.Get();
    // Level 10 is current, so cell 8 is the level just won and its right half leads to cell 9.
    PlantLevelItem* won = levels.ShownCell(8);
    PlantLevelItem* next = levels.ShownCell(9);
    ASSERT_TRUE(won && next);
    EXPECT_LT(won->right->FillAmount(), 0.5f);
    EXPECT_TRUE(Global::Misc::playPlantAnim);
    // This moment is chosen to fall after the end of the fill and inside the punch that follows
    // it. A change to either duration in the panel moves the window and needs a new time here.
    StepSeconds(0.65);
    EXPECT_FLOAT_EQ(won->right->FillAmount(), 1.f);
    EXPECT_FALSE(Global::Misc::playPlantAnim);
    EXPECT_NE(next->icon->GetTransform().LocalScale().x, 1.f) << "the new level's icon punches after the fill";
    StepSeconds(0.5);
    EXPECT_NEAR(next->icon->GetTransform().LocalScale().x, 1.f, 1e-4f);
    // Only the way to the new level moved: an older connector stays full.
    EXPECT_FLOAT_EQ(levels.ShownCell(7)->right->FillAmount(), 1.f);
}

TEST_F(PlantPanelTest, TheFlowerIsTheRoseOrTheLilyAndGrowsThroughItsSkeletonAnimations) {
    struct Case {
        int plantConfig;
        bool lily;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("edition kind " + std::to_string(c.plantConfig));
        BaseAdsManager::PLANT_CONFIG = c.plantConfig;
        // Stage 1 (200 of the first step's 200) with water for the second stage.
        Player(1, 200, 350);
        PlantPanel* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        PlantFlowerController& flower = *panel->plantFlowerController.Get();
        ASSERT_TRUE(flower.roseSkeleton && flower.lilySkeleton);
        EXPECT_EQ(flower.roseSkeleton->GetGameObject().IsActiveSelf(), !c.lily);
        EXPECT_EQ(flower.lilySkeleton->GetGameObject().IsActiveSelf(), c.lily);
        // Shown must name the same skeleton that is active, because the rest of the round reads
        // its animation and drawing through it.
        ASSERT_EQ(flower.Shown(), c.lily ? flower.lilySkeleton.Get() : flower.roseSkeleton.Get());
        // The reference is kept across the watering, so the later checks prove that the same
        // skeleton grew rather than being swapped for another.
        auto& state = flower.Shown()->AnimationState();
        ASSERT_TRUE(state.GetCurrent(0));
        EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "ani_idle_01");
        EXPECT_TRUE(state.GetCurrent(0)->Loop());
        const std::string drawing = c.lily ? "plant_lily_" : "plant_rose_";
        StepSeconds(0.1);
        ASSERT_TRUE(flower.Shown()->bloom);
        EXPECT_EQ(flower.Shown()->bloom->Sprite(), drawing + "1");
        // All 350 water goes in with one press, and the save counts it at once, 200 + 350 = 550,
        // before the growing has been shown.
        flower.waterBtn->Click();
        EXPECT_EQ(Global::Config::save.plantExp, 550);
        StepSeconds(2.3);
        // 550 completes the steps of 200 and 300 with 50 into the next of 400: stage 2, grown into once.
        ASSERT_TRUE(state.GetCurrent(0));
        EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "ani_appear_02");
        EXPECT_FALSE(state.GetCurrent(0)->Loop());
        // The appearing animation plays once and must hand over to the looping idle of the new
        // stage within this second.
        StepSeconds(1.0);
        EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "ani_idle_02");
        EXPECT_TRUE(state.GetCurrent(0)->Loop());
        EXPECT_EQ(flower.Shown()->bloom->Sprite(), drawing + "2");
        EXPECT_EQ(flower.progressText->GetText(), "50/400");
        engine::World::Clear();
    }
}

TEST_F(PlantPanelTest, TheGuidesFivePartsComeInOneAfterAnother) {
    Player(1, 100, 0, /*guideSeen=*/false);
    PlantPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->plantGuidePanel.Get(), nullptr);
    engine::GameObject* guide = &panel->plantGuidePanel->GetGameObject();
    ASSERT_TRUE(guide->IsActiveSelf()) << "the first opening shows the guide";
    // Seconds after the opening at which each part starts to grow, keyed by its path below the
    // guide. The empty path is the guide itself.
    const std::map<std::string, float> starts = {{"", 0.f},
                                                 {"Frame/FirstToSecond", 0.3f},
                                                 {"Frame/Second", 0.6f},
                                                 {"Frame/SecondToThird", 0.7f},
                                                 {"Frame/Third", 0.9f},
                                                 {"Frame/Last", 1.2f},
                                                 {"TapToClose", 2.0f}};
    std::map<std::string, float> seen;
    // 180 frames are three seconds, which leaves the last part, starting at 2.0, a full second to
    // reach its size.
    for (int frame = 0; frame < 180; ++frame) {
        for (const auto& [path, at] : starts) {
            engine::GameObject* part = path.empty() ? guide : engine::ui::FindNode(*guide, path);
            ASSERT_NE(part, nullptr) << path;
            // A part waits at scale 0, so the first frame with a scale above 0 is its start. The
            // count check keeps later frames from overwriting that time.
            if (!seen.count(path) && part->GetTransform().LocalScale().x > 0.f) seen[path] = static_cast<float>(frame) / 60.f;
        }
        StepSeconds(1.0 / 60.0);
    }
    for (const auto& [path, at] : starts) {
        // Checked before seen[path] is read, because the map would insert a 0 for a missing part
        // and the guide's own start of 0 would then pass.
        ASSERT_TRUE(seen.count(path)) << path << " never came in";
        // 0.06 s is a little over three frames: a start at 0.3 may be seen in frames 15 to 21.
        EXPECT_NEAR(seen[path], at, 0.06f) << path;
        engine::GameObject* part = path.empty() ? guide : engine::ui::FindNode(*guide, path);
        EXPECT_FLOAT_EQ(part->GetTransform().LocalScale().x, 1.f) << path;
    }
    panel->plantGuidePanel->tapToCloseBtn->Click();
    EXPECT_FALSE(guide->IsActiveSelf());
}

TEST_F(PlantPanelTest, WhenTheDaysRunOutThePanelAndTheMenusPlantButtonGo) {
    // Two seconds before the seven days from 1 March end.
    engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 7, 23, 59, 58));
    Player(5);
    PlantPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    // Midnight passes after two seconds and the rest gives the panel time to close. Nothing is
    // pressed, so the panel has to notice the end by itself.
    StepSeconds(3.5);
    EXPECT_EQ(Shown(), nullptr);
    // The menu stays open, so its button must still exist and only be inactive.
    ASSERT_NE(PlantButton(), nullptr);
    EXPECT_FALSE(PlantButton()->GetGameObject().IsActiveSelf());
}

}  // namespace
