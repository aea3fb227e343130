// While the simulated banner shows, the screens keep its strip free: no control of the menu,
// the garden, the planet and plant panels or the native banner lies under it; once it goes,
// every control is back where it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ads/banner.h"
#include "ads/native/native_ads_start.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "battle/battle_scene.h"
#include "core/banner_strip.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_look.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "features/plant/plant_panel.h"
#include "garden/nurturing_main_panel.h"
#include "platform/ad_screen.h"
#include "shell/map/level_map.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/static_ui.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

// Takes the box from corner 0, the lower left, and corner 2, the upper right. That is right only
// for a rect that is not rotated, as the other two corners are not looked at.
engine::Rect WorldRect(const engine::RectTransform& rect) {
    const auto c = rect.WorldCorners();
    return engine::Rect::FromMinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
}

using Placed = std::vector<std::pair<std::string, engine::Rect>>;

// The level map scrolls under everything and is left out.
Placed ButtonsUnder(engine::GameObject& root) {
    // The list keeps the order in which the search returns the buttons. Callers compare two lists
    // index by index, so a button that appears or disappears in between would shift the pairs;
    // they compare the sizes first for that reason.
    Placed placed;
    for (engine::Button* button : root.GetComponentsInChildren<engine::Button>(false)) {
        if (button->GetGameObject().GetComponentInParent<engine::ScrollRect>()) continue;
        // A button without a RectTransform has no box to test and is left out without a failure.
        if (auto* rect = button->GetGameObject().GetComponent<engine::RectTransform>())
            placed.emplace_back(button->GetGameObject().Name(), WorldRect(*rect));
    }
    return placed;
}

class BannerStripTest : public test_world::WorldTest {
protected:
    // A fatal assertion in here makes the test framework skip the test body, but TearDown still
    // runs.
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        // The shell and the battle scene are registered before Main is loaded, and the save is
        // written before it too, so the scene starts from level 120 and not from an empty save.
        Shell::InstallShell();
        Battle::RegisterBattleScene();
        engine::KeyValueStore::SetInt("init", 1);
        Common::Global::Config::save.curLevelId = 120;
        Common::Global::Config::save.WriteData();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        main = Common::Global::Object::main.Get();
        ASSERT_NE(main, nullptr);
        Banner::CreateBackdrop(false);
        eng.Step(1);
    }
    void TearDown() override {
        // The banner and the strip service are reached through statics and would outlive the
        // fixture, so both are taken away here before the next test starts.
        platform::AdScreen::HideBanner();
        Common::Services::Withdraw<Common::IBannerStrip>();
    }
    // The strip the banner and its backdrop draw over.
    engine::Rect Strip() {
        // Checks here are EXPECT with fallbacks, because ASSERT can only be used in functions that
        // return void. A missing node gives an empty rect plus a recorded failure instead of a
        // crash.
        engine::GameObject* banner = platform::AdScreen::BannerObject();
        EXPECT_NE(banner, nullptr);
        engine::GameObject* strip = banner ? engine::ui::FindNode(*banner, "Strip") : nullptr;
        EXPECT_NE(strip, nullptr);
        engine::Rect r = strip ? WorldRect(*strip->GetComponent<engine::RectTransform>()) : engine::Rect{};
        // The taller of the drawn strip and the reported height is returned. With a strip 150 high
        // and a reported 170 the result is 170 high; with a reported 140 the check fails, yet the
        // drawn 150 is still what controls are tested against.
        const float height = Common::Services::Get<Common::IBannerStrip>().Bottom();
        EXPECT_GE(height, r.height);
        // The backdrop drawn with the banner reaches as high as the strip the screens are told of.
        return engine::Rect{r.x, r.y, r.width, std::max(r.height, height)};
    }
    // Shows the banner over the screen under root, checks no control lies under it, hides it
    // and checks every control is back where it was.
    void CheckClearOfTheBanner(engine::GameObject& root, const std::string& screen) {
        // Lets opening animations finish, so the positions noted next are resting ones. Otherwise
        // a panel still sliding in would look as if the banner had moved it for good.
        eng.StepMs(1500.f);
        const Placed before = ButtonsUnder(root);
        // With no buttons found, every loop below would pass without checking a thing.
        ASSERT_FALSE(before.empty()) << screen;
        platform::AdScreen::ShowBanner(false, "test", false);
        eng.Step(2);
        const engine::Rect strip = Strip();
        // Guards the overlap checks: against a strip of no height they would prove nothing.
        EXPECT_GT(strip.height, 100.f);
        for (const auto& [name, rect] : ButtonsUnder(root))
            EXPECT_FALSE(rect.Overlaps(strip)) << screen << ": " << name << " lies under the banner";
        platform::AdScreen::HideBanner();
        eng.Step(2);
        const Placed after = ButtonsUnder(root);
        // Has to be fatal, since the loop indexes both lists with one counter and would read past
        // the end of a shorter one.
        ASSERT_EQ(after.size(), before.size()) << screen;
        for (size_t i = 0; i < after.size(); ++i) {
            // Only the lower left corner is compared, within 0.01; a change of size alone is not
            // noticed here.
            EXPECT_NEAR(after[i].second.y, before[i].second.y, 0.01f) << screen << ": " << after[i].first;
            EXPECT_NEAR(after[i].second.x, before[i].second.x, 0.01f) << screen << ": " << after[i].first;
        }
    }

    // Members are destroyed in reverse order, so the engine is gone before the temporary data
    // folder is.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    // Borrowed from the loaded scene and null until SetUp has run two frames; the fixture never
    // deletes it.
    Main* main = nullptr;
};

TEST_F(BannerStripTest, TheMenuKeepsTheStripFree) { CheckClearOfTheBanner(main->GetGameObject(), "menu"); }

TEST_F(BannerStripTest, TheGardenKeepsTheStripFree) {
    UI::NurturingSystem::NurturingMainPanel* garden = UI::NurturingSystem::NurturingMainPanel::Create(main->GetGameObject());
    ASSERT_NE(garden, nullptr);
    garden->Show();
    // Only the controls under the garden's Bottom node are checked, so a control added elsewhere
    // in the garden is not covered by this test.
    engine::GameObject* bottom = engine::ui::FindNode(garden->GetGameObject(), "Bottom");
    ASSERT_NE(bottom, nullptr);
    CheckClearOfTheBanner(*bottom, "garden");
}

TEST_F(BannerStripTest, ThePlanetAndPlantPanelsKeepTheStripFree) {
    auto* planet = Common::PanelManager::Instance().Show<UI::Panel::GuardBubblePlanetPanel>();
    ASSERT_NE(planet, nullptr);
    CheckClearOfTheBanner(planet->GetGameObject(), "planet");
    // The planet panel is switched off first, so the plant panel is measured without the other one
    // open beside it.
    planet->GetGameObject().SetActive(false);
    auto* plant = Common::PanelManager::Instance().Obtain<UI::Panel::PlantPanel>();
    ASSERT_NE(plant, nullptr);
    plant->Init();
    CheckClearOfTheBanner(plant->GetGameObject(), "plant");
}

// The native banner stands on the ad strip, and the menu's bars clear both, also after a
// drag of the map has slid them away and back.
TEST_F(BannerStripTest, TheMenuClearsTheNativeBannerStandingOnTheStrip) {
    // The template is looked up by name, so it has to be registered before it is instantiated.
    OppoAds::RegisterNativeAdsTemplates();
    engine::GameObject* native = engine::Templates::Instantiate(std::string(OppoAds::OppoNativeAdsManager::kTemplate));
    ASSERT_NE(native, nullptr);
    engine::GameObject* card = native->Children().front().get();
    // Taken before the card and the banner are switched on; this is the layout the last loop
    // expects to find again.
    const Placed before = ButtonsUnder(main->GetGameObject());
    card->SetActive(true);
    platform::AdScreen::ShowBanner(false, "test", false);
    eng.Step(3);
    const engine::Rect strip = Strip();
    const engine::Rect nativeRect = WorldRect(*card->GetComponent<engine::RectTransform>());
    EXPECT_FALSE(nativeRect.Overlaps(strip));
    // The strip and the card were measured once, above, and are captured by reference. Both calls
    // therefore test against those same two boxes, not against where they stand at the time.
    auto checkClear = [&](const char* when) {
        for (const auto& [name, rect] : ButtonsUnder(main->GetGameObject())) {
            EXPECT_FALSE(rect.Overlaps(strip)) << when << ": " << name << " lies under the banner";
            EXPECT_FALSE(rect.Overlaps(nativeRect)) << when << ": " << name << " lies under the native banner";
        }
    };
    checkClear("shown");
    main->levelScroll->OnBeginDrag();
    // The slide time is in seconds and the step in milliseconds: a move of 0.3 would give 350 ms,
    // so the bars are done sliding away before the drag ends.
    eng.StepMs(main->staticUi->move * 1000.f + 50.f);
    main->levelScroll->OnEndDrag();
    // The bars return some time after the drag ends, so the test waits for the state and not for a
    // fixed time. Running out of steps fails the test here instead of measuring bars that are half
    // way.
    ASSERT_TRUE(eng.StepUntil([&] { return !main->staticUi->isFront && !main->staticUi->IsMove; }, 120));
    // One more slide time plus 300 ms lets everything come to rest before the second check.
    eng.StepMs(main->staticUi->move * 1000.f + 300.f);
    checkClear("after a drag");
    card->SetActive(false);
    platform::AdScreen::HideBanner();
    eng.Step(3);
    const Placed after = ButtonsUnder(main->GetGameObject());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i].second.y, before[i].second.y, 0.01f) << after[i].first;
}

// Over both banners a tall pop-up lifts only as far as its top can go, so it can still be closed.
TEST_F(BannerStripTest, ATallPopUpKeepsItsTopOnScreenOverBothBanners) {
    OppoAds::RegisterNativeAdsTemplates();
    engine::GameObject* native = engine::Templates::Instantiate(std::string(OppoAds::OppoNativeAdsManager::kTemplate));
    ASSERT_NE(native, nullptr);
    // The card is switched on before the panel opens, so both banners count once the simulated one
    // shows.
    native->Children().front()->SetActive(true);
    auto* planet = Common::PanelManager::Instance().Show<UI::Panel::GuardBubblePlanetPanel>();
    ASSERT_NE(planet, nullptr);
    eng.StepMs(1500.f);
    platform::AdScreen::ShowBanner(false, "test", false);
    eng.Step(3);
    // The main object's rect serves as the screen's edges for the pop-up's top.
    const engine::Rect screen = WorldRect(*main->GetGameObject().GetComponent<engine::RectTransform>());
    // Both the pop-up's frame and its close button are checked, since the button may stick out
    // above the frame.
    for (const char* path : {"Popup", "Popup/Close"}) {
        engine::GameObject* node = engine::ui::FindNode(planet->GetGameObject(), path);
        ASSERT_NE(node, nullptr);
        EXPECT_LE(WorldRect(*node->GetComponent<engine::RectTransform>()).YMax(), screen.YMax() + 0.5f) << path;
    }
    // Shows that the native banner really was counted. If the inset covered the strip alone, the
    // pop-up would lift less and the checks above could pass without meeting the tall case.
    EXPECT_GT(Common::KeepClearOfBanner::BottomInset(), Strip().height) << "the native banner stands on the strip";
}

TEST_F(BannerStripTest, TheNativeBannerKeepsTheStripFree) {
    OppoAds::RegisterNativeAdsTemplates();
    engine::GameObject* native = engine::Templates::Instantiate(std::string(OppoAds::OppoNativeAdsManager::kTemplate));
    ASSERT_NE(native, nullptr);
    // The native banner's card shows once an ad has loaded.
    for (const auto& child : native->Children()) child->SetActive(true);
    // The root is the native banner itself, so this looks at its own buttons and not at the
    // menu's.
    CheckClearOfTheBanner(*native, "native banner");
}

}  // namespace
