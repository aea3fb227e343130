// The first garden visit as the menu begins it: a headless menu with the real looks and the
// game's providers. The finger points at the menu's garden button; its click opens the
// garden and the welcome pop-up, after which the guide goes on at the first pot.

#include <gtest/gtest.h>

#include "garden/garden_menu_entry.h"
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
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_look.h"
#include "features/daily_menu/menu_features.h"
#include "features/star_rewards/stage_rewards.h"
#include "garden/flower_pot.h"
#include "garden/garden_newbie_guide.h"
#include "garden/nurturing_main_panel.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/static_ui.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "tests/support/test_world.h"

namespace {

using UI::NurturingSystem::GardenNewbieGuide;
using UI::NurturingSystem::NurturingMainPanel;

class GardenMenuGuideTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // A fixed date and time keep features that depend on the day the same on every run.
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        engine::ui::RegisterLooks();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no menu is opened
        // without its configuration.
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Shell::InstallShell();
        Daily::ProvideDailyFeatures();
        UI::NurturingSystem::ProvideGardenMenuEntry();
    }
    // Stores a player who has finished every level before the given one: level 5 gives entries for
    // levels 1 to 4, each with the value 2. It must run before OpenMain, as the menu decides on
    // its guides when it starts.
    void Player(int level, int gardenNewbie) {
        engine::KeyValueStore::SetInt("init", 1);
        Common::SettingsStoreManager::SetGardenNewbie(gardenNewbie);
        Common::Save& save = Common::Global::Config::save;
        // Starting from a fresh save drops the levels of an earlier case, which the loop below
        // would otherwise add to.
        save = Common::Save{};
        save.curLevelId = level;
        for (int id = 1; id < level; ++id) save.levelData.push_back({id, 2});
        save.WriteData();
    }
    // May return null, because EXPECT_TRUE records a failed load but carries on. Callers therefore
    // assert the result before using it.
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Common::Global::Object::main.Get();
    }
    static engine::Button* GardenBtn(Main& main) {
        StaticUI* ui = main.staticUi.Get();
        return ui ? ui->gardenBtn.Get() : nullptr;
    }
    // Chooses by object name, so a guide component on any other object is passed over. Null means
    // that no such guide was found.
    static GardenNewbieGuide* Guide() {
        for (GardenNewbieGuide* g : engine::FindObjectsOfType<GardenNewbieGuide>(true))
            if (g->GetGameObject().Name() == "NewbieGuide") return g;
        return nullptr;
    }

    // Members are destroyed in reverse order: the fake services go first, then the engine, and the
    // data folder last, when nothing uses it any more.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
};

TEST_F(GardenMenuGuideTest, TheMenuPointsAtTheGardenButtonOnlyBeforeTheFirstVisitAndWhenNothingElseIsNew) {
    struct Case {
        int level;
        int gardenNewbie;
        bool guided;
    };
    // Only level 5 with no earlier visit is guided. The second case has made the visit already,
    // and levels 4 and 6 belong to the sign-in and star rewards guides.
    for (const Case& c : {Case{5, 0, true}, Case{5, 1, false}, Case{4, 0, false}, Case{6, 0, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", gardenNewbie " + std::to_string(c.gardenNewbie));
        Player(c.level, c.gardenNewbie);
        Main* main = OpenMain();
        ASSERT_NE(main, nullptr);
        engine::Button* garden = GardenBtn(*main);
        ASSERT_NE(garden, nullptr);
        GardenNewbieGuide* guide = Guide();
        // A guide that does not exist and one that is inactive both count as not guided.
        EXPECT_EQ(guide && guide->GetGameObject().IsActiveInHierarchy(), c.guided);
        if (c.guided) {
            ASSERT_TRUE(guide->finger.Get());
            EXPECT_TRUE(guide->finger->IsActiveInHierarchy());
            EXPECT_EQ(guide->finger->GetTransform().Position(), garden->GetTransform().Position());
            EXPECT_EQ(garden->onClick.ListenerCount(), 2u) << "the button's own click and the guide's step";
        }
        // Each case needs a menu built from nothing. The pointers taken above are dead after this
        // call, and the next pass fetches its own.
        engine::World::Clear();
    }
}

// A panel opened over the menu while the finger points at the garden button covers that
// button: the finger goes with it and comes back when the panel closes.
TEST_F(GardenMenuGuideTest, APanelOverTheMenuHidesTheGardenFingerUntilItCloses) {
    Player(5, 0);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    GardenNewbieGuide* guide = Guide();
    ASSERT_TRUE(guide && guide->finger.Get());
    // The finger has to be visible at first, or the check that the panel hides it would prove
    // nothing.
    ASSERT_TRUE(guide->finger->IsActiveInHierarchy());
    Common::PanelManager& panels = Common::PanelManager::Instance();
    UI::StageRewards* rewards = panels.Obtain<UI::StageRewards>();
    ASSERT_NE(rewards, nullptr);
    rewards->Show();
    eng.Step(30);
    // The finger's state means something only once the panel is really open, so that is asserted
    // first; the closing half below does the same with a null current panel.
    ASSERT_NE(panels.CurrentPanel(), nullptr);
    EXPECT_FALSE(guide->finger->IsActiveInHierarchy()) << "no finger over the star rewards";
    rewards->Hide();
    eng.Step(60);
    ASSERT_EQ(panels.CurrentPanel(), nullptr);
    EXPECT_TRUE(guide->finger->IsActiveInHierarchy()) << "the finger points at the garden button again";
}

TEST_F(GardenMenuGuideTest, TheGardenButtonsClickLeadsToTheWelcomeAndOnToTheFirstPot) {
    Player(5, 0);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    engine::Button* garden = GardenBtn(*main);
    ASSERT_NE(garden, nullptr);
    GardenNewbieGuide* guide = Guide();
    ASSERT_NE(guide, nullptr);
    engine::GameObject* mask = main->mask.Get();
    ASSERT_NE(mask, nullptr);
    // On the menu the guide only points; the rest of the menu still takes the player's taps.
    engine::Graphic* overlay = guide->GetComponent<engine::Graphic>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->RaycastTarget());
    garden->Click();
    // No frame is stepped between the click and the checks up to the garden screen, so all these
    // changes have to happen within the click itself.
    EXPECT_TRUE(overlay->RaycastTarget());
    // The step is done, the finger gone, the menu's dim away while the welcome shows.
    EXPECT_EQ(garden->onClick.ListenerCount(), 1u);
    // IsActiveSelf reads the finger's own switch, so a finger hidden merely by an inactive parent
    // would not pass.
    EXPECT_FALSE(guide->finger->IsActiveSelf());
    EXPECT_FALSE(mask->IsActiveSelf());
    NurturingMainPanel* screen = guide->screen.Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->GetGameObject().IsActiveSelf());
    // The welcome does not have to be there at once, so time passes before it is looked for. It
    // must then both exist and be shown, since a pop-up object can be live while hidden.
    eng.StepMs(800);
    UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::Live();
    ASSERT_TRUE(popup && popup->IsShown());
    popup->claimBtn->Click();
    // Claiming closes the welcome and lets the guide go on, which takes time as well. Only then is
    // the dim back and the finger on again, now for the first pot.
    eng.StepMs(1500);
    EXPECT_TRUE(mask->IsActiveSelf());
    EXPECT_TRUE(guide->GetGameObject().IsActiveInHierarchy());
    auto* pot = screen->flowerPots.front().Get();
    ASSERT_NE(pot, nullptr);
    EXPECT_TRUE(guide->IsLifted(pot->GetGameObject()));
    EXPECT_TRUE(guide->finger->IsActiveSelf());
}

}  // namespace
