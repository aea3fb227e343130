/*
 * Drives MediationSdk through loads, shows and banners on a headless engine and checks what a
 * listener hears. Each test starts in the Main scene with the SDK reset and a new Recorder
 * attached. It makes SDK calls, steps the engine so that delayed work can finish, then compares
 * the recorded event strings and the state of AdScreen. Rewards are the exception: they arrive on
 * a worker thread, so they are counted apart from the other events. The time scale is shared by
 * the whole engine, so tests that stop it set it back to 1.
 */
#include "platform/mediation_sdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "platform/ad_screen.h"
#include "tests/support/test_world.h"

namespace {

using platform::MediationFormat;
using platform::MediationSdk;
using platform::SdkBehaviour;

// Records the events it hears, with the thread of the reward.
class Recorder final : public platform::MediationListener {
public:
    // In order of arrival, as plain text such as "failed app_open NETWORK_ERROR". The vector has
    // no lock, so the reward callback, which runs on another thread, must stay out of it.
    std::vector<std::string> events;
    // Atomic because the worker raises it while the test thread reads it.
    std::atomic<int> rewards{0};
    std::thread::id rewardThread;
    void OnSdkInitialized() override { events.push_back("init"); }
    void OnAdLoaded(MediationFormat f, const platform::MediationAdInfo&) override {
        events.push_back("loaded " + std::string(platform::FormatName(f)));
    }
    void OnAdLoadFailed(MediationFormat f, const std::string&, const platform::MediationError& e) override {
        events.push_back("failed " + std::string(platform::FormatName(f)) + " " + e.codeName);
    }
    void OnAdDisplayed(MediationFormat f, const platform::MediationAdInfo&) override {
        events.push_back("displayed " + std::string(platform::FormatName(f)));
    }
    void OnAdDisplayFailed(MediationFormat f, const platform::MediationAdInfo&, const platform::MediationError& e) override {
        events.push_back("display failed " + e.codeName);
    }
    void OnAdClicked(MediationFormat f, const platform::MediationAdInfo&) override { events.push_back("clicked"); }
    void OnAdHidden(MediationFormat f, const platform::MediationAdInfo&) override {
        events.push_back("hidden " + std::string(platform::FormatName(f)));
    }
    void OnAdRevenuePaid(MediationFormat f, const platform::MediationAdInfo& info) override {
        events.push_back("revenue " + std::string(platform::FormatName(f)));
        lastRevenue = info.revenue;
    }
    void OnRewardReceived(const platform::MediationAdInfo&) override {
        // The id is stored before the counter goes up, so a reader that sees the new count also
        // sees the id.
        rewardThread = std::this_thread::get_id();
        ++rewards;
    }
    double lastRevenue = 0.0;
};

class MediationSdkTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The scene's build function is empty, so loading Main gives the tests nothing but a scene
        // to run in.
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::LoadSceneNow("Main");
        // Behaviours and timings are set through static calls, so they are cleared before each
        // test, and the recorder is added after that.
        MediationSdk::Reset();
        recorder = std::make_shared<Recorder>();
        MediationSdk::AddListener(recorder);
    }
    // Compares whole strings and tells only whether an event came, not how often; the banner test
    // counts for itself.
    bool Has(const std::string& e) const {
        return std::find(recorder->events.begin(), recorder->events.end(), e) != recorder->events.end();
    }
    engine::test::HeadlessEngine eng;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(MediationSdkTest, BehaviourListsParseOrAreRefusedWhole) {
    std::string error;
    // The entry for one format wins over "all": Rewarded gets reward_twice while Banner keeps
    // no_fill.
    EXPECT_TRUE(MediationSdk::ApplyBehaviours("all=no_fill,rewarded=reward_twice", error));
    EXPECT_EQ(MediationSdk::Behaviour(MediationFormat::Banner), SdkBehaviour::NoFill);
    EXPECT_EQ(MediationSdk::Behaviour(MediationFormat::Rewarded), SdkBehaviour::RewardTwice);
    struct Bad {
        const char* list;
        const char* fragment;
    };
    // The last list opens with a valid banner=fill. If entries took effect as they were read,
    // Banner would no longer be NoFill at the check after the loop.
    const Bad bad[] = {{"rewarded", "format=behaviour"}, {"video=fill", "unknown ad format"},
                       {"banner=sometimes", "unknown ad behaviour"}, {"banner=fill,x=fill", "unknown ad format"}};
    for (const Bad& b : bad) {
        // Cleared so that a message left by the previous list cannot satisfy the search for this
        // one.
        error.clear();
        EXPECT_FALSE(MediationSdk::ApplyBehaviours(b.list, error)) << b.list;
        EXPECT_NE(error.find(b.fragment), std::string::npos) << error;
    }
    EXPECT_EQ(MediationSdk::Behaviour(MediationFormat::Banner), SdkBehaviour::NoFill);  // unchanged by a refused list
}

TEST_F(MediationSdkTest, LoadsFinishAfterARealTimeDelay) {
    MediationSdk::InitializeSdk();
    // Gives the three loads different outcomes: Rewarded keeps its default, Interstitial is slow
    // and AppOpen fails.
    MediationSdk::SetBehaviour(MediationFormat::Interstitial, SdkBehaviour::SlowLoad);
    MediationSdk::SetBehaviour(MediationFormat::AppOpen, SdkBehaviour::LoadError);
    engine::Time::SetTimeScale(0.f);  // real time: a stopped game clock does not hold loads
    MediationSdk::LoadAd(MediationFormat::Rewarded, "r");
    MediationSdk::LoadAd(MediationFormat::Interstitial, "i");
    MediationSdk::LoadAd(MediationFormat::AppOpen, "a");
    // Brackets the default delay: not ready after 500 ms, ready after 700 ms in total. The slow
    // load is still pending at 700 ms and done by 8700 ms.
    eng.StepMs(500);
    EXPECT_FALSE(MediationSdk::IsAdReady(MediationFormat::Rewarded, "r"));
    eng.StepMs(200);
    EXPECT_TRUE(MediationSdk::IsInitialized());
    EXPECT_TRUE(MediationSdk::IsAdReady(MediationFormat::Rewarded, "r"));
    // Readiness belongs to the ad unit as well as the format, so another id of the same format is
    // not ready.
    EXPECT_FALSE(MediationSdk::IsAdReady(MediationFormat::Rewarded, "other"));
    EXPECT_TRUE(Has("failed app_open NETWORK_ERROR"));
    EXPECT_FALSE(MediationSdk::IsAdReady(MediationFormat::Interstitial, "i"));
    eng.StepMs(8000);
    EXPECT_TRUE(MediationSdk::IsAdReady(MediationFormat::Interstitial, "i"));
    engine::Time::SetTimeScale(1.f);
}

TEST_F(MediationSdkTest, RewardedAdCountsDownOnUnscaledTimeAndRewardsFromAWorker) {
    MediationSdk::LoadAd(MediationFormat::Rewarded, "r");
    eng.StepMs(700);
    MediationSdk::ShowAd(MediationFormat::Rewarded, "r");
    // No step lies between ShowAd and these checks, so the screen and the displayed and revenue
    // events must come from within the call itself.
    ASSERT_TRUE(platform::AdScreen::IsOpen());
    EXPECT_TRUE(Has("displayed rewarded"));
    EXPECT_TRUE(Has("revenue rewarded"));
    EXPECT_DOUBLE_EQ(recorder->lastRevenue, 0.012);
    engine::Time::SetTimeScale(0.f);
    // After 3 s between 1.5 and 2.5 s must remain, which fits a countdown of about 5 s. Were it on
    // scaled time, the stopped clock would leave it near 5 and the upper bound would fail.
    eng.StepMs(3000);
    EXPECT_GT(platform::AdScreen::SecondsLeft(), 1.5);
    EXPECT_LT(platform::AdScreen::SecondsLeft(), 2.5);
    platform::AdScreen::LearnMore();
    EXPECT_TRUE(Has("clicked"));
    // Brings the total to 5.1 s, just past the countdown, so the close button must now exist.
    eng.StepMs(2100);
    EXPECT_EQ(recorder->rewards.load(), 0);  // earned, reported as it closes
    ASSERT_NE(platform::AdScreen::CloseButton(), nullptr);
    platform::AdScreen::CloseButton()->Click();
    // The reward comes from the worker, so the count is read only once that thread has nothing
    // left to do.
    MediationSdk::WaitWorkerIdle();
    EXPECT_EQ(recorder->rewards.load(), 1);
    EXPECT_NE(recorder->rewardThread, std::this_thread::get_id());
    EXPECT_FALSE(Has("hidden rewarded"));  // hidden follows the reward, on the main thread
    eng.Step();
    EXPECT_TRUE(Has("hidden rewarded"));
    EXPECT_FALSE(MediationSdk::IsAdReady(MediationFormat::Rewarded, "r"));  // one ad, one show
    engine::Time::SetTimeScale(1.f);
}

TEST_F(MediationSdkTest, ShowingWithoutALoadedAdFailsToDisplay) {
    // No load comes first, so this show must end in a failure event and leave the ad screen
    // closed.
    MediationSdk::ShowAd(MediationFormat::Interstitial, "i");
    eng.Step();
    EXPECT_TRUE(Has("display failed NO_AD_LOADED"));
    EXPECT_FALSE(platform::AdScreen::IsOpen());
}

TEST_F(MediationSdkTest, BannerLoadsRefreshesAndShowsWhereAsked) {
    // Shortened so that a refresh falls within the few seconds the test steps through.
    MediationSdk::GetTimings().bannerRefreshSeconds = 2.0;
    MediationSdk::CreateBanner("b", platform::BannerPosition::TopCenter);
    // Asked for before the load is done; the request is remembered, as the banner appears later
    // without a second call.
    MediationSdk::ShowBanner("b");
    EXPECT_FALSE(MediationSdk::IsBannerShown());  // not loaded yet
    eng.StepMs(700);
    EXPECT_TRUE(MediationSdk::IsBannerShown());
    EXPECT_TRUE(platform::AdScreen::IsBannerTop());
    // 3.4 s have now passed: enough for the first load and one refresh, but not for a second
    // refresh, which needs at least 4 s. Hence exactly two revenue events.
    eng.StepMs(2700);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "revenue banner"), 2);
    MediationSdk::HideBanner("b");
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    engine::SceneManager::LoadSceneNow("Main");  // the SDK's screens survive scene loads
    // Neither a new CreateBanner nor a step is needed: the hidden banner comes back at once.
    MediationSdk::ShowBanner("b");
    EXPECT_TRUE(MediationSdk::IsBannerShown());
}

}  // namespace
