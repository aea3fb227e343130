// The level flow's rules on a headless engine with a controllable wall clock: the start
// actions' flags and counters, lives and their catch-up, the streak's decay, the continue
// price, the win panel's coins and the give-up paths.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/constant.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "battle/battle_services.h"
#include "battle/presentation/item_button.h"
#include "shell/level/battle_panels.h"
#include "shell/level/booster_item.h"
#include "shell/level/health_system.h"
#include "shell/level/level_services.h"
#include "shell/level/play_panel.h"
#include "shell/level/streak_bonus_system.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using BD = Common::Global::BattleData;
using Shell::AssistType;
using Shell::StartKind;

// The date is a valid one, so there is always a value to dereference.
engine::DateTime Noon() { return *engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0); }

class LevelRulesTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // Set again for each test, which also undoes whatever Minutes added in the one before.
        engine::WallClock::SetOverride(Noon());
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Common::Global::Config::save = Common::Save{};
        // Several tests add listeners that capture their own local variables. Clearing drops them
        // before a later broadcast could call into a finished test.
        Common::EventCenter::Clear();
        platform::Analytics::Clear();
        // These flags are static, so a start made in one test would otherwise still be flagged in
        // the next.
        BD::freeBomb = BD::twoRocket = BD::addSlot = BD::addBall = false;
        BD::isPenguinComeHome = BD::isWowchallenge = false;
        BD::GameMode = Common::GameMode::Normal;
        BD::levelId = 0;
        Common::Global::BattleResult::isPlayAmi = false;
        canvas = &engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        Common::PanelManager::Instance().Init(*canvas);
    }
    // A keeper started at the current wall-clock time from what is stored.
    UI::Item::HealthSystem& FreshLives() {
        // Clearing the world removes the old keeper, so Instance builds a new one that reads the
        // store again. The canvas from SetUp and any panel go with it, so neither may be used
        // afterwards, and references to earlier keepers are dead.
        engine::World::Clear();
        return UI::Item::HealthSystem::Instance();
    }
    Common::StreakBonusSystem& FreshStreak() {
        // Works like FreshLives and clears the world as well, so calling it would also end a lives
        // keeper obtained before.
        engine::World::Clear();
        return Common::StreakBonusSystem::Instance();
    }
    // Moves the wall clock only and runs no frame. A live keeper notices the time at its next step
    // or call.
    void Minutes(double m) { engine::WallClock::Advance(engine::TimeSpan::FromMinutes(m)); }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    engine::GameObject* canvas = nullptr;
};

// ---- the start actions ----

struct StartCase {
    const char* name;
    StartKind kind;
    int streak;
    int stock;  // of each booster
    std::vector<AssistType> selected;
    // The flags expected after the start. In the cases below laser sets freeBomb, rocket sets
    // twoRocket and the third booster sets addSlot, while addBall comes from the streak alone.
    bool freeBomb, twoRocket, addSlot, addBall;
    int laser, rocket, addBallCount;  // counters after
};

TEST_F(LevelRulesTest, StartActionsByStreakAndStock) {
    // A plain start ignores the streak and charges every selected booster, stopping at 0. The
    // other start frees the laser from streak 1, sets addBall from 2, frees the rocket from 3 and
    // the last booster at 4. So at streak 2 with 2 in stock, a selected rocket leaves 1, while at
    // streak 3 it costs nothing and works even with none.
    const StartCase cases[] = {
        {"plain charges every booster", StartKind::Plain, 4, 2, {AssistType::Laser, AssistType::Rocket, AssistType::AddBall},
         true, true, true, false, 1, 1, 1},
        {"plain never below zero", StartKind::Plain, 0, 0, {AssistType::Laser}, true, false, false, false, 0, 0, 0},
        {"start without streak charges", StartKind::Start, 0, 2, {AssistType::Laser, AssistType::AddBall}, true, false,
         true, false, 1, 2, 1},
        {"streak 1 frees the laser", StartKind::Start, 1, 2, {AssistType::Laser, AssistType::Rocket}, true, true, false,
         false, 2, 1, 2},
        {"streak 2 adds bubbles", StartKind::Start, 2, 2, {}, false, false, false, true, 2, 2, 2},
        {"streak 2 still charges the rocket", StartKind::Start, 2, 2, {AssistType::Rocket, AssistType::AddBall}, false,
         true, true, true, 2, 1, 1},
        {"streak 3 frees the rocket", StartKind::Start, 3, 0, {AssistType::Laser, AssistType::Rocket}, true, true, false,
         true, 0, 0, 0},
        {"streak 4 frees all three", StartKind::Start, 4, 1, {AssistType::Laser, AssistType::Rocket, AssistType::AddBall},
         true, true, true, true, 1, 1, 1},
        {"ad start ignores the boosters", StartKind::AdStart, 4, 2, {AssistType::Laser}, false, false, false, true, 2, 2, 2},
    };
    Common::Save& save = Common::Global::Config::save;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a flag left true by the case before cannot pass for one set by
        // this call.
        BD::freeBomb = BD::twoRocket = BD::addSlot = BD::addBall = false;
        save.laserAssitCount = save.roketAssistCount = save.addBallCount = c.stock;
        Shell::ApplyBoosters(c.selected, c.kind, c.streak);
        EXPECT_EQ(BD::freeBomb, c.freeBomb);
        EXPECT_EQ(BD::twoRocket, c.twoRocket);
        EXPECT_EQ(BD::addSlot, c.addSlot);
        EXPECT_EQ(BD::addBall, c.addBall);
        EXPECT_EQ(save.laserAssitCount, c.laser);
        EXPECT_EQ(save.roketAssistCount, c.rocket);
        EXPECT_EQ(save.addBallCount, c.addBallCount);
    }
}

TEST_F(LevelRulesTest, PlayPanelShowsTheRightStartsAndReportsAndFlagsTheRace) {
    // Level 12 becomes the current level, which the race checks further down are measured against.
    Common::Global::Config::save.curLevelId = 12;
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Obtain<Shell::PlayPanel>();
    ASSERT_NE(panel, nullptr);
    struct Case {
        int level;
        bool plainShown;
    } shown[] = {{4, true}, {5, false}};
    // Levels 4 and 5 lie on either side of the switch between the two start buttons; exactly one
    // of them is shown.
    for (const Case& c : shown) {
        panel->Init(c.level);
        panel->BtnAddEvent(panel->levelId);
        EXPECT_EQ(panel->btnList[0]->GetGameObject().IsActiveSelf(), c.plainShown) << c.level;
        EXPECT_EQ(panel->btnList[1]->GetGameObject().IsActiveSelf(), !c.plainShown) << c.level;
    }
    // The stars won so far on the level.
    Common::Global::Config::save.levelData = {{3, 2}};
    panel->Init(3);
    EXPECT_EQ(panel->levelText->GetText(), "Level 3");
    // The stars are counted from index 0, so two stars won light the first two and leave the one
    // at index 2 dim.
    EXPECT_EQ(panel->star[1]->Sprite(), panel->starBright);
    EXPECT_EQ(panel->star[2]->Sprite(), panel->starDim);
    // Ids outside 1..MaxLevel open the nearest level.
    panel->Init(99999);
    EXPECT_EQ(panel->levelId, 5500);
    panel->Init(-3);
    EXPECT_EQ(panel->levelId, 1);

    // A start on the current level while the race runs marks a race level and clears the
    // challenge flag; on an earlier level the race flag is cleared.
    Common::SettingsStoreManager::SetDate("PenguinComeHomeEndTime", Noon().AddSeconds(60));
    BD::isWowchallenge = true;
    panel->Init(12);
    panel->StartLevel(StartKind::Start);
    EXPECT_EQ(BD::levelId, 12);
    EXPECT_TRUE(BD::isPenguinComeHome);
    EXPECT_FALSE(BD::isWowchallenge);
    EXPECT_EQ(platform::Analytics::EventsNamed("Level_Start").size(), 1u);
    // Level 3 lies before the current level 12, so the race flag set by the start above has to be
    // cleared although the race still runs.
    panel->Init(3);
    panel->StartLevel(StartKind::Plain);
    EXPECT_EQ(BD::levelId, 3);
    EXPECT_FALSE(BD::isPenguinComeHome);
    EXPECT_EQ(platform::Analytics::EventsNamed("Level_Start").size(), 1u) << "the plain start does not report";
}

TEST_F(LevelRulesTest, NoLivesOpensTheLivesPanelAndAMissingLevelFileKeepsThePanel) {
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Obtain<Shell::PlayPanel>();
    ASSERT_NE(panel, nullptr);
    Common::Global::Config::save.health = 0;
    panel->Init(3);
    panel->StartLevel(StartKind::Plain);
    // SetUp left the level id at 0, so 0 means that the start never got as far as setting it.
    EXPECT_EQ(BD::levelId, 0) << "no start without lives";
    UI::Panel::HealthPanel* lives = Common::PanelManager::Instance().Obtain<UI::Panel::HealthPanel>();
    ASSERT_NE(lives, nullptr);
    // The active state, not the pointer, is what shows that the failed start opened this panel.
    EXPECT_TRUE(lives->GetGameObject().IsActiveSelf());

    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
    Common::Global::Config::save.health = 5;
    panel->Init(3);
    BD::GameMode = Common::GameMode::CollectCoins;  // no challenge file of that number
    // Set after Init, which would otherwise put the panel back on the level it is given.
    panel->levelId = 4999;
    panel->StartLevel(StartKind::Plain);
    // A start that finds no file leaves the battle data alone and tells the player with a single
    // toast.
    EXPECT_EQ(BD::levelId, 0);
    EXPECT_EQ(toasts.fake.texts.size(), 1u);
}

TEST_F(LevelRulesTest, BoosterSlotsLockByLevelAndTheStreakFreesThem) {
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Obtain<Shell::PlayPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->shootingPropContant.size(), 3u);
    panel->GetGameObject().SetActive(true);
    Shell::BoosterItem& laser = *panel->shootingPropContant[0];
    // The unlock level is read from the booster's own row, so the test follows the table when it
    // changes. One level below is locked and the level itself is open.
    const int unlock = Shell::BoosterItem::RowOf(AssistType::Laser)->levelId;
    laser.Show(unlock - 1);
    EXPECT_TRUE(laser.IsLocked());
    laser.Show(unlock);
    EXPECT_FALSE(laser.IsLocked());
    BD::GameMode = Common::GameMode::CollectDrops;  // drop levels open every slot
    laser.Show(1);
    EXPECT_FALSE(laser.IsLocked());
    BD::GameMode = Common::GameMode::Normal;

    // With none in stock a slot is selectable only when the streak gives it.
    Common::Global::Config::save.laserAssitCount = 0;
    laser.Show(unlock);
    laser.faceBtn->Click();
    EXPECT_FALSE(laser.isGet);
    // The streak changes after the slot was shown and no second Show follows, so the slot has to
    // look at the streak at the moment of the click.
    Common::StreakBonusSystem::Instance().SetStreakCount(1);
    laser.faceBtn->Click();
    EXPECT_TRUE(laser.isGet);
}

// Selecting a slot shows both of its marks; deselecting hides both.
TEST_F(LevelRulesTest, BoosterSelectionShowsBothMarks) {
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Obtain<Shell::PlayPanel>();
    ASSERT_NE(panel, nullptr);
    Shell::BoosterItem& slot = *panel->shootingPropContant[0];
    ASSERT_TRUE(slot.getImage1.Live());
    ASSERT_TRUE(slot.getImage2.Live());
    Common::Global::Config::save.laserAssitCount = 2;
    slot.Show(60);
    // Ends on a second selection, so marks that come back only once would be caught.
    for (bool selected : {true, false, true}) {
        if (selected) slot.Get();
        else slot.UnGet();
        EXPECT_EQ(slot.getImage1->IsActiveSelf(), selected);
        EXPECT_EQ(slot.getImage2->IsActiveSelf(), selected);
    }
}

TEST_F(LevelRulesTest, ShoppingPanelSellsForCoinsAndAnAd) {
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Obtain<Shell::PlayPanel>();
    Shell::BoosterItem& rocket = *panel->shootingPropContant[1];
    Common::Save& save = Common::Global::Config::save;
    // One coin short of the 1500 for five, but enough for three at 1200, which leaves 1499 - 1200
    // = 299.
    save.coin = 1499;
    save.roketAssistCount = 0;
    rocket.Show(60);
    Shell::ShoppingPanel* shop = Common::PanelManager::Instance().Obtain<Shell::ShoppingPanel>();
    ASSERT_NE(shop, nullptr);
    shop->Init(rocket);
    EXPECT_FALSE(shop->fiveGoldBtn->Interactable());
    EXPECT_TRUE(shop->threeGoldBtn->Interactable());
    shop->threeGoldBtn->Click();
    EXPECT_EQ(save.coin, 299);
    EXPECT_EQ(save.roketAssistCount, 3);
    EXPECT_EQ(shop->coinText->GetText(), "299");
    EXPECT_TRUE(rocket.isGet) << "the slot comes back selected";
    EXPECT_EQ(rocket.count, 3);

    // The ad pays one; without an ad nothing changes.
    shop->Init(rocket);
    shop->freeBtn->Click();
    EXPECT_EQ(save.roketAssistCount, 3);
    ads.fake.ready = true;
    // Bound again before the next offer, so that each click starts from a freshly opened shop.
    shop->Init(rocket);
    shop->freeBtn->Click();
    EXPECT_EQ(save.roketAssistCount, 4);
    EXPECT_EQ(save.coin, 299);
}

// ---- lives ----

TEST_F(LevelRulesTest, LivesCatchUpWhileClosedAndAClockSetBackTakesNone) {
    Common::Save& save = Common::Global::Config::save;
    struct Case {
        const char* name;
        int lives;
        double startAgoMinutes;  // the running interval started this long ago
        int livesAfter;
        int secondsLeft;
    } cases[] = {
        {"2 lives, 55 minutes: two back", 2, 55, 4, 5 * 60},
        {"2 lives, 10 + 45 minutes", 2, 10 + 45, 4, 5 * 60},
        {"2 lives, 10 + 50 minutes: full", 2, 60, 5, 0},
        {"clock set back an hour", 2, -60, 2, 20 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save.health = c.lives;
        // Written before the keeper is made, because catching up happens when it starts.
        Common::SettingsStoreManager::SetDate(Common::Constant::DailyPrefs::HealthConsumptionTime,
                                              engine::WallClock::Now().AddSeconds(-60 * c.startAgoMinutes));
        UI::Item::HealthSystem& lives = FreshLives();
        EXPECT_EQ(lives.Health(), c.livesAfter);
        EXPECT_EQ(lives.SecondsLeft(), c.secondsLeft);
        EXPECT_GE(lives.Health(), c.lives) << "never fewer lives";
    }
}

TEST_F(LevelRulesTest, ALostLifeCountsDownAndComesBack) {
    UI::Item::HealthSystem& lives = FreshLives();
    // The first loss from full lives starts the countdown at 20 minutes, or 1200 seconds.
    lives.AddHealth(-1);
    EXPECT_EQ(lives.Health(), 4);
    EXPECT_EQ(lives.SecondsLeft(), 1200);
    Minutes(5);
    lives.AddHealth(-1);
    EXPECT_EQ(lives.SecondsLeft(), 15 * 60) << "a second loss keeps the running countdown";
    // Five and fifteen minutes complete the interval begun by the first loss. The lives go from 3
    // to 4 and, being still short of 5, start a new full interval.
    Minutes(15);
    eng.Step();
    EXPECT_EQ(lives.Health(), 4);
    EXPECT_EQ(lives.SecondsLeft(), 1200);
    Minutes(20);
    // The frame is needed: the clock alone has moved, and the keeper gives the life back when it
    // is stepped.
    eng.Step();
    EXPECT_EQ(lives.Health(), 5);
    EXPECT_FALSE(lives.IsCountingDown());
    // A stopped countdown does not come back when the time it would have ended passes.
    Minutes(60);
    eng.Step();
    EXPECT_EQ(lives.Health(), 5);
    EXPECT_EQ(UI::HealthView::FormatCountdown(125), "02:05");
}

TEST_F(LevelRulesTest, AGiveUpInTheKeepersFirstSceneCostsALife) {
    UI::Item::HealthSystem& lives = FreshLives();
    // No frame has run since the keeper was made, so it has to be listening from its creation and
    // not from its first update.
    Common::EventCenter::Broadcast(Common::EventType::LevelRetry);
    EXPECT_EQ(lives.Health(), 4);
}

TEST_F(LevelRulesTest, LivesPanelBuysForCoinsOnly) {
    Common::Save& save = Common::Global::Config::save;
    save.health = 3;
    // One coin below the price of 1000.
    save.coin = 999;
    UI::Panel::OpenHealthPanel();
    UI::Panel::HealthPanel* panel = Common::PanelManager::Instance().Obtain<UI::Panel::HealthPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->coinBtn->Interactable());
    // Called directly, past the disabled button, so the method itself has to refuse. Nothing is
    // bought, and opening the panel and trying to buy report one Bankrupt between them.
    panel->OnCoinBtnClick();
    EXPECT_EQ(save.health, 3);
    EXPECT_EQ(platform::Analytics::EventsNamed("Bankrupt").size(), 1u);
    // The exact price is enough and leaves 0 coins.
    save.coin = 1000;
    panel->OnCoinBtnClick();
    EXPECT_EQ(save.health, 4);
    EXPECT_EQ(save.coin, 0);
}

// ---- streak ----

TEST_F(LevelRulesTest, StreakDecaysWhileClosedAndAClockSetBackTakesNothing) {
    struct Case {
        const char* name;
        int stored;
        double minutesAgo;
        int count;
        int secondsLeft;
    } cases[] = {
        {"3, 70 minutes", 3, 70, 1, 20 * 60},
        {"3, 100 minutes", 3, 100, 0, 0},
        {"clock set back", 2, -45, 2, 30 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are stored before the keeper is made, which works out the decay from them as
        // it starts.
        Common::SettingsStoreManager::SetInt(Common::StreakBonusSystem::StreakCountKey, c.stored);
        Common::SettingsStoreManager::SetDate(Common::StreakBonusSystem::LastStreakBonusTime,
                                              engine::WallClock::Now().AddSeconds(-60 * c.minutesAgo));
        Common::StreakBonusSystem& streak = FreshStreak();
        EXPECT_EQ(streak.StreakCount(), c.count);
        EXPECT_EQ(streak.SecondsLeft(), c.secondsLeft);
    }
}

TEST_F(LevelRulesTest, StreakRisesPastLevel21UpTo4AndFallsEvery30Minutes) {
    Common::Save& save = Common::Global::Config::save;
    Common::StreakBonusSystem& streak = FreshStreak();
    save.curLevelId = 21;
    streak.AddStreakCount(1);
    EXPECT_EQ(streak.StreakCount(), 0) << "passing level 20 does not count";
    save.curLevelId = 22;
    // Five passes against a limit of 4, so the last one has to be ignored.
    for (int i = 0; i < 5; ++i) streak.AddStreakCount(1);
    EXPECT_EQ(streak.StreakCount(), 4);
    // Read by its literal name, so renaming the stored key would be noticed here.
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("streakCount"), 4);
    Minutes(10);
    streak.AddStreakCount(1);
    EXPECT_EQ(streak.SecondsLeft(), 20 * 60) << "at 4 a pass changes nothing, not even the countdown";
    // Together with the 10 minutes before, this makes 30 since the fourth pass. Had the ignored
    // pass restarted the countdown, the streak would still be 4.
    Minutes(20);
    eng.Step();
    EXPECT_EQ(streak.StreakCount(), 3);
    EXPECT_EQ(streak.SecondsLeft(), 30 * 60);
}

// The keepers tell their listeners what changed: the seconds left every frame of a
// countdown, and the streak's sets, raises and falls in that order.
TEST_F(LevelRulesTest, KeepersRaiseTheirCountdownAndStreakEvents) {
    UI::Item::HealthSystem& lives = FreshLives();
    // Taken with Instance and not with FreshStreak, which would clear the world and destroy the
    // lives keeper held above.
    Common::StreakBonusSystem& streak = Common::StreakBonusSystem::Instance();
    std::vector<std::string> seen;
    engine::GameObject& owner = engine::GameObject::Create("Listener");
    // Makes a listener that notes its name and value as one text, such as "count 1". A single list
    // for all streak events is what lets the test check their order.
    auto record = [&](const char* name) { return [&seen, name](int v) { seen.push_back(name + std::to_string(v)); }; };
    std::vector<int> lifeSeconds;
    // Each listener is tied to the owner object, which the last part of the test destroys to
    // silence them.
    UI::Item::HealthSystem::OnOneSecondPassEvent.AddListener(owner, [&](int v) { lifeSeconds.push_back(v); });
    using S = Common::StreakBonusSystem;
    S::OnStreakCountChange.AddListener(owner, record("count "));
    S::OnAddStreakCount.AddListener(owner, record("raised "));
    S::OnStreakBonusComplete.AddListener(owner, record("fell "));
    S::OnOneSecondPassEvent.AddListener(owner, record("streak "));

    lives.AddHealth(-1);
    eng.Step();
    Minutes(1);
    eng.Step();
    ASSERT_EQ(lifeSeconds.size(), 2u);
    // Allows one second less than 1200, as some time may pass within the frame.
    EXPECT_GE(lifeSeconds[0], 1199);
    EXPECT_EQ(lifeSeconds[0] - lifeSeconds[1], 60);
    // Back at 5 lives, so the three frames that follow must not raise another seconds event.
    lives.AddHealth(1);
    eng.Step(3);
    EXPECT_EQ(lifeSeconds.size(), 2u) << "no countdown at full lives";
    seen.clear();

    Common::Global::Config::save.curLevelId = 30;
    streak.AddStreakCount(1);
    eng.Step();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "count 1");
    EXPECT_EQ(seen[1], "raised 1");
    EXPECT_TRUE(seen[2] == "streak 1800" || seen[2] == "streak 1799") << seen[2];
    seen.clear();
    Minutes(30);
    eng.Step();
    // At 0 the countdown is over, so the frame brings the set and the fall but no seconds.
    EXPECT_EQ(seen, (std::vector<std::string>{"count 0", "fell 0"}));
    // A listener whose owner is gone hears nothing more.
    engine::Destroy(owner);
    // A frame is run after Destroy, so that the owner is gone before the streak is raised again.
    eng.Step();
    seen.clear();
    streak.AddStreakCount(1);
    eng.Step();
    EXPECT_TRUE(seen.empty());
}

// ---- continue, retry and give-ups ----

TEST_F(LevelRulesTest, ContinueCostRisesWithEachOpeningInOneBattle) {
    Common::Save& save = Common::Global::Config::save;
    save.coin = 5000;
    Shell::ContinuePanel* panel = Common::PanelManager::Instance().Obtain<Shell::ContinuePanel>();
    ASSERT_NE(panel, nullptr);
    // Each opening costs 600 more than the one before. The three together take 3600 of the 5000
    // coins.
    const int costs[] = {600, 1200, 1800};
    int coins = save.coin;
    for (int cost : costs) {
        // Init counts as an opening, so calling it again is what raises the price, not the
        // payment.
        panel->Init();
        EXPECT_EQ(panel->costText->GetText(), std::to_string(cost));
        panel->PlayOnCoins();
        coins -= cost;
        EXPECT_EQ(save.coin, coins);
    }
    // Far below the next price, so the button is off and Bankrupt is reported on opening, with no
    // click needed.
    save.coin = 100;
    panel->Init();
    EXPECT_FALSE(panel->playOnCoinsBtn->Interactable());
    EXPECT_EQ(platform::Analytics::EventsNamed("Bankrupt").size(), 1u);
}

TEST_F(LevelRulesTest, GiveUpPathsByGameMode) {
    Common::Save& save = Common::Global::Config::save;
    int retries = 0;
    // The listener holds a reference to a local counter; SetUp of the next test clears it from the
    // event center.
    Common::EventCenter::AddEventListener(Common::EventType::LevelRetry, [&] { ++retries; });
    Shell::ContinuePanel* panel = Common::PanelManager::Instance().Obtain<Shell::ContinuePanel>();
    struct Case {
        int mode;
        int retries;
        int gameModeAfter;
        int lives;
    } cases[] = {{0, 1, 0, 5}, {4, 1, 4, 5}, {3, 0, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        retries = 0;
        save.health = 5;
        BD::GameMode = static_cast<Common::GameMode>(c.mode);  // no battle: the coming mode stands for the file's
        BD::isPenguinComeHome = true;
        panel->Close();
        EXPECT_EQ(retries, c.retries);
        // The mode after going home is not checked, so the 0 in that row of the table has no
        // effect.
        if (c.mode != 3) {
            EXPECT_EQ(BD::GameMode, static_cast<Common::GameMode>(c.gameModeAfter));
        }
        EXPECT_EQ(save.health, c.lives);
        if (c.mode == 3) {
            EXPECT_FALSE(BD::isPenguinComeHome) << "leaving for home clears the event flags";
        }
    }
}

TEST_F(LevelRulesTest, RetryPanelCloseEndsTheEventAttempts) {
    Shell::RetryPanel* panel = Common::PanelManager::Instance().Obtain<Shell::RetryPanel>();
    ASSERT_NE(panel, nullptr);
    int failed = 0;
    Common::EventCenter::AddEventListener(Common::EventType::LevelFailed, [&] { ++failed; });
    BD::isPenguinComeHome = true;
    panel->Init();
    // Closing while the race flag is set raises LevelFailed once, clears the flag and stores a
    // time one hour ahead. The clock is pinned, so the stored time can be compared exactly.
    panel->OnClose();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(BD::isPenguinComeHome);
    EXPECT_EQ(Common::SettingsStoreManager::GetDate("PenguinComeHomeFailEndTime", {}), Noon().AddSeconds(3600));
    BD::isWowchallenge = true;
    panel->Init();
    panel->OnClose();
    EXPECT_FALSE(BD::isWowchallenge);
    EXPECT_EQ(Common::SettingsStoreManager::GetDate("WowChallengeFailEndTime", {}), Noon().AddSeconds(3600));
    // The challenge ends its attempt through its own flag and time and raises no LevelFailed, so
    // the count stays at the 1 from the race.
    EXPECT_EQ(failed, 1);
}

TEST_F(LevelRulesTest, PauseHomeSpendsALifeAndClearsTheEventFlags) {
    // Starts with no lives at all, so leaving for home must stop at 0 and not go below.
    Common::Global::Config::save.health = 0;
    Shell::LevelPausePanel* pause = Common::PanelManager::Instance().Obtain<Shell::LevelPausePanel>();
    ASSERT_NE(pause, nullptr);
    BD::isPenguinComeHome = BD::isWowchallenge = true;
    pause->Home();
    EXPECT_EQ(Common::Global::Config::save.health, 0);
    EXPECT_FALSE(BD::isPenguinComeHome);
    EXPECT_FALSE(BD::isWowchallenge);
}

// ---- win ----

TEST_F(LevelRulesTest, WinPanelPaysStarsTimesTenOrDoubleAfterAnAdOnce) {
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    Common::Save& save = Common::Global::Config::save;
    struct Case {
        const char* name;
        int stars;
        bool ad;
        bool adPays;
        int paid;
    } cases[] = {
        {"one star", 1, false, false, 10},
        {"three stars", 3, false, false, 30},
        {"one star doubled", 1, true, true, 20},
        {"three stars doubled", 3, true, true, 60},
        {"ad closed unpaid, then claimed", 3, true, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save.coin = 100;
        ads.fake.ready = true;
        // When this is false the fake keeps the payment in its pending list, as for an ad closed
        // before its reward.
        ads.fake.payAtOnce = c.adPays;
        ads.fake.pending.clear();
        Shell::WinPanel* panel = Common::PanelManager::Instance().Show<Shell::WinPanel>(::WinPanel::LevelWinResult{c.stars, 900});
        ASSERT_NE(panel, nullptr);
        // The buttons become usable only after the panel's opening run. A click before that would
        // not test the payment.
        ASSERT_TRUE(eng.StepUntil([&] { return panel->ButtonsUsable(); }, 60 * 10));
        // The panel shows the plain amount of 10 for each star; the doubling appears only in what
        // is paid.
        EXPECT_EQ(panel->addCoinCount->GetText(), std::to_string(c.stars * 10));
        EXPECT_EQ(panel->scoresText->GetText(), "900");
        if (c.ad) {
            panel->doubleBtn->Click();
            if (!c.adPays) {
                EXPECT_FALSE(panel->ButtonsUsable());
                // The unpaid ad blocks the buttons for a while. They have to come back by
                // themselves, or the player could never claim the coins.
                ASSERT_TRUE(eng.StepUntil([&] { return panel->ButtonsUsable(); }, 60 * 3)) << "usable again";
                panel->claimBtn->Click();
                // A late payment of the closed ad pays nothing more.
                for (auto& pay : ads.fake.pending) pay();
            }
        } else {
            panel->claimBtn->Click();
        }
        // One click more than needed in every case: the reward has been paid already, so the total
        // must not change again.
        panel->claimBtn->Click();
        EXPECT_EQ(save.coin, 100 + c.paid);
        // Hidden before the next case, so that each Show opens the panel anew.
        panel->Hide();
    }
}

TEST_F(LevelRulesTest, AFirstPassRaisesTheStreakWhenTheButtonsComeIn) {
    // Past level 21, the last current level at which a pass does not raise the streak.
    Common::Global::Config::save.curLevelId = 23;
    for (bool first : {false, true}) {
        // This flag decides between the two rounds: when it is true the streak goes from 1 to 2,
        // otherwise it stays at 1.
        Common::Global::BattleResult::isPlayAmi = first;
        Common::StreakBonusSystem::Instance().SetStreakCount(1);
        Shell::WinPanel* panel = Common::PanelManager::Instance().Show<Shell::WinPanel>(::WinPanel::LevelWinResult{2, 10});
        ASSERT_TRUE(eng.StepUntil([&] { return panel->ButtonsUsable(); }, 60 * 10));
        EXPECT_EQ(Common::StreakBonusSystem::Instance().StreakCount(), first ? 2 : 1);
        panel->Hide();
    }
}

TEST_F(LevelRulesTest, SpecialVictoryShowsTheFixedReward) {
    Shell::SpecialVictoryPanel* panel = Common::PanelManager::Instance().Show<Shell::SpecialVictoryPanel>(3);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rewardNum->GetText(), "x200");
    EXPECT_TRUE(panel->coinsIcon->IsActiveSelf());
    // The same panel is set up again for the other mode, so it has to switch both its amount and
    // its icon.
    panel->Init(4);
    EXPECT_EQ(panel->rewardNum->GetText(), "x100");
    EXPECT_TRUE(panel->dropsIcon->IsActiveSelf());
}

TEST_F(LevelRulesTest, BuyingForABattleItemRefreshesItsButton) {
    Common::Save& save = Common::Global::Config::save;
    save.coin = 2000;
    save.rocketItemCount = 0;
    engine::GameObject& go = engine::GameObject::Create("RocketItem", canvas);
    Battle::Item& item = go.AddComponent<Battle::Item>();
    item.itemType = Battle::ItemType::Rocket;
    item.UnLock();
    // The battle's item button opens the shell's shopping panel.
    Shell::ProvideLevelServices();
    ASSERT_TRUE(Common::Services::Get<Battle::IBattlePanels>().ShowShoppingPanel(item));
    Shell::ShoppingPanel* shop = Common::PanelManager::Instance().Obtain<Shell::ShoppingPanel>();
    ASSERT_TRUE(shop->IsShown());
    // The first part of the type tells the shop which kind of prop it sells for; here it is an
    // item used in battle.
    EXPECT_EQ(shop->itemType.first, "Item");
    shop->fiveGoldBtn->Click();
    EXPECT_EQ(save.rocketItemCount, 5);
    // The button keeps its own copy of the count, so the shop has to refresh it as well as the
    // save. Five cost 1500 of the 2000 coins.
    EXPECT_EQ(item.itemCount, 5) << "the item button shows its new count";
    EXPECT_EQ(save.coin, 500);
}

// An ad that pays after its prop is gone pays nothing: neither to the freed prop nor to a new
// prop the panel was bound to meanwhile, even one made where the old one lived.
TEST_F(LevelRulesTest, AnAdPayingAfterItsPropIsGonePaysNothing) {
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    ads.fake.ready = true;
    ads.fake.payAtOnce = false;
    Common::Save& save = Common::Global::Config::save;
    save.coin = 0;
    save.rocketItemCount = 0;
    // The returned pointer belongs to its game object, so it is dead once that object has been
    // destroyed.
    auto makeItem = [&] {
        engine::GameObject& go = engine::GameObject::Create("RocketItem", canvas);
        Battle::Item& item = go.AddComponent<Battle::Item>();
        item.itemType = Battle::ItemType::Rocket;
        item.UnLock();
        return &item;
    };
    Shell::ShoppingPanel* shop = Common::PanelManager::Instance().Obtain<Shell::ShoppingPanel>();
    ASSERT_NE(shop, nullptr);
    for (bool rebind : {false, true}) {
        SCOPED_TRACE(rebind ? "bound to a new prop" : "left unbound");
        Battle::Item* old = makeItem();
        shop->Init(*old);
        shop->freeBtn->Click();
        // Exactly one payment is waiting, and it was made for the old prop.
        ASSERT_EQ(ads.fake.pending.size(), 1u);
        engine::Destroy(old->GetGameObject());
        // Runs a frame so that the old prop is really gone before a new one is made and before the
        // payment arrives.
        eng.Step();
        Battle::Item* fresh = nullptr;
        if (rebind) {
            fresh = makeItem();
            shop->Init(*fresh);
        }
        // Moved out before the list is cleared, so it can still be called while the next round
        // starts with an empty list.
        std::function<void()> paid = std::move(ads.fake.pending.front());
        ads.fake.pending.clear();
        paid();
        EXPECT_EQ(save.rocketItemCount, 0);
        if (fresh) {
            // The button's own count is checked besides the save, since the payment could reach
            // either of them.
            EXPECT_EQ(fresh->itemCount, 0);
            engine::Destroy(fresh->GetGameObject());
            eng.Step();
        }
    }
}

TEST_F(LevelRulesTest, StreakViewShowsTheLevelAndTheCountdownPastItsUnlockLevel) {
    // 1799 seconds are 29 * 60 + 59.
    EXPECT_EQ(UI::StreakBonusView::FormatCountdown(1799), "29:59");
    // Level 21 is the last one at which the view stays hidden, and level 22 is the first at which
    // it shows.
    for (int level : {21, 22}) {
        SCOPED_TRACE(level);
        Common::Global::Config::save.curLevelId = level;
        engine::GameObject& go = engine::GameObject::Create("Streak", canvas);
        UI::StreakBonusView& view = go.AddComponent<UI::StreakBonusView>();
        engine::GameObject& label = engine::GameObject::Create("Level", &go);
        view.streakCountText = &label.AddComponent<engine::Text>();
        // The same call at both levels: at 21 the streak ignores it, at 22 it becomes 1 and the
        // label reads Lv.1.
        Common::StreakBonusSystem::Instance().AddStreakCount(1);
        eng.Step();
        EXPECT_EQ(go.IsActiveSelf(), level > 21);
        if (level > 21) {
            EXPECT_EQ(view.streakCountText->GetText(), "Lv.1");
        }
        // Each round builds its own view, so the old one is removed before the next is made.
        engine::Destroy(go);
    }
}

// ---- offers with no ad ready ----

// With no rewarded ad ready the ad offers do nothing at all: no toast, no ad, nothing paid.
TEST_F(LevelRulesTest, AdOffersDoNothingWithoutAReadyAd) {
    // The fake is left as it is made, with no ad ready, for every offer below.
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
    Common::Save& save = Common::Global::Config::save;
    save.coin = 0;
    save.roketAssistCount = 0;
    Common::PanelManager& panels = Common::PanelManager::Instance();

    Shell::PlayPanel* play = panels.Obtain<Shell::PlayPanel>();
    ASSERT_NE(play, nullptr);
    play->Init(12);
    play->StartLevel(StartKind::AdStart);
    // The id is still the 0 from SetUp, so no battle was prepared.
    EXPECT_EQ(BD::levelId, 0) << "play panel";

    Shell::BoosterItem& rocket = *play->shootingPropContant[1];
    rocket.Show(60);
    Shell::ShoppingPanel* shop = panels.Obtain<Shell::ShoppingPanel>();
    ASSERT_NE(shop, nullptr);
    shop->Init(rocket);
    shop->freeBtn->Click();
    EXPECT_EQ(save.roketAssistCount, 0) << "shop";

    Shell::ContinuePanel* cont = panels.Obtain<Shell::ContinuePanel>();
    ASSERT_NE(cont, nullptr);
    cont->Init();
    cont->PlayOnAd();
    // The panel has to stay open, so that the player can still pay with coins or give up.
    EXPECT_TRUE(cont->IsShown()) << "continue panel";

    Shell::WinPanel* win = panels.Show<Shell::WinPanel>(::WinPanel::LevelWinResult{2, 10});
    // Waits for the buttons first; otherwise the click would be ignored for that reason and not
    // for the missing ad.
    ASSERT_TRUE(eng.StepUntil([&] { return win->ButtonsUsable(); }, 60 * 10));
    win->doubleBtn->Click();
    EXPECT_TRUE(win->ButtonsUsable()) << "win panel: the claim stays available";
    EXPECT_EQ(save.coin, 0);

    EXPECT_TRUE(ads.fake.shown.empty());
    EXPECT_TRUE(toasts.fake.texts.empty());
}

// A continue bought for coins is given even when the level tracking fails; the failure is
// logged once, and a working tracker logs the continue instead.
TEST_F(LevelRulesTest, ContinueTrackingFailureIsLoggedAndTheOfferCompletes) {
    struct Tracking final : Battle::ILevelTracking {
        bool fail = false;
        std::vector<int> starts;
        void TrackLevelStart(int levelId) override {
            // Throws before the level is noted, so the list holds only the calls that succeeded.
            if (fail) throw std::runtime_error("tracker gone");
            starts.push_back(levelId);
        }
    } tracking;
    // Declared after the tracker, so the registration ends before the object it refers to.
    Common::Services::Scope<Battle::ILevelTracking> scope(tracking);
    Common::Save& save = Common::Global::Config::save;
    BD::levelId = 31;
    Shell::ContinuePanel* panel = Common::PanelManager::Instance().Obtain<Shell::ContinuePanel>();
    ASSERT_NE(panel, nullptr);
    for (bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "working");
        // A new capture for each round, so the message of the failing round cannot be found in the
        // working one.
        engine::ScopedLogCapture log;
        tracking.fail = fail;
        save.coin = 5000;
        panel->Init();
        // Read after Init, because opening the panel sets the price, and before paying, so that
        // the expected coins use the price actually charged.
        const int cost = panel->Cost();
        EXPECT_NO_THROW(panel->PlayOnCoins());
        EXPECT_EQ(save.coin, 5000 - cost);
        EXPECT_FALSE(panel->IsShown()) << "the offer completes";
        // Both checks compare with the round's flag: the error has to be logged exactly when the
        // tracker fails, and the success line exactly when it does not.
        EXPECT_EQ(log.Contains("[Analytics] Failed to track level continue: tracker gone", engine::LogLevel::Error), fail);
        EXPECT_EQ(log.Contains("[OPPO Analytics] Level continue (start) tracked: Level 31"), !fail);
    }
    // One entry for two continues: only the working round got through, with the level id from the
    // battle data.
    EXPECT_EQ(tracking.starts, std::vector<int>{31});
}

}  // namespace
