/*
 * Drives MAXAdsManager against the simulated mediation SDK, from start-up through loading,
 * showing, closing and paying. Start() applies the settings, adds the provider and waits for the
 * SDK; a test then moves game time on and reads the outcome from MediationSdk, the ad screen, the
 * analytics counts and the provider's public fields. Settings and SDK behaviours are set before
 * the provider is created, because loading begins at start-up. Reward reports come from the SDK's
 * worker thread while callbacks run on the main thread, so the reward tests call Settle before
 * counting payments.
 */
#include "ads/ad_service_provider.h"
#include "ads/max_ads_manager.h"

#include <thread>

#include "ads_fixture.h"
#include "core/global.h"
#include "engine/base/application.h"
#include "engine/render/camera.h"
#include "ui/util.h"

namespace {

using platform::MediationFormat;
using platform::MediationSdk;
using platform::SdkBehaviour;
using RT = BaseAdsManager::RewardType;

class MaxTest : public ads_test::AdsFixture {
protected:
    // The provider as the game has it after the loading screen handed over (no start-up app-open ad).
    MAXAdsManager& Start(const Rizor::AdsInfoSetting& s, bool handOver = true) {
        // The settings go in before the component is added, because the provider copies them on
        // creation.
        Rizor::RizorAdsBase::SetSetting(s);
        MAXAdsManager& max = AddProvider<MAXAdsManager>("MAXAdsManager");
        // Handing over gives up the start-up app-open ad, which would otherwise show once loaded
        // and cover the screen when a test wants another ad.
        if (handOver) max.NotShowOpenAd();
        EXPECT_TRUE(Until([] { return MediationSdk::IsInitialized(); }, 2.0));
        eng.Step();
        return max;
    }
    MAXAdsManager& Start() { return Start(setting); }
    bool RewardedReady(MAXAdsManager& max) {
        // Waits up to 12 seconds of stepped time and returns false instead of failing, so the
        // table of SDK behaviours can use it for ads that never load.
        return Until([&] { return MediationSdk::IsAdReady(MediationFormat::Rewarded, max.rewardedAppId); }, 12.0);
    }
};

TEST_F(MaxTest, StartGateTable) {
    struct Case {
        bool preinstalled;
        bool startModel;  // true: minutes of play
        int level;
        float gameTime;
        int startValue;
        bool passes;
    };
    // In the minutes mode the start value counts minutes of play: 5 x 60 = 300 seconds passes and
    // 299 does not. The level is ignored there (99 fails, 0 passes), just as 9999 seconds of play
    // do not help level 4 in the level mode.
    const Case cases[] = {
        {false, false, 0, 0.f, 5, true},      // a store build has no gate
        {false, true, 0, 0.f, 5, true},
        {true, false, 4, 9999.f, 5, false},   // level below the start value
        {true, false, 5, 0.f, 5, true},       // at it
        {true, true, 99, 299.f, 5, false},    // under 5 minutes of play
        {true, true, 0, 300.f, 5, true},      // 5 minutes
    };
    // One provider serves all rows, since the gate reads these fields when asked and each row can
    // simply overwrite them.
    MAXAdsManager& max = Start();
    for (const Case& c : cases) {
        max.AdsInfoSetting.preinstalled = c.preinstalled;
        max.AdsInfoSetting.adsStartModel = c.startModel;
        max.CurLevel = c.level;
        max.GameTime = c.gameTime;
        EXPECT_EQ(max.PassesStartGate(c.startValue), c.passes)
            << c.preinstalled << c.startModel << " level " << c.level << " time " << c.gameTime;
    }
}

TEST_F(MaxTest, ConsentIsGivenOnlyForAStoredYes) {
    struct Case {
        std::optional<int> stored;
        bool consent;
        std::optional<bool> ageRestricted;
    };
    // Just a stored 1 counts as consent; 2 and 7 are treated like no answer. The age flag is set
    // together with consent and stays unset in the other rows.
    const Case cases[] = {{std::nullopt, false, std::nullopt}, {0, false, std::nullopt}, {1, true, false},
                          {2, false, std::nullopt}, {7, false, std::nullopt}};
    for (const Case& c : cases) {
        // Clean clears the previous row's world, including a stored Consent that would leak into
        // the row with none. SetUp must follow it, to put back the scenes, Java classes, setting
        // and log sink.
        Clean();
        SetUp();
        if (c.stored) engine::KeyValueStore::SetInt("Consent", *c.stored);
        AddProvider<MAXAdsManager>();
        // No frame has run yet, so consent must already have reached the SDK while the component
        // was being added.
        EXPECT_EQ(MediationSdk::HasUserConsent(), std::optional<bool>(c.consent)) << c.stored.value_or(-1);
        EXPECT_EQ(MediationSdk::IsAgeRestrictedUser(), c.ageRestricted) << c.stored.value_or(-1);
    }
}

TEST_F(MaxTest, InterstitialCooldownAtItsEdges) {
    MAXAdsManager& max = Start();
    ASSERT_TRUE(Until([&] { return MediationSdk::IsAdReady(MediationFormat::Interstitial, max.interstitialAdsAppId); }));
    Seconds(10.0);
    max.ShowNormalInterstitial();  // 10 s < 30 s
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    // The timer is written by hand because stepping whole frames would not land reliably on the
    // exact edge.
    max._loopInterstitialTimer = 30.f;  // exactly the cooldown is still refused
    max.ShowNormalInterstitial();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    max._loopInterstitialTimer = 30.05f;
    max.ShowNormalInterstitial();
    EXPECT_TRUE(MediationSdk::IsShowingAd());
    // The cooldown restarts when the ad shows, not when it closes.
    EXPECT_EQ(max._loopInterstitialTimer.load(), 0.f);
    eng.Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);  // game time stops under the ad
    EXPECT_EQ(Count("ad_impression", "interstitial"), 1u);
    EXPECT_TRUE(platform::AdScreen::Close());
    eng.Step();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(MaxTest, NewcomerCooldownUntilTheSecondLevel) {
    Rizor::AdsInfoSetting s = setting;
    s.preinstalled = true;
    s.preinstalledSp = true;
    MAXAdsManager& max = Start(s);
    max.CurLevel = 3;
    eng.Step();
    EXPECT_EQ(max.LoopInterstitialCD, 90.f);
    // 40 seconds is past the normal cooldown of 30 but short of the newcomer's 90, so the timer
    // has a value that the switch below must visibly reset.
    Seconds(40.0);
    EXPECT_GT(max._loopInterstitialTimer.load(), 30.f);
    max.CurLevel = 15;  // the newcomer cooldown ends: 30 s, counted again from 0
    eng.Step();
    EXPECT_EQ(max.LoopInterstitialCD, 30.f);
    // Compared with a small bound instead of 0, which leaves room for a frame's own time after the
    // reset.
    EXPECT_LT(max._loopInterstitialTimer.load(), 0.1f);
    // Below the interstitial start level the gate refuses even after the cooldown.
    max.CurLevel = 4;
    // 100 is past both cooldowns, so the refusal cannot come from the timer.
    max._loopInterstitialTimer = 100.f;
    max.ShowNormalInterstitial();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
}

TEST_F(MaxTest, ReloadBackoffIsSharedAndResetBySuccess) {
    Rizor::AdsInfoSetting s = setting;
    s.noRewardAd = true;  // only interstitials load at start
    MediationSdk::SetBehaviour(MediationFormat::Interstitial, SdkBehaviour::LoadError);
    MAXAdsManager& max = Start(s);
    // The delays double from 2 seconds: 2, 4, then 8. The third is scheduled after waits of 2 + 4
    // = 6 seconds plus the loads, well within the limit of 30.
    ASSERT_TRUE(Until([&] { return max.ScheduledRetries().size() == 3; }, 30.0));
    EXPECT_EQ(max.retryAttempt, 3);
    // A rewarded load that succeeds resets the shared count.
    max.LoadRewardedAd();
    ASSERT_TRUE(Until([&] { return max.retryAttempt == 0; }, 5.0));
    // The 8-second retry was still waiting when the rewarded load reset the count, so the next
    // interstitial failure counts as the first again and waits 2 seconds, not 16.
    ASSERT_TRUE(Until([&] { return max.ScheduledRetries().size() == 4; }, 30.0));
    EXPECT_EQ(max.ScheduledRetries(), (std::vector<float>{2.f, 4.f, 8.f, 2.f}));
    EXPECT_EQ(MAXAdsManager::RetryDelaySeconds(6), 64.f);
    // The doubling stops at the sixth attempt, 2^6 = 64 seconds; without the cap the ninth would
    // wait 512.
    EXPECT_EQ(MAXAdsManager::RetryDelaySeconds(9), 64.f);
    EXPECT_GE(Count("ad_load_failed", "interstitial"), 4u);
}

TEST_F(MaxTest, DisplayFailureReloadsAtOnce) {
    MediationSdk::SetBehaviour(MediationFormat::Interstitial, SdkBehaviour::DisplayFailure);
    MAXAdsManager& max = Start();
    ASSERT_TRUE(Until([&] { return MediationSdk::IsAdReady(MediationFormat::Interstitial, max.interstitialAdsAppId); }));
    // The direct call is not held back by the 30-second cooldown, which cannot have passed yet.
    max.ShowInterstitialDirectly();
    eng.Step(2);
    EXPECT_EQ(Count("ad_load_failed", "interstitial"), 1u);
    EXPECT_TRUE(max.ScheduledRetries().empty());  // no backoff: a new load is already under way
    // The shortest backoff is 2 seconds, so an ad that is ready within 1 second must come from an
    // immediate reload.
    EXPECT_TRUE(Until([&] { return MediationSdk::IsAdReady(MediationFormat::Interstitial, max.interstitialAdsAppId); }, 1.0));
}

// Plays one rewarded ad the way a player does: ask, watch the countdown, close.
struct Watched {
    int paid = 0;
    // Each payment ands its own result in, so a single call from another thread keeps this false
    // to the end.
    bool onMainThread = true;
};

TEST_F(MaxTest, RewardPaysAtMostOncePerRequestInEveryMode) {
    struct Case {
        SdkBehaviour behaviour;
        int paid;
    };
    // RewardTwice reports two rewards for one ad and must still pay once. DisplayFailure does load
    // an ad, but since it never appears there is nothing to pay for.
    const Case cases[] = {
        {SdkBehaviour::Fill, 1},           {SdkBehaviour::SlowLoad, 1},        {SdkBehaviour::RewardTwice, 1},
        // A network that reports the reward after the close still pays, once.
        {SdkBehaviour::CloseBeforeReward, 1}, {SdkBehaviour::DisplayFailure, 0}, {SdkBehaviour::NoFill, 0},
        {SdkBehaviour::LoadError, 0},
    };
    // Taken on the test's own thread, which is also the one that steps the frames.
    const std::thread::id main = std::this_thread::get_id();
    for (const Case& c : cases) {
        Clean();
        SetUp();
        MediationSdk::SetBehaviour(MediationFormat::Rewarded, c.behaviour);
        MAXAdsManager& max = Start();
        const bool ready = RewardedReady(max);
        Watched w;
        if (ready) {
            BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetPowerBubble, [&] {
                ++w.paid;
                w.onMainThread = w.onMainThread && std::this_thread::get_id() == main;
            });
            Seconds(6.0);  // past the countdown (the close-before-reward ad closes itself half-way)
            // The result is ignored on purpose, because some behaviours leave no ad on the screen
            // to close.
            platform::AdScreen::Close();
        } else {
            // NoFill and LoadError end up here: the request is still made, to show that asking
            // without a ready ad neither pays nor leaves anything open.
            BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetPowerBubble, [&] { ++w.paid; });
        }
        Settle(5);
        EXPECT_EQ(w.paid, c.paid) << platform::BehaviourName(c.behaviour);
        EXPECT_TRUE(w.onMainThread);
        EXPECT_FALSE(max.IsRewardOpen());
        // Showing an ad stops game time, so a failed or self-closing ad must give it back too, or
        // the game would stay frozen.
        EXPECT_EQ(engine::Time::TimeScale(), 1.f) << platform::BehaviourName(c.behaviour);
    }
}

TEST_F(MaxTest, AReportForAnAdThatNeverShowedPaysNothing) {
    MediationSdk::SetBehaviour(MediationFormat::Rewarded, SdkBehaviour::NoFill);
    MAXAdsManager& max = Start();
    Seconds(2.0);
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetMoney, [&] { ++paid; });
    ASSERT_FALSE(MediationSdk::IsShowingAd());
    // Sends the report from the worker thread, as the SDK would, after a request that found no ad.
    // A waiting request alone must not be enough to be paid.
    MediationSdk::RunOnWorker([&max] { max.ProcessGetReward(RT::GetMoney); });
    Settle(4);
    EXPECT_EQ(paid, 0);
}

TEST_F(MaxTest, ALateRewardPaysTheAdThatShowedOnce) {
    MediationSdk::SetBehaviour(MediationFormat::Rewarded, SdkBehaviour::CloseBeforeReward);
    MAXAdsManager& max = Start();
    ASSERT_TRUE(RewardedReady(max));
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetMoney, [&] { ++paid; });
    ASSERT_TRUE(Until([] { return !MediationSdk::IsShowingAd(); }, 6.0));  // it closes half-way
    // Each round waits for the worker and the Java thread before stepping a frame, so a report
    // made after the close is queued and then run.
    Settle(4);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    // A second late report of the same ad finds it paid.
    MediationSdk::RunOnWorker([&max] { max.ProcessGetReward(RT::GetMoney); });
    Settle(4);
    EXPECT_EQ(paid, 1);
}

TEST_F(MaxTest, RewardArrivesAFrameAfterTheCloseWithTheLatestCallback) {
    MAXAdsManager& max = Start();
    ASSERT_TRUE(RewardedReady(max));
    int first = 0, second = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetMoney, [&] { ++first; });
    ASSERT_TRUE(MediationSdk::IsShowingAd());
    // A second request while the ad shows finds no ad, and replaces the callback.
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::DoubleReward, [&] { ++second; });
    // 5.5 seconds is past the countdown, so the reward is earned by now, yet it is held back until
    // the ad closes.
    Seconds(5.5);
    EXPECT_EQ(second, 0);  // nothing before the close
    ASSERT_TRUE(platform::AdScreen::Close());
    Settle(4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(max.GetGAPlacementByRewardType(), "Null");
    // The second request changed the callback without showing an ad of its own, so one impression
    // is counted.
    EXPECT_EQ(Count("ad_impression", "rewarded"), 1u);
    EXPECT_LT(max._loopInterstitialTimer.load(), 1.f);  // a reward restarts the interstitial timer
}

TEST_F(MaxTest, ClosingBeforeTheCountdownEndsPaysNothing) {
    MAXAdsManager& max = Start();
    ASSERT_TRUE(RewardedReady(max));
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetMoney, [&] { ++paid; });
    // 2 seconds is short of the countdown, so closing now forfeits the reward.
    Seconds(2.0);
    ASSERT_TRUE(platform::AdScreen::Close());
    Settle(4);
    EXPECT_EQ(paid, 0);
    // The next ad loads and pays normally.
    ASSERT_TRUE(RewardedReady(max));
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetMoney, [&] { ++paid; });
    Seconds(5.5);
    platform::AdScreen::Close();
    Settle(4);
    // The count carries over from the abandoned ad, so 1 also shows that its reward did not arrive
    // late.
    EXPECT_EQ(paid, 1);
}

TEST_F(MaxTest, AppOpenShowsOnLoadUnlessHandedOverAndOnResume) {
    // Passing false leaves out the hand-over, so the start-up ad is still allowed to show as soon
    // as it loads.
    MAXAdsManager& max = Start(setting, false);
    ASSERT_TRUE(Until([] { return MediationSdk::IsShowingAd(); }, 3.0));  // the start-up chance
    EXPECT_EQ(Count("ad_impression", "app_open"), 1u);
    EXPECT_TRUE(max.appopened);
    platform::AdScreen::Close();
    ASSERT_TRUE(Until([&] { return MediationSdk::IsAdReady(MediationFormat::AppOpen, max.openScreenAppId); }, 3.0));
    EXPECT_FALSE(MediationSdk::IsShowingAd());  // the chance is over
    // A pause followed by a resume stands for the player leaving the app and coming back. The ad
    // shows within the resume call itself, with no frame in between.
    engine::World::BroadcastPause(true);
    engine::World::BroadcastPause(false);
    EXPECT_TRUE(MediationSdk::IsShowingAd());  // one more try on resume
    EXPECT_EQ(Count("ad_impression", "app_open"), 2u);
}

TEST_F(MaxTest, AppOpenWaitsForHandOverAndPreinstalledSpHasNoResumeAd) {
    Rizor::AdsInfoSetting s = setting;
    s.preinstalled = true;
    s.preinstalledSp = true;
    Rizor::RizorAdsBase::SetSetting(s);
    MAXAdsManager& max = AddProvider<MAXAdsManager>();
    max.NotShowOpenAd();  // the loading screen handed over before the ad loaded
    Seconds(2.0);
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    // The same pause and resume brings up an ad in the test above; here preinstalledSp turns that
    // off.
    engine::World::BroadcastPause(true);
    engine::World::BroadcastPause(false);
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    // The default of -1 makes a missing key fail the check.
    EXPECT_EQ(engine::KeyValueStore::GetFloat("GameTime", -1.f), max.GameTime);  // a pause stores play time
}

TEST_F(MaxTest, BannerFollowsItsGateOnceAndItsBoolForms) {
    Rizor::AdsInfoSetting s = setting;
    s.preinstalled = true;
    s.bannerAdsStartLevel = 6;
    MAXAdsManager& max = Start(s);
    Seconds(1.0);
    max.CurLevel = 5;
    // Changing CurLevel alone does not bring up the banner; the gate is asked again on a scene
    // load, so each level change here is followed by one.
    engine::SceneManager::LoadScene("Battle");
    Seconds(0.2);
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    max.CurLevel = 6;
    engine::SceneManager::LoadScene("Main");
    Seconds(0.2);
    EXPECT_TRUE(MediationSdk::IsBannerShown());
    EXPECT_EQ(MediationSdk::BannerPlacement(), platform::BannerPosition::BottomCenter);
    EXPECT_EQ(Count("ad_impression", "banner"), 1u);
    max.HideBanner(true);
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    engine::SceneManager::LoadScene("Battle");  // isOpened: a scene load does not show it again
    Seconds(0.2);
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    // Brings the hidden banner back directly, with no scene load needed.
    max.ShowBanner(true);
    EXPECT_TRUE(MediationSdk::IsBannerShown());
}

TEST_F(MaxTest, LandscapeBannerIs640WideOnClear) {
    // Must come before Start, because the banner takes its width from the screen shape at
    // start-up.
    engine::Camera::SetScreenSize({1920.f, 1080.f});
    Rizor::AdsInfoSetting s = setting;
    s.topBanner = true;
    Start(s);
    // The screen size is static state, so portrait is put back for later tests; the banner keeps
    // the 640 it was given.
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    EXPECT_EQ(MediationSdk::BannerWidth(), 640.f);
    EXPECT_TRUE(MediationSdk::BannerTransparent());
    EXPECT_EQ(MediationSdk::BannerPlacement(), platform::BannerPosition::TopCenter);
}

TEST_F(MaxTest, ForcedInterstitialEveryPeriodAndRestartedByAReward) {
    Rizor::AdsInfoSetting s = setting;
    s.forceAdsCd = 10.f;
    MAXAdsManager& max = Start(s);
    ASSERT_TRUE(RewardedReady(max));
    max.ShowForceInterstitial();
    EXPECT_TRUE(max.crunning);
    Seconds(5.0);
    // A rewarded request stops the countdown and starts it again from 0.
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::Test, [] {});
    EXPECT_TRUE(max.crunning);
    platform::AdScreen::Close();
    eng.Step();
    // Without the restart the countdown would stand at about 14.5 seconds and have shown its ad.
    // Counted from the restart, 9.5 is still under the period of 10, and the extra second below
    // passes it.
    Seconds(9.5);
    EXPECT_EQ(Count("ad_impression", "interstitial"), 0u);
    Seconds(1.0);
    EXPECT_EQ(Count("ad_impression", "interstitial"), 1u);
    platform::AdScreen::Close();
    max.StopForceInterstitial();
    EXPECT_FALSE(max.crunning);
    EXPECT_FALSE(max.resetforce);
}

TEST_F(MaxTest, LeavingABattleFromLevelFiveAsksForTheInterstitial) {
    // The scene helpers in Common::Util belong to the game and reach the provider through this
    // registered service.
    ads::ProvideAdService();
    MAXAdsManager& max = Start();
    // 31 seconds puts the timer past its 30-second cooldown, so the refusal at level 4 comes from
    // the level.
    Seconds(31.0);
    Common::Global::BattleData::levelId = 4;  // below the start level: not asked
    Common::Util::LoadMain(true);
    eng.Step();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    Common::Global::BattleData::levelId = 5;
    Common::Util::LoadBattle(true);
    eng.Step();
    EXPECT_TRUE(MediationSdk::IsShowingAd());
    platform::AdScreen::Close();
    eng.Step();
    Common::Util::LoadBattle(true);  // the cooldown starts again
    eng.Step();
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    EXPECT_EQ(Count("ad_impression", "interstitial"), 1u);
    EXPECT_LT(max._loopInterstitialTimer.load(), 1.f);
}

TEST_F(MaxTest, AFailingPushBridgeStillLeavesAPersistentProvider) {
    // Set before Start, because the push bridge is started along with the provider and its Java
    // calls have to fail at that moment.
    platform::SetJavaCallFailure(std::string(platform::kRevadBridgeClass) + ".*");
    MAXAdsManager& max = Start();
    EXPECT_TRUE(log->Has("push bridge start failed"));
    EXPECT_TRUE(BaseAdsManager::INSTANCE.HasProvider());
    // A provider that was not kept across scenes would be lost in this load, so finding the same
    // one afterwards shows that the bridge failure did not cut its setup short.
    engine::SceneManager::LoadScene("Battle");
    eng.Step(2);
    EXPECT_EQ(&BaseAdsManager::INSTANCE.Get(), &max);
}

}  // namespace
