// The start as a player meets it, on a headless engine with the real looks and levels: the
// loading scene's bar and consent dialog on their way into the first level, and the lives
// keeper's give-ups over many scene switches, from the loading scene and from a development
// start.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ads/ads_setting.h"
#include "ads/base_ads_manager.h"
#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/bubble_matrix.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/save.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "shell/level/health_system.h"
#include "shell/level/level_services.h"
#include "shell/login/loading_progress.h"
#include "shell/shell.h"
#include "ui/util.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using Common::EventCenter;
using Common::EventType;

class StartRoadTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("start_road_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(root);
        engine::KeyValueStore::Open(root / "prefs.json");
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Shell::InstallShell();
        Battle::RegisterBattleScene();
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(root);
    }
    // The keepers start before the first scene, as the game's set-up starts them.
    static void StartKeepers() { Shell::ProvideLevelServices(); }
    static void UseSetting(float protectionCd, bool preinstalled) {
        Rizor::AdsInfoSetting s;
        s.appOpenAdsProtectionCd = protectionCd;
        s.preinstalled = preinstalled;
        Rizor::RizorAdsBase::SetSetting(s);
    }
    static Shell::LoadingProgress* Loading() { return engine::FindObjectOfType<Shell::LoadingProgress>(); }
    static float Fill() {
        Shell::LoadingProgress* lp = Loading();
        engine::ui::Image* fill = lp ? lp->fill.Get() : nullptr;
        return fill ? fill->FillAmount() : -1.f;
    }
    static std::string Scene() { return engine::SceneManager::ActiveSceneName(); }
    // Steps until a battle other than the one already shown has started.
    bool EnterBattle() {
        const engine::ObjectId before = Common::Global::Object::battle.Id();
        return eng.StepUntil([before] {
            return Scene() == "Battle" && Common::Global::Object::battle.Live() &&
                   Common::Global::Object::battle.Id() != before;
        }, 1200);
    }
    // One give-up: the event the continue panel's close raises.
    static int LivesAfterAGiveUp() {
        EventCenter::Broadcast(EventType::LevelRetry);
        return UI::Item::HealthSystem::Instance().Health();
    }

    engine::test::HeadlessEngine eng;
    fs::path root;
};

TEST_F(StartRoadTest, AGiveUpCostsOneLifeFromTheLoadingSceneOnEverySceneAfter) {
    StartKeepers();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
    ASSERT_TRUE(EnterBattle());  // a fresh install goes from the loading scene to level 1
    EXPECT_EQ(UI::Item::HealthSystem::Instance().Health(), 5);
    EXPECT_EQ(LivesAfterAGiveUp(), 4);
    // Back to the menu and into a battle again, as the level panels switch scenes.
    Common::Util::LoadMain(true);
    ASSERT_TRUE(eng.StepUntil([] { return Scene() == "Main"; }, 120));
    eng.Step(3);
    EXPECT_EQ(LivesAfterAGiveUp(), 3);
    Common::Util::LoadBattle(false);
    ASSERT_TRUE(EnterBattle());
    EXPECT_EQ(LivesAfterAGiveUp(), 2);
    Common::Util::LoadNextLevel();
    ASSERT_TRUE(EnterBattle());
    EXPECT_EQ(LivesAfterAGiveUp(), 1);
}

TEST_F(StartRoadTest, AGiveUpCostsOneLifeFromADevelopmentStart) {
    StartKeepers();
    Common::Global::BattleData::levelId = 1;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
    ASSERT_TRUE(eng.StepUntil([] { return Common::Global::Object::battle.Live(); }, 600));
    EXPECT_EQ(LivesAfterAGiveUp(), 4);
    // A switch that leaves the hub as it is (the debug jump's direct load) adds nothing.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
    eng.Step(3);
    EXPECT_EQ(LivesAfterAGiveUp(), 3);
    Common::Util::LoadBattle(false);
    ASSERT_TRUE(EnterBattle());
    EXPECT_EQ(LivesAfterAGiveUp(), 2);
}

TEST_F(StartRoadTest, WithoutACoolDownAFrozenBarWaitsForTheConsentThenFillsAndEnters) {
    UseSetting(0.f, true);  // a pre-installed build asks for consent after its splash
    StartKeepers();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
    ASSERT_TRUE(eng.StepUntil([] {
        Shell::LoadingProgress* lp = Loading();
        return lp && lp->privacy.Get() && lp->privacy.Get()->IsActiveSelf();
    }, 600));
    eng.Step(240);  // the dialog stays unanswered
    ASSERT_NE(Loading(), nullptr) << "the game left the loading scene with the dialog open";
    EXPECT_EQ(Fill(), 0.f);
    EXPECT_FALSE(Loading()->isNext);
    EXPECT_EQ(Scene(), "Login");
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);

    engine::Button* accept = Loading()->accept.Get();
    ASSERT_NE(accept, nullptr);
    accept->Click();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    eng.Step();  // the first frame in which time passes
    ASSERT_NE(Loading(), nullptr);
    EXPECT_EQ(Fill(), 1.f);
    EXPECT_TRUE(Loading()->isNext);
    ASSERT_TRUE(EnterBattle());
    EXPECT_EQ(engine::KeyValueStore::GetInt("Consent", 0), 1);
}

TEST_F(StartRoadTest, WithoutACoolDownTheBarFillsAtTheFirstFrameInWhichTimePasses) {
    struct Case {
        float timeScale;  // the scale the loading scene starts under
        int frozenFrames;  // frames before time passes
    };
    const Case cases[] = {{1.f, 0}, {0.f, 30}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.timeScale);
        UseSetting(0.f, false);
        StartKeepers();
        engine::Time::SetTimeScale(c.timeScale);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
        for (int i = 0; i < c.frozenFrames; ++i) {
            eng.Step();
            ASSERT_EQ(Fill(), 0.f) << "frame " << i;
        }
        EXPECT_EQ(Scene(), "Login");
        engine::Time::SetTimeScale(1.f);
        eng.Step();
        EXPECT_EQ(Fill(), 1.f);
        ASSERT_TRUE(EnterBattle());
    }
}

}  // namespace
