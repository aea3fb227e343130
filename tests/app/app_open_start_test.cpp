// The start-up app-open ad on the game's own set-up: from the loading scene, a filled ad shows
// once while the loading bar protects the start; one that is ready only after the bar has
// handed over never shows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ads/ads_setting.h"
#include "ads/base_ads_manager.h"
#include "ads/max_ads_manager.h"
#include "app/game_setup.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/save.h"
#include "core/services.h"
#include "engine/audio/audio_source.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "platform/ad_screen.h"
#include "platform/analytics.h"
#include "platform/mediation_sdk.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using platform::MediationFormat;
using platform::MediationSdk;

class AppOpenStartTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("app_open_start_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        engine::ui::ClearLookCache();
        fs::remove_all(data);
    }
    // The game as a fresh install starts it, with the loading bar protecting the start.
    void StartGame(const std::string& adsMode) {
        app::Options options;
        options.adsSetting = "needAppOpenAdsProtection=true,appOpenAdsProtectionCd=5";
        options.adsMode = adsMode;
        std::string error;
        ASSERT_EQ(app::SetUpGame(options, error), "Login") << error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Login"));
    }
    static size_t AppOpenShows() {
        size_t n = 0;
        for (const auto& e : platform::Analytics::EventsNamed("ad_impression"))
            if (e.Text("ad_format") == "app_open") ++n;
        return n;
    }
    static bool InScene(const char* name) { return engine::SceneManager::ActiveSceneName() == name; }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(AppOpenStartTest, AFilledAdShowsOnceDuringTheLoadingBar) {
    StartGame("app_open=fill");
    ASSERT_TRUE(eng.StepUntil([] { return MediationSdk::IsShowingAd(); }, 240));
    EXPECT_TRUE(InScene("Login"));
    EXPECT_EQ(AppOpenShows(), 1u);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);  // the bar waits behind the ad
    EXPECT_TRUE(engine::AudioListener::Pause());    // and so does the sound
    eng.StepMs(1000.0);
    EXPECT_TRUE(InScene("Login"));
    ASSERT_TRUE(platform::AdScreen::Close());
    eng.Step(2);
    EXPECT_FALSE(engine::AudioListener::Pause());
    ASSERT_TRUE(eng.StepUntil([] { return InScene("Battle"); }, 900));
    // The next app-open ad loads, but the start's chance is over.
    auto* max = dynamic_cast<MAXAdsManager*>(&BaseAdsManager::INSTANCE.Get());
    ASSERT_NE(max, nullptr);
    ASSERT_TRUE(eng.StepUntil([max] { return MediationSdk::IsAdReady(MediationFormat::AppOpen, max->openScreenAppId); }, 600));
    eng.Step(10);
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    EXPECT_EQ(AppOpenShows(), 1u);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(AppOpenStartTest, AnAdReadyOnlyAfterTheBarHandedOverNeverShows) {
    StartGame("app_open=slow_load");
    ASSERT_TRUE(eng.StepUntil([] { return InScene("Battle"); }, 900));
    auto* max = dynamic_cast<MAXAdsManager*>(&BaseAdsManager::INSTANCE.Get());
    ASSERT_NE(max, nullptr);
    ASSERT_TRUE(eng.StepUntil([max] { return MediationSdk::IsAdReady(MediationFormat::AppOpen, max->openScreenAppId); }, 900));
    eng.Step(10);
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    EXPECT_EQ(AppOpenShows(), 0u);
}

}  // namespace
