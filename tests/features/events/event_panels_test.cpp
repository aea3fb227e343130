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

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using UI::Panel::PlantPanel;

class EventPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        engine::SceneManager::Reset();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        BaseAdsManager::PLANT_CONFIG = 1;
        BaseAdsManager::PLANT_DATA = 20260301;
        Features::RegisterEventScenes();
    }
    void TearDown() override {
        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::WallClock::SetOverride(std::nullopt);
        BaseAdsManager::PLANT_CONFIG = 0;
        BaseAdsManager::PLANT_DATA = 20240101;
        Global::Config::save = Common::Save{};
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
    // Step 1 makes a bubble every 30 minutes of absence.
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
    ASSERT_TRUE(flower->progressText.IsLive());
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
    panel->Hide();
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
}

TEST_F(EventPanelsTest, MenuFeaturesAnswerTheEventsAndHandOnTheRest) {
    struct Base final : Shell::IMenuFeatures {
        int opened = 0;
        bool Open(Shell::MenuFeature, int) override { return ++opened > 0; }
    } base;
    Common::Services::Scope<Shell::IMenuFeatures> scope(base);
    Features::ProvideEventFeatures();
    auto& features = Common::Services::Get<Shell::IMenuFeatures>();
    EXPECT_TRUE(features.Open(Shell::MenuFeature::LuckyWheel));
    EXPECT_EQ(base.opened, 1);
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
