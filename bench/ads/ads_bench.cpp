// The cost of ads in a battle frame: the same headless battle frame (null renderer) without
// ads, and with the mediation provider running, its banner on screen with the backdrop and
// an interstitial load under way in the background.
#include <benchmark/benchmark.h>

#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/max_ads_manager.h"
#include "ads/sdk_switcher.h"
#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "bench/support/battle_start.h"
#include "bench/support/bench_support.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "platform/mediation_sdk.h"

namespace {

using platform::MediationFormat;
using platform::MediationSdk;

// Builds a canvas root with one child that carries both the image and the Banner component. Only
// the run with ads calls it, so the plain run does not pay for the extra canvas.
void AddBackdrop() {
    engine::GameObject& root = engine::GameObject::Create("BannerBackdrop");
    engine::EnsureRect(root);
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::CanvasScaler>();
    engine::GameObject& backdrop = engine::GameObject::Create("Backdrop", &root);
    engine::EnsureRect(backdrop);
    backdrop.AddComponent<engine::ui::Image>();
    backdrop.AddComponent<Banner>();
}

// The shared body of both benchmarks, which differ only in withAds. They run in one process and
// use global state, so the world, scenes, ads and Java bridge are reset first; that also clears up
// after a run that returned early.
void BattleFrame(benchmark::State& state, bool withAds) {
    engine::test::HeadlessEngine eng;
    engine::World::Clear();
    engine::SceneManager::Reset();
    MediationSdk::Reset();
    BaseAdsManager::ResetForTests();
    platform::JavaBridge::Reset();
    platform::RegisterDesktopJavaClasses();
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    Common::Loader::LoadConfig();
    Battle::RegisterBattleScene();
    Common::Global::BattleData::levelId = 20;
    if (withAds) {
        // The interstitial's load never finishes inside the run: it stays under way.
        MediationSdk::GetTimings().slowLoadSeconds = 1e9;
        MediationSdk::SetBehaviour(MediationFormat::Interstitial, platform::SdkBehaviour::SlowLoad);
        // Created after the timing and behaviour are set, so a load it starts is already a slow
        // one.
        SDKSwitcher::Create("", "");
        BaseAdsManager::INSTANCE->NotShowOpenAd();
        AddBackdrop();
    }
    Battle::Battle* battle = bench::StartBattle(eng, state);
    if (!battle) return;
    if (withAds) {
        BaseAdsManager::INSTANCE->ShowBanner(true);
        // Steps frames until the banner is up, outside the measured time; the limit of 600 keeps a
        // banner that never shows from hanging the run.
        if (!eng.StepUntil([] { return MediationSdk::IsBannerShown(); }, 600)) {
            state.SkipWithError("the banner did not show");
            return;
        }
    }
    bench::NullRenderEachFrame frames;
    // Only this loop is timed, one engine step per iteration; loading and battle start stay out of
    // the figure.
    for (auto _ : state) eng.Step();
    // If the banner is gone by the end, the frames no longer stand for a battle with ads, so the
    // result is reported as an error.
    if (withAds && !MediationSdk::IsBannerShown()) state.SkipWithError("the banner went away");
    MediationSdk::Reset();
    BaseAdsManager::ResetForTests();
    engine::World::Clear();
    engine::SceneManager::Reset();
}

// The difference between these two results is the cost of the ads per frame.
void BM_BattleFrameWithoutAds(benchmark::State& state) { BattleFrame(state, false); }
void BM_BattleFrameWithBannerAndLoadingAd(benchmark::State& state) { BattleFrame(state, true); }
// Each benchmark measures for at least two seconds, which evens out frames of unequal cost.
BENCHMARK(BM_BattleFrameWithoutAds)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BattleFrameWithBannerAndLoadingAd)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
