// A headless battle with the mediation provider: the power-bubble ad button is greyed while
// no ad is ready, a press plays the simulated rewarded ad over the battle, and the reward
// reaches the HUD in the frame after the player closes it. The ad is saved as a PNG
// (rewarded_ad.png in the test's build folder) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/ad_service_provider.h"
#include "ads/base_ads_manager.h"
#include "ads/max_ads_manager.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ad_buttons.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "ads/sdk_switcher.h"
#include "ads/threaded_callback.h"
#include "ads/ui_ads.h"
#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/bubble_matrix.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/hud.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "platform/ad_screen.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "platform/mediation_sdk.h"
#include "ui/util.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using platform::MediationFormat;
using platform::MediationSdk;

class RewardedAdBattleTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("ads_battle_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Application::SetDataPath(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        platform::RegisterDesktopJavaClasses();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Battle::RegisterBattleScene();
        // The ad service the game provides at start-up, reaching the live provider.
        ads::ProvideAdService();
        // Every item is open from level 1, the power bubble among them.
        auto table = std::make_shared<Config::UnlockPropTable>();
        for (int item = 1; item <= 4; ++item) {
            Config::UnlockPropData row;
            row.levelId = 1;
            row.itemType = item;
            row.propType = 1;
            table->propList.push_back(row);
        }
        Common::Global::Config::unlockPropTable = table;
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        Common::Global::BattleData::levelId = 2;
    }
    // The world resets everything the game touched before the data folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }

    // The battle with its power-bubble ad button watched by the readiness check, as the game sets it up.
    Battle::PlayMain* StartBattle() {
        SDKSwitcher::Create("", "");
        BaseAdsManager::INSTANCE->NotShowOpenAd();
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
        Battle::Battle* battle = Common::Global::Object::battle.Get();
        if (!battle) return nullptr;
        EXPECT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
        engine::GameObject* power = engine::GameObject::Find("PowerAd");
        EXPECT_NE(power, nullptr);
        WatchRewardedAdButtons("Battle");
        WatchRewardedAdButtons("Battle");  // a second call adds nothing
        if (power) {
            EXPECT_EQ(power->GetComponents<RewardedAdsButtonSelfCheck>().size(), 1u);
        }
        return battle->battleUI->playMain.Get();
    }

    void SaveFrame(const fs::path& file) {
        engine::SdlRendererOptions options;
        options.width = 1080;
        options.height = 1920;
        options.offscreen = true;
        auto renderer = engine::SdlRenderer::Create(options);
        ASSERT_NE(renderer, nullptr);
        engine::RenderPipeline::RenderFrame(*renderer);
        ASSERT_TRUE(renderer->SavePng(file.string()));
        engine::Camera::SetScreenSize({1080.f, 1920.f});
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(RewardedAdBattleTest, PowerBubbleAdIsWatchedAndPaysAFrameAfterTheClose) {
    Battle::PlayMain* hud = StartBattle();
    ASSERT_NE(hud, nullptr);
    engine::Button* button = hud->powerBubbleAdsBtn.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(hud->canTriggerPower);
    // Ready within one re-check of the button.
    ASSERT_TRUE(eng.StepUntil([&] { return button->Interactable(); }, 4 * 60));
    button->Click();
    ASSERT_TRUE(MediationSdk::IsShowingAd());
    eng.StepMs(2000);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);  // the battle waits under the ad
    SaveFrame(fs::path(BUBBLE_BINARY_DIR) / "rewarded_ad.png");
    eng.StepMs(3200);
    EXPECT_TRUE(hud->canTriggerPower);  // nothing paid while the ad is open
    ASSERT_NE(platform::AdScreen::CloseButton(), nullptr);
    platform::AdScreen::CloseButton()->Click();
    MediationSdk::WaitWorkerIdle();
    eng.Step(2);  // hidden and the queued reward land in these frames
    EXPECT_FALSE(hud->canTriggerPower);
    EXPECT_EQ(hud->powerAnimState, "CollectionPower");
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    // Nothing more arrives for that ad.
    MediationSdk::WaitWorkerIdle();
    eng.Step(3);
    EXPECT_EQ(ThreadedCallback::PendingCount(), 0u);
}

TEST_F(RewardedAdBattleTest, ExtraBubblesAdButtonIsAskedEvery91stFrameOnceItShows) {
    Battle::PlayMain* hud = StartBattle();
    ASSERT_NE(hud, nullptr);
    engine::Button* button = hud->addBubbleAdsBtn.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetGameObject().GetComponent<RewardReady>(), nullptr) << "found while hidden";
    // The shots run low: the button shows, off until its check finds an ad ready.
    hud->UpdateAddBubblesState(1);
    ASSERT_TRUE(button->GetGameObject().IsActiveInHierarchy());
    eng.Step();
    EXPECT_FALSE(button->Interactable());
    ASSERT_TRUE(eng.StepUntil([&] { return button->Interactable(); }, 4 * 91));
}

TEST_F(RewardedAdBattleTest, WithNoFillTheButtonIsGreyed) {
    MediationSdk::SetBehaviour(MediationFormat::Rewarded, platform::SdkBehaviour::NoFill);
    Battle::PlayMain* hud = StartBattle();
    ASSERT_NE(hud, nullptr);
    engine::Button* button = hud->powerBubbleAdsBtn.Get();
    ASSERT_NE(button, nullptr);
    eng.StepMs(6000);
    EXPECT_FALSE(button->Interactable());
    EXPECT_TRUE(button->GetGameObject().IsActiveInHierarchy());
    button->Click();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
}

TEST_F(RewardedAdBattleTest, InterstitialAfterABattleFromLevelFiveOnceItsCooldownPassed) {
    Common::Global::BattleData::levelId = 5;
    ASSERT_NE(StartBattle(), nullptr);
    eng.StepMs(10000);
    Common::Util::LoadBattle(true);  // too soon after the SDK started
    eng.Step();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    eng.StepMs(25000);
    Common::Util::LoadBattle(true);
    eng.Step(2);
    ASSERT_TRUE(MediationSdk::IsShowingAd());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    SaveFrame(fs::path(BUBBLE_BINARY_DIR) / "interstitial.png");
    eng.StepMs(3100);
    ASSERT_TRUE(platform::AdScreen::Close());
    eng.Step();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_NE(Common::Global::Object::battle.Get(), nullptr);  // the next battle runs
}

TEST_F(RewardedAdBattleTest, BannerFromItsLevelClosesForItsTime) {
    Rizor::AdsInfoSetting s;
    s.preinstalled = true;
    s.preinstalledSp = true;
    s.bannerAdsStartLevel = 6;
    Rizor::RizorAdsBase::SetSetting(s);
    engine::SceneManager::AddSceneLoadedListener([](const std::string&) { UIAds::Create(false); });
    Battle::PlayMain* hud = StartBattle();
    ASSERT_NE(hud, nullptr);
    eng.StepMs(1000);
    BaseAdsManager::INSTANCE->SetCurrentLevel(5);
    Common::Util::LoadBattle(true);  // the battle ends below the banner's level
    eng.StepMs(500);
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    BaseAdsManager::INSTANCE->SetCurrentLevel(6);
    Common::Util::LoadBattle(true);
    eng.StepMs(500);
    ASSERT_TRUE(MediationSdk::IsBannerShown());
    UIAds* ui = engine::FindObjectOfType<UIAds>();
    ASSERT_NE(ui, nullptr);
    engine::Button* close = ui->bannerHideBtn.Get();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->GetGameObject().IsActiveInHierarchy());
    SaveFrame(fs::path(BUBBLE_BINARY_DIR) / "banner.png");
    close->Click();
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    eng.StepMs(59000);
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    eng.StepMs(1100);
    EXPECT_TRUE(MediationSdk::IsBannerShown());
    EXPECT_TRUE(close->GetGameObject().IsActiveInHierarchy());
}

}  // namespace
