// The main menu's first-time guides on a headless menu with the real looks and the game's
// providers: the sign-in at level 4, the star rewards at level 6 and the lucky wheel at its
// opening level each show a pulsing finger, follow the player's clicks and end; elsewhere, or
// with nothing to claim, no finger shows.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ads/base_ads_manager.h"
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
#include "engine/ui/ui_look.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_menu/menu_features.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "garden/garden_newbie_guide.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using MenuButton = Main::Button;

class MenuGuidesTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        engine::ui::RegisterLooks();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Shell::InstallShell();
        Daily::ProvideDailyFeatures();
        UI::NurturingSystem::ProvideGardenMenuEntry();
    }
    void TearDown() override {
        BaseAdsManager::ABTEST_SWITCH = abTestSwitch_;
        Main::LuckyWheelOpenLv = 12;
        Main::DailyCoinsOpenLv = 23;
        Main::DailyTaskOpenLv = 27;
    }
    // A returning player at a level with stars on every level before it.
    void Player(int level, int starsEach) {
        engine::KeyValueStore::SetInt("init", 1);
        Common::Save& save = Common::Global::Config::save;
        save = Common::Save{};
        save.curLevelId = level;
        for (int id = 1; id < level; ++id) {
            Common::LevelData data;
            data.levelId = id;
            data.starCount = starsEach;
            save.levelData.push_back(data);
        }
        save.WriteData();
    }
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Common::Global::Object::main.Get();
    }
    template <class T>
    T* Panel() {
        return Common::PanelManager::Instance().Obtain<T>();
    }
    static engine::GameObject& Child(engine::Button& button, int index) {
        return button.GetTransform().GetChild(index).GetGameObject();
    }
    // Shown where the player looks and pulsing: a moment later it is between its two scales.
    void ExpectPulsingFinger(engine::GameObject& finger) {
        EXPECT_EQ(finger.Name(), "Finger");
        EXPECT_TRUE(finger.IsActiveSelf());
        eng.StepMs(250);
        EXPECT_TRUE(finger.IsActiveInHierarchy());
        const float scale = finger.GetTransform().LocalScale().x;
        EXPECT_LT(scale, 0.99f);
        EXPECT_GT(scale, 0.8f);
    }
    // The menu's guides live on one object of the menu; none is made when no guide starts.
    static bool GuideMade(Main& main) {
        return engine::ui::FindNode(main.GetGameObject(), "MenuGuides") != nullptr;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;

private:
    int abTestSwitch_ = BaseAdsManager::ABTEST_SWITCH;
};

// Every target carries its own handler and the guide's one; a step leaves only the former.
constexpr size_t kOwn = 1;
constexpr size_t kGuided = 2;

TEST_F(MenuGuidesTest, AtLevelFourTheSignInOpensWithItsFingerUntilEitherClaim) {
    Player(4, 2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    UI::Panel::DailyBonus* bonus = Panel<UI::Panel::DailyBonus>();
    ASSERT_NE(bonus, nullptr);
    eng.StepMs(1600);  // the claim buttons pop in
    EXPECT_TRUE(bonus->IsShown());
    engine::Button& doubleClaim = *bonus->doubleClaimBtn;
    engine::Button& claim = *bonus->claimBtn;
    engine::GameObject& finger = Child(doubleClaim, 2);
    ExpectPulsingFinger(finger);
    EXPECT_EQ(doubleClaim.onClick.ListenerCount(), kGuided);
    EXPECT_EQ(claim.onClick.ListenerCount(), kGuided);

    claim.Click();
    EXPECT_FALSE(finger.IsActiveSelf());
    EXPECT_EQ(doubleClaim.onClick.ListenerCount(), kOwn);
    EXPECT_EQ(claim.onClick.ListenerCount(), kOwn);
    EXPECT_FALSE(Common::Services::Get<Shell::IMenuFeatures>().BadgeDue(Shell::MenuFeature::DailyBonus));
}

TEST_F(MenuGuidesTest, AtLevelSixTheStarRewardsFingerMovesIntoThePanelItsClickOpened) {
    Player(6, 2);  // ten stars reach the first stage
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    engine::Button& menuButton = *main->ButtonOf(MenuButton::StageReward);
    engine::GameObject& first = Child(menuButton, 2);
    ExpectPulsingFinger(first);
    EXPECT_EQ(menuButton.onClick.ListenerCount(), kGuided);

    menuButton.Click();
    eng.Step(2);
    UI::StageRewards* stars = Panel<UI::StageRewards>();
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(stars->IsShown());
    EXPECT_FALSE(first.IsActiveSelf());
    EXPECT_EQ(menuButton.onClick.ListenerCount(), kOwn);
    engine::Button& receive = *stars->receiveBtn;
    engine::GameObject& second = Child(receive, 1);
    ExpectPulsingFinger(second);
    EXPECT_EQ(receive.onClick.ListenerCount(), kGuided);

    receive.Click();
    EXPECT_FALSE(second.IsActiveSelf());
    EXPECT_EQ(receive.onClick.ListenerCount(), kOwn);
    // A second visit of the panel in the same menu finds no finger and no step left.
    menuButton.Click();
    eng.Step(2);
    EXPECT_FALSE(first.IsActiveSelf());
    EXPECT_FALSE(second.IsActiveSelf());
    EXPECT_EQ(receive.onClick.ListenerCount(), kOwn);
}

struct WheelCase {
    int abTestSwitch;
    int level;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << "switch " << c.abTestSwitch << ", level " << c.level; }

class WheelGuideTest : public MenuGuidesTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelGuideTest, AtTheWheelsOpeningLevelItsFingerMovesToTheSpinButton) {
    BaseAdsManager::ABTEST_SWITCH = GetParam().abTestSwitch;
    Player(GetParam().level, 2);
    Main* main = OpenMain();  // a new day: the spins are refilled
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Main::LuckyWheelOpenLv, GetParam().level);
    engine::Button& menuButton = *main->ButtonOf(MenuButton::LuckyWheel);
    // The named finger is also the button's second child, which the next step hides.
    engine::GameObject& first = Child(menuButton, 1);
    ExpectPulsingFinger(first);
    EXPECT_EQ(menuButton.onClick.ListenerCount(), kGuided);

    menuButton.Click();
    eng.Step(2);
    UI::LuckyWheel* wheel = Panel<UI::LuckyWheel>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->IsShown());
    EXPECT_FALSE(first.IsActiveSelf());
    EXPECT_EQ(menuButton.onClick.ListenerCount(), kOwn);
    engine::Button& start = *wheel->startButton;
    engine::GameObject& second = Child(start, 2);
    ExpectPulsingFinger(second);
    EXPECT_EQ(start.onClick.ListenerCount(), kGuided);

    start.Click();  // the free spin
    EXPECT_TRUE(wheel->IsSpinning());
    EXPECT_FALSE(second.IsActiveSelf());
    EXPECT_EQ(start.onClick.ListenerCount(), kOwn);
}

INSTANTIATE_TEST_SUITE_P(ByUnlockLevel, WheelGuideTest,
                         ::testing::Values(WheelCase{0, 12}, WheelCase{1, 8}));

// A level and a way to make the feature of that level claimable or not before the menu starts.
struct QuietCase {
    const char* name;
    int level;
    int starsEach;
    void (*prepare)();  // after a first menu start of the same day
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietMenuTest : public MenuGuidesTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietMenuTest, NoGuideStarts) {
    const QuietCase& c = GetParam();
    Player(c.level, c.starsEach);
    OpenMain();  // the day's reset runs here, so the second start keeps what prepare stores
    if (c.prepare) c.prepare();
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    eng.StepMs(1600);
    EXPECT_FALSE(GuideMade(*main));
    for (MenuButton b : {MenuButton::DailyBonus, MenuButton::StageReward, MenuButton::LuckyWheel}) {
        engine::Button* button = main->ButtonOf(b);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->onClick.ListenerCount(), kOwn);
        engine::Transform* finger = button->GetTransform().Find("Finger");
        if (finger) {
            EXPECT_FALSE(finger->GetGameObject().IsActiveSelf());
        }
    }
    UI::Panel::DailyBonus* bonus = Panel<UI::Panel::DailyBonus>();
    ASSERT_NE(bonus, nullptr);
    EXPECT_FALSE(Child(*bonus->doubleClaimBtn, 2).IsActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietMenuTest,
    ::testing::Values(
        QuietCase{"LevelFive", 5, 2, nullptr},
        QuietCase{"SignedInToday", 4, 2,
                  [] { Common::SettingsStoreManager::SetDate("signData", engine::WallClock::Now()); }},
        QuietCase{"StarsShortOfTheStage", 6, 1, nullptr},
        QuietCase{"LevelSevenWithAStageReached", 7, 3, nullptr},
        QuietCase{"NoSpinsLeft", 12, 2, [] { engine::KeyValueStore::SetInt("totalTimes", 0); }},
        QuietCase{"PastTheWheelsLevel", 13, 2, nullptr}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

}  // namespace
