// The event panels on a headless engine, opened through their development starts and the
// menu features.

#include <gtest/gtest.h>

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "features/events/event_features.h"
#include "features/plant/plant_panel.h"
#include "shell/menu/menu_services.h"
#include "tests/core/core_test_support.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using UI::Panel::PlantPanel;

class EventPanelsTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        BaseAdsManager::PLANT_CONFIG = 1;
        BaseAdsManager::PLANT_DATA = 20260301;
        engine::ui::RegisterLooks();
        Features::RegisterEventScenes();
    }
    PlantPanel* OpenPlant() {
        const int before = engine::ui::BindFailureCount();
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("PlantPanel"));
        eng.Step(2);
        EXPECT_EQ(engine::ui::BindFailureCount(), before) << "a node the plant panel binds is missing";
        auto* panel = engine::FindObjectOfType<PlantPanel>(true);
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

TEST_F(EventPanelsTest, PlantPanelMakesUpTheBubblesOfTheTimeAway) {
    SettingsStoreManager::SetInt("NewPlant", 1);
    // The first growth step makes a bubble every 30 minutes of absence.
    SettingsStoreManager::SetDate("PlantRewardClaimTime", engine::WallClock::Now().AddMinutes(-95));
    PlantPanel* panel = OpenPlant();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->GetGameObject().IsActiveInHierarchy());
    auto* rewards = panel->plantRewardController.Get();
    ASSERT_NE(rewards, nullptr);
    // Three for the time away; the period they leave has already ended, which brings one more.
    EXPECT_EQ(rewards->CurCanClaimRewardCount(), 4);
    EXPECT_EQ(rewards->RewardItems().size(), 4u);
    EXPECT_EQ(Global::Config::save.plantCanClaimRewardInfos.size(), 4u);

    // A tap credits the bubble's coins and only then drops it.
    UI::Panel::PlantRewardItem* item = rewards->RewardItems().front().Get();
    ASSERT_NE(item, nullptr);
    const int coins = Global::Config::save.coin;
    const int amount = item->Num();
    ASSERT_EQ(item->TypeIndex(), 1);
    rewards->OnClickReward(*item);
    EXPECT_EQ(Global::Config::save.coin, coins + amount);
    EXPECT_EQ(Global::Config::save.plantCanClaimRewardInfos.size(), 3u);
    EXPECT_EQ(rewards->RewardItems().size(), 3u);
    eng.StepMs(1000);
    EXPECT_EQ(engine::FindObjectsOfType<UI::Panel::PlantRewardItem>().size(), 3u);
}

TEST_F(EventPanelsTest, WateringGrowsTheFlower) {
    SettingsStoreManager::SetInt("NewPlant", 1);
    SettingsStoreManager::SetInt("FirstPlantPanel", 1);
    Global::Config::save.plantExp = 100;
    Global::Config::save.plantStoreWater = 350;  // steps of 200, 300, 400
    PlantPanel* panel = OpenPlant();
    ASSERT_NE(panel, nullptr);
    auto* flower = panel->plantFlowerController.Get();
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->CurLevel(), 0);
    flower->Watering();
    EXPECT_EQ(Global::Config::save.plantExp, 450);
    EXPECT_EQ(Global::Config::save.plantStoreWater, 0);
    flower->Watering();  // nothing left to pour
    EXPECT_EQ(Global::Config::save.plantExp, 450);
    eng.StepMs(3000);
    EXPECT_EQ(flower->CurLevel(), 1);
    ASSERT_TRUE(flower->progressText.Live());
    EXPECT_EQ(flower->progressText->GetText(), "250/300");
    EXPECT_FALSE(panel->plantGuidePanel->IsActiveSelf());
}

TEST_F(EventPanelsTest, TheFirstOpeningOfANewEditionResetsAndShowsTheGuide) {
    Global::Config::save.plantExp = 900;
    Global::Config::save.curPlantLevelId = 60;
    PlantPanel* panel = OpenPlant();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Global::Config::save.plantExp, 100);
    EXPECT_EQ(Global::Config::save.curPlantLevelId, 1);
    EXPECT_TRUE(panel->plantGuidePanel->IsActiveSelf());
    EXPECT_EQ(panel->title->GetText(), "Romantic Spring Bloom");
    // The new edition's reward period starts now, not at the edition's start two days ago.
    EXPECT_EQ(panel->plantRewardController->CurCanClaimRewardCount(), 0);
    EXPECT_TRUE(panel->plantRewardController->RewardItems().empty());
    EXPECT_FALSE(panel->plantRewardController->collectBtn->GetGameObject().IsActiveSelf());
    panel->Hide();
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
}

TEST_F(EventPanelsTest, MenuFeaturesAnswerTheEventsAndHandOnTheRest) {
    // The wheel's entry is another feature's, registered before the events'.
    Shell::IMenuFeatures table;
    Common::Services::Scope<Shell::IMenuFeatures> scope(table);
    int opened = 0;
    table.Register(Shell::MenuFeature::LuckyWheel, {[&opened](int) { return ++opened > 0; }, {}, {}});
    Features::ProvideEventFeatures();
    auto& features = Common::Services::Get<Shell::IMenuFeatures>();
    EXPECT_TRUE(features.Open(Shell::MenuFeature::LuckyWheel));
    EXPECT_EQ(opened, 1);
    Global::Config::save.plantStoreWater = 100;
    EXPECT_TRUE(features.BadgeDue(Shell::MenuFeature::Plant));
    SettingsStoreManager::SetInt("PenguinComeHomeProcess", 7);
    EXPECT_TRUE(features.BadgeDue(Shell::MenuFeature::PenguinComeHome));
    Common::Services::Withdraw<Shell::IMenuFeatures>();
}

TEST_F(EventPanelsTest, SwitchesComeFromTheSettingsAndTheOptions) {
    SettingsStoreManager::SetInt(Features::kPlantConfigKey, 3);
    Features::ApplyEventSwitches({std::nullopt, 20260701, 1});
    EXPECT_EQ(BaseAdsManager::PLANT_CONFIG, 3);
    EXPECT_EQ(BaseAdsManager::PLANT_DATA, 20260701);
    EXPECT_EQ(BaseAdsManager::AB_ACTIVITY, 1);
    EXPECT_EQ(SettingsStoreManager::GetInt(Features::kActivityKey), 1);
    BaseAdsManager::AB_ACTIVITY = 0;
}

}  // namespace

#include "battle/battle_services.h"
#include "engine/console/debug_console.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"
#include "features/collect_bubble/collect_bubbles_panel.h"
#include "features/penguin_race/penguin_race.h"
#include "features/penguin_race/penguin_race_panels.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "features/wow_challenge/wow_challenge.h"
#include "features/wow_challenge/wow_challenge_panel.h"

namespace {

template <class T>
T* OpenScene(EventPanelsTest& test, engine::test::HeadlessEngine& eng, const char* scene) {
    const int before = engine::ui::BindFailureCount();
    EXPECT_TRUE(engine::SceneManager::LoadSceneNow(scene));
    eng.Step(2);
    EXPECT_EQ(engine::ui::BindFailureCount(), before) << "a node the panel binds is missing: " << scene;
    T* panel = engine::FindObjectOfType<T>(true);
    EXPECT_NE(panel, nullptr) << scene;
    (void)test;
    return panel;
}

TEST_F(EventPanelsTest, EveryEventPanelOpensFromItsDevelopmentStart) {
    Global::Config::save.curLevelId = 60;
    for (const char* scene : {"CollectBubblesPanel", "WowChallengePanel", "PenguinComeHomePanel", "PenguinRacePanel",
                              "GuardBubblePlanetPanel"}) {
        const int before = engine::ui::BindFailureCount();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene));
        eng.Step(3);
        EXPECT_EQ(engine::ui::BindFailureCount(), before) << scene;
        EXPECT_NE(Common::PanelManager::Instance().CurrentPanel(), nullptr) << scene;
    }
}

TEST_F(EventPanelsTest, CollectingPanelClaimsAFullStepOnly) {
    auto* panel = OpenScene<UI::Panel::CollectBubblesPanel>(*this, eng, "CollectBubblesPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->GetRewards());
    const auto& table = Global::Config::collectBubbleTaskDataList;
    SettingsStoreManager::SetInt("CollectBubblesNum", table[0].collectNum + 3);
    EXPECT_TRUE(panel->GetRewards());
    EXPECT_EQ(SettingsStoreManager::GetInt("CollectBubblesLevel"), 1);
    EXPECT_EQ(SettingsStoreManager::GetInt("CollectBubblesNum"), 0);
}

TEST_F(EventPanelsTest, CollectingPanelScrollsToTheCurrentStep) {
    // Step 0 stands at the bottom of the list, step 14 at the top.
    const struct {
        int step;
        float y;
    } cases[] = {{0, 0.f}, {7, 0.5f}, {14, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        SettingsStoreManager::SetDate("CollectBubblesEndTime", engine::WallClock::Now().AddHours(5));
        SettingsStoreManager::SetInt("CollectBubblesLevel", c.step);
        auto* panel = OpenScene<UI::Panel::CollectBubblesPanel>(*this, eng, "CollectBubblesPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->scrollRect.Live());
        EXPECT_EQ(panel->currentLevelIndex, c.step);
        eng.StepMs(1200);
        EXPECT_NEAR(panel->scrollRect->NormalizedPosition().y, c.y, 0.02f);
    }
}

TEST_F(EventPanelsTest, TheFlyInStoresTheCountBeforeItFlies) {
    auto* panel = OpenScene<UI::Panel::CollectBubblesPanel>(*this, eng, "CollectBubblesPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->collectbubblesMainUI.Live());
    const int colour = Global::Config::collectBubbleTaskDataList[0].collectType;
    const int counted[] = {colour, colour, colour, colour == 1 ? 2 : 1};
    Manager::CollectBubbleTaskManager::Instance().TriggerBubbles(counted);
    EXPECT_EQ(panel->collectbubblesMainUI->DoAnimation({0.f, 0.f, 0.f}), 3);
    EXPECT_EQ(SettingsStoreManager::GetInt("CollectBubblesNum"), 3);
    // A scene switch in the middle of the flight keeps the credit.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WowChallengePanel"));
    eng.Step(2);
    EXPECT_EQ(SettingsStoreManager::GetInt("CollectBubblesNum"), 3);
}

TEST_F(EventPanelsTest, WowPanelLocksThePlayButtonAfterAGiveUp) {
    SettingsStoreManager::SetInt("WowChallengProcess", 3);
    SettingsStoreManager::SetDate("WowChallengeEndTime", engine::WallClock::Now().AddHours(3));
    Manager::WowChallenge::OnGiveUp(engine::WallClock::Now());
    auto* panel = OpenScene<UI::Panel::WowChallengePanel>(*this, eng, "WowChallengePanel");
    ASSERT_NE(panel, nullptr);
    const auto& pool = Manager::WowChallenge::Pool(3);
    EXPECT_NE(std::find(pool.begin(), pool.end(), panel->levelId), pool.end());
    EXPECT_FALSE(panel->playBtn->IsInteractable());
    EXPECT_EQ(panel->countdownText->GetText(), "01:00:00");
    engine::WallClock::SetOverride(engine::WallClock::Now().AddHours(1));
    eng.StepMs(1100);
    EXPECT_TRUE(panel->playBtn->IsInteractable());
    EXPECT_EQ(panel->countdownText->GetText(), "00:00:00");
}

TEST_F(EventPanelsTest, AnEndedWowWindowOpensAtTheFirstStage) {
    SettingsStoreManager::SetInt("WowChallengProcess", 3);
    auto* panel = OpenScene<UI::Panel::WowChallengePanel>(*this, eng, "WowChallengePanel");
    ASSERT_NE(panel, nullptr);
    const auto& pool = Manager::WowChallenge::Pool(0);
    EXPECT_NE(std::find(pool.begin(), pool.end(), panel->levelId), pool.end());
    EXPECT_EQ(Manager::WowChallenge::GetProcess(), 0);
}

TEST_F(EventPanelsTest, WowPanelPaysFiveHundredCoinsAtTheEnd) {
    SettingsStoreManager::SetInt("WowChallengProcess", 5);
    SettingsStoreManager::SetDate("WowChallengeEndTime", engine::WallClock::Now().AddHours(2));
    auto* panel = OpenScene<UI::Panel::WowChallengePanel>(*this, eng, "WowChallengePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->winPanel->IsActiveSelf());
    const int coins = Global::Config::save.coin;
    panel->OnGetCoin();
    EXPECT_EQ(Global::Config::save.coin, coins + 500);
    EXPECT_FALSE(SettingsStoreManager::HasKey("WowChallengProcess"));
}

TEST_F(EventPanelsTest, PenguinEntryStartsTheRaceAndMatchesFiftyPlayers) {
    auto* panel = OpenScene<UI::Panel::PenguinComeHomePanel>(*this, eng, "PenguinComeHomePanel");
    ASSERT_NE(panel, nullptr);
    eng.Step(40);
    panel->OnStart();
    EXPECT_TRUE(Manager::PenguinRace::IsRunning(engine::WallClock::Now()));
    EXPECT_TRUE(panel->Matching());
    eng.StepMs(3200);
    EXPECT_EQ(panel->matchText->GetText(), "50/50");
    ASSERT_TRUE(panel->continueBtn.Live());
    EXPECT_TRUE(panel->continueBtn->GetGameObject().IsActiveSelf());
    panel->OnContinue();
    eng.Step(2);
    auto* race = engine::FindObjectOfType<UI::Panel::PenguinRacePanel>();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->levelText->GetText(), "0/7");
    EXPECT_EQ(race->penguinText->GetText(), "50/50");
}

TEST_F(EventPanelsTest, TheRaceEntryPopsItsStartButtonInOnceTheLockIsOver) {
    SettingsStoreManager::SetDate("PenguinComeHomeFailEndTime", engine::WallClock::Now().AddMinutes(30));
    auto* panel = OpenScene<UI::Panel::PenguinComeHomePanel>(*this, eng, "PenguinComeHomePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->btnList.size(), 1u);
    ASSERT_TRUE(panel->startBtn.Live());
    engine::GameObject& start = panel->startBtn->GetGameObject();
    EXPECT_TRUE(start.IsActiveSelf()) << "while locked the button stays, not interactable";
    EXPECT_FALSE(panel->startBtn->IsInteractable());
    EXPECT_TRUE(panel->waitText->GetGameObject().IsActiveSelf());

    engine::WallClock::SetOverride(engine::WallClock::Now().AddMinutes(30));
    eng.StepMs(1100);
    EXPECT_FALSE(start.IsActiveSelf()) << "the lock's end hides the button to pop it in again";
    EXPECT_FALSE(panel->waitText->GetGameObject().IsActiveSelf());
    eng.StepMs(600);
    ASSERT_TRUE(start.IsActiveSelf());
    EXPECT_TRUE(panel->startBtn->IsInteractable());
    eng.StepMs(600);
    EXPECT_NEAR(start.GetTransform().LocalScale().x, 1.f, 0.01f) << "popped in";
    panel->startBtn->Click();
    EXPECT_TRUE(Manager::PenguinRace::IsRunning(engine::WallClock::Now())) << "the popped-in button starts the race";
    EXPECT_TRUE(panel->Matching());
}

TEST_F(EventPanelsTest, TheBattleShowsTheFallAfterALostRaceLevel) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PenguinComeHomePanel"));
    eng.Step(2);
    Features::ProvideEventFeatures();
    Manager::PenguinRace::Start(engine::WallClock::Now());
    Manager::PenguinRace::OnLevelWon();
    Manager::PenguinRace::OnLevelWon();
    Manager::PenguinRace::OnGiveUp(engine::WallClock::Now());
    ASSERT_TRUE(Common::Services::Get<Battle::IBattlePanels>().ShowPenguinRaceFailed());
    eng.Step(2);
    auto* race = engine::FindObjectOfType<UI::Panel::PenguinRacePanel>(true);
    ASSERT_NE(race, nullptr);
    EXPECT_TRUE(race->IsPenguinRaceFail);
    EXPECT_EQ(race->levelText->GetText(), "2/7");
    Common::Services::Withdraw<Battle::IBattlePanels>();
    Common::Services::Withdraw<Shell::IMenuFeatures>();
}

TEST_F(EventPanelsTest, TheRacePanelCountsTheRaceDown) {
    Manager::PenguinRace::Start(engine::WallClock::Now().AddMinutes(-390));  // 30 minutes left
    Manager::PenguinRace::OnLevelWon();
    auto* race = OpenScene<UI::Panel::PenguinRacePanel>(*this, eng, "PenguinRacePanel");
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->countdownText->GetText(), "00:30:00");
    EXPECT_EQ(race->levelText->GetText(), "1/7");
    race->Hide();
    EXPECT_FALSE(race->GetGameObject().IsActiveSelf());
}

TEST_F(EventPanelsTest, ALostRaceLevelFallsFromItsFloeAfterTheReset) {
    Manager::PenguinRace::Start(engine::WallClock::Now());
    for (int i = 0; i < 3; ++i) Manager::PenguinRace::OnLevelWon();
    const int floe = Manager::PenguinRace::OnGiveUp(engine::WallClock::Now());
    ASSERT_EQ(floe, 3);
    auto* race = OpenScene<UI::Panel::PenguinRacePanel>(*this, eng, "PenguinRacePanel");
    ASSERT_NE(race, nullptr);
    race->Init({true, false, floe});
    EXPECT_TRUE(race->IsPenguinRaceFail);
    EXPECT_EQ(race->levelText->GetText(), "3/7");
    EXPECT_EQ(race->countdownText->GetText(), "--:--:--");
    eng.StepMs(3500);
    EXPECT_TRUE(race->FallDone());
    EXPECT_EQ(Manager::PenguinRace::GetProcess(), 0);
    EXPECT_TRUE(Manager::PenguinRace::IsLocked(engine::WallClock::Now().AddMinutes(59)));
}

TEST_F(EventPanelsTest, PlanetFiresOneGuardedShotAtATime) {
    Global::Config::save.curLevelId = 60;
    auto* panel = OpenScene<UI::Panel::GuardBubblePlanetPanel>(*this, eng, "GuardBubblePlanetPanel");
    ASSERT_NE(panel, nullptr);
    auto& planet = Manager::GuardBubblePlanetManager::Instance();
    ASSERT_NE(planet.PlayerInfo, nullptr);
    planet.PlayerInfo->star = 2;
    EXPECT_FALSE(panel->TryFire());
    EXPECT_TRUE(panel->tipPanel->IsActiveSelf());
    planet.PlayerInfo->star = 6;
    const int hp = planet.GetUfoHp().currentHP;
    EXPECT_TRUE(panel->TryFire(100));
    EXPECT_FALSE(panel->TryFire(100));  // no overlapping shot
    engine::DebugConsole::Execute("fire 100");
    EXPECT_EQ(planet.PlayerInfo->star, 3);
    panel->Hide();  // closing waits for the shot
    EXPECT_TRUE(panel->GetGameObject().IsActiveSelf());
    eng.StepMs(4500);  // the shot ends once the drop has flown into its counters
    EXPECT_TRUE(panel->CanFire());
    EXPECT_EQ(planet.GetUfoHp().currentHP, hp - 100);
    EXPECT_GE(planet.PlayerInfo->wrench, 5);
}

TEST_F(EventPanelsTest, PlanetGeneratorRepairClaimAndUpgrade) {
    Global::Config::save.curLevelId = 200;
    auto* panel = OpenScene<UI::Panel::GuardBubblePlanetPanel>(*this, eng, "GuardBubblePlanetPanel");
    ASSERT_NE(panel, nullptr);
    auto& planet = Manager::GuardBubblePlanetManager::Instance();
    using Manager::ItemType;
    using State = UI::Panel::GuardBubblePlanetPanel::ItemState;
    planet.PlayerInfo->wrench = 2600;
    EXPECT_EQ(panel->GeneratorState(ItemType::Rocket), State::Locked);
    panel->ShowPopupPanel(ItemType::Rocket, State::Locked);
    panel->PopupAction();  // repair
    EXPECT_EQ(planet.GetItemGenLevel(ItemType::Rocket), 1);
    EXPECT_EQ(planet.PlayerInfo->wrench, 2500);
    EXPECT_EQ(panel->GeneratorState(ItemType::Rocket), State::Wait);
    engine::WallClock::SetOverride(engine::WallClock::Now().AddHours(8));
    EXPECT_EQ(panel->GeneratorState(ItemType::Rocket), State::Claim);
    const int rockets = Global::Config::save.rocketItemCount;
    panel->ShowPopupPanel(ItemType::Rocket, State::Claim);
    panel->PopupAction();
    EXPECT_EQ(Global::Config::save.rocketItemCount, rockets + 1);
    EXPECT_EQ(panel->GeneratorState(ItemType::Rocket), State::Wait);
    panel->ShowPopupPanel(ItemType::Rocket, State::Wait);
    panel->PopupUpgrade();  // 500 wrenches
    EXPECT_EQ(planet.GetItemGenLevel(ItemType::Rocket), 2);
    EXPECT_EQ(planet.PlayerInfo->wrench, 2000);
}

}  // namespace
