// The native ads: one bid round trip against the loopback exchange (request written,
// posted, answer parsed and a bid chosen), and a headless frame with the banner and the
// icon ad on screen against the same frame without them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "ads/native/icon_ads.h"
#include "ads/native/native_ads_start.h"
#include "ads/native/oppo_native_ads.h"
#include "ads/native/oppo_native_ads_core.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "ads/native/simple_mail.h"
#include "bench/support/bench_support.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/sprite_atlas.h"
#include "platform/desktop_java_classes.h"
#include "platform/http_client.h"
#include "tools/bid_exchange/bid_exchange.h"

namespace {

using namespace OppoAds;

// Drives an engine task to its end from the bench's own thread: each pass gives the HTTP client up
// to 1 ms to deliver finished requests, then steps one frame so that the waiting task can go on.
// There is no timeout, so the task passed in must be one that finishes.
template <class T>
T RunTask(engine::test::HeadlessEngine& eng, engine::Task<T> task) {
    while (!task.IsDone()) {
        platform::HttpClient::Instance().WaitAndDrain(std::chrono::milliseconds(1));
        eng.Step();
    }
    return task.Result();
}

// Only the loads in the loop are timed; the server, the core's start and the clean-up stay
// outside. The core, its settings and the log level are shared by the whole process, so they are
// put back at the end for the benchmarks that follow.
void BM_BidRoundTrip(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::test::HeadlessEngine eng;
    bid_exchange::Server server;
    if (!server.Start()) {
        state.SkipWithError("no loopback port");
        return;
    }
    bid_exchange::Answer answer;
    // Three bids priced 0.5, 1.5 and 2.5, so each answer leaves the core a real choice between
    // different prices.
    for (int i = 0; i < 3; ++i) {
        bid_exchange::Bid bid;
        bid.price = 0.5 + i;
        bid.linkUrl = server.BaseUrl() + "/landing";
        bid.impTrackers = {server.TrackerUrl("imp", "a")};
        answer.bids.push_back(bid);
    }
    server.SetDefaultAnswer(answer);
    platform::RegisterDesktopJavaClasses();
    auto& core = OppoNativeAdsCore::Instance();
    // The benchmark library calls this function several times in one process, for the five
    // repetitions and to settle the iteration count, so a run must not start from what the last
    // one left in the singleton.
    core.Reset();
    core.settings.UseExchange(server.BaseUrl());
    NetWorkTool::echoAddress.clear();  // the public-address lookup is a request of its own
    core.region = "ID";
    if (!RunTask(eng, core.Init())) {
        state.SkipWithError("the core did not start");
        return;
    }
    int loaded = 0;
    // Ignores the ad itself and only counts calls. It holds a reference to the local counter, so
    // the core must not call it after this function returns.
    AdCallback count = [&loaded](const std::string&, SpritePtr, const std::string&, JsonNodePtr) { ++loaded; };
    for (auto _ : state) {
        if (!RunTask(eng, core.LoadNativeAdsData(count, 0, false))) state.SkipWithError("a load failed");
    }
    // A plain counter: the total over the run, not a rate or an average per iteration.
    state.counters["loads"] = loaded;
    core.Reset();
    core.settings = {};
    server.Stop();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_BidRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Argument 0 times the bare frame and argument 1 the same frame with both ads, so the difference
// between the two rows is what the ads cost.
void BM_Frame(benchmark::State& state) {
    const bool withAds = state.range(0) != 0;
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    auto dir = std::filesystem::temp_directory_path() / "ads_native_bench";
    std::filesystem::create_directories(dir);
    engine::Application::SetDataPath(dir);
    engine::test::HeadlessEngine eng;
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    // The scene's build function is empty, so no game content adds to the frame time.
    engine::SceneManager::Register("Battle", 1, [] {});
    engine::SceneManager::LoadSceneNow("Battle");
    bench::NullRenderEachFrame frames;
    // The mail pump runs at the end of the frame in both variants, which keeps its own cost out of
    // the comparison.
    const int pump = engine::Engine::AddHook(engine::FramePhase::EndOfFrame, [] { SimpleMailManager::Instance().Update(); });
    if (withAds) {
        RegisterNativeAdsTemplates();
        auto& manager = OppoNativeAdsManager::Instance();
        engine::GameObject* banner = manager.CreatNaticeAds(nullptr);
        IconAds* icon = EnsureIconAds();
        if (!banner || !icon) {
            state.SkipWithError("the ad views could not be built");
            return;
        }
        engine::Image picture(160, 120);
        // The sprite and the atlas entry share one name and one size, 160 by 120; the name is what
        // ties the ad's sprite to the picture added below.
        auto sprite = std::make_shared<NativeSprite>(NativeSprite{"bench/native_ad", 160, 120});
        engine::SpriteAtlas::Shared().AddImage(sprite->name, picture);
        eng.Step();
        manager.SendNativeBanner("Bench ad with a long title", sprite, "", nullptr);
        banner->SetActive(true);
        icon->OnAdsLoaded("Bench", sprite, "", nullptr);
        eng.Step(2);
        // Checked before timing, since ads that stayed hidden would make the two variants measure
        // the same frame.
        if (!icon->IsShown() || !banner->IsActiveInHierarchy()) state.SkipWithError("the ads are not on screen");
    }
    for (auto _ : state) eng.Step();
    // Without this, each further run of the function would add one more pump to every frame.
    engine::Engine::RemoveHook(pump);
    OppoNativeAdsManager::Instance().Reset();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_Frame)->ArgName("native_ads")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
