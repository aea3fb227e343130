/*
 * These tests run the ad bridge provider against simulated Java classes that record each call the
 * game makes. Start-up goes in two stages: a first batch of calls, then a second one on the Java
 * thread once the bridge reports that it has started. Callbacks come back from that thread and are
 * handed over to the main thread, so the tests must run frames and let both sides settle before
 * checking anything. Simulated SDK behaviours supply fills, missing fills, double rewards and
 * early closes, and the checks cover payment, analytics and the recorded calls.
 */
#include "ads/overseas_ads_manager.h"

#include "ads_fixture.h"

namespace {

using platform::JavaBridge;
using platform::JavaCall;
using platform::MediationFormat;
using platform::MediationSdk;
using platform::SdkBehaviour;
using RT = BaseAdsManager::RewardType;

constexpr std::string_view kManager = platform::kAdBridgeManagerClass;
constexpr std::string_view kInter = platform::kAdBridgeInterstitialClass;
constexpr std::string_view kReward = platform::kAdBridgeRewardedClass;
constexpr std::string_view kBanner = platform::kAdBridgeTemplateClass;
constexpr std::string_view kSplash = platform::kAdBridgeAppOpenClass;

// Adds helpers for bringing up the provider and for reading the recorded Java calls as plain
// names.
class BridgeTest : public ads_test::AdsFixture {
protected:
    // Returns once the second start-up stage has run, or records a failure after 3 s. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    OverseasAdsManager& Start() {
        OverseasAdsManager& bridge = AddProvider<OverseasAdsManager>();
        EXPECT_TRUE(Until([&] {
            // Letting the Java thread finish its queued work before each look keeps the wait from
            // depending on thread timing.
            JavaBridge::WaitJavaThreadIdle();
            return bridge.IsSplashInited();
        }, 3.0));
        return bridge;
    }
    bool RewardedReady(OverseasAdsManager& bridge) {
        return Until([&] { return bridge.RewardedAdsIsReady(); }, 12.0);
    }
    // "Class.member" of every call made by the game to the ad bridge, in order.
    static std::vector<std::string> GameCalls() {
        std::vector<std::string> out;
        for (const JavaCall& c : JavaBridge::Calls()) {
            // Proxy calls run from Java to the game and static reads are not method calls, so
            // neither belongs in the list.
            if (c.kind == JavaCall::Kind::Proxy || c.kind == JavaCall::Kind::GetStatic) continue;
            if (c.className.find("overseasadsbridge") == std::string::npos) continue;
            // Only the part after the last dot is kept, so a class ending in .RewardedAd and the
            // member Init become RewardedAd.Init.
            const std::string cls = c.className.substr(c.className.rfind('.') + 1);
            out.push_back(cls + "." + c.member);
        }
        return out;
    }
};

TEST_F(BridgeTest, StartsTheBridgeInItsOrder) {
    Start();
    Settle();
    const std::vector<std::string> expected = {
        "OverSeasAdsManager.SetCallback",   "OverSeasAdsManager.InitSdkByActivity",
        "InterstitialAd.getInstance",       "RewardedAd.getInstance",
        "AppOpenAd.getInstance",            "AppOpenAd.SetCallback",
        "InterstitialAd.Init",              "InterstitialAd.SetCallback",
        "InterstitialAd.reqInterstitialAd", "RewardedAd.Init",
        "RewardedAd.SetCallback",           "RewardedAd.reqRewardAd",
        // After the bridge reports its start, on the Java thread:
        "AppOpenAd.Init",                   "AppOpenAd.SetPosId",
        "AppOpenAd.reqAppOpenAd",           "AppOpenAd.resumeReqAppOpenAd",
        "TemplateAds.getInstance",          "TemplateAds.Init",
        "TemplateAds.SetCallback",          "TemplateAds.reqTemplateAd",
    };
    EXPECT_EQ(GameCalls(), expected);
    auto init = JavaBridge::CallsTo(kManager, "InitSdkByActivity");
    ASSERT_EQ(init.size(), 1u);
    // The value text puts strings in quotes, which shows that the id is passed as a string and not
    // as a number.
    EXPECT_EQ(platform::JavaValueText(init[0].args[1]), "\"3919736\"");
    EXPECT_EQ(platform::JavaValueText(JavaBridge::CallsTo(kReward, "reqRewardAd")[0].args[0]), "\"3624503\"");
    EXPECT_EQ(platform::JavaValueText(JavaBridge::CallsTo(kSplash, "SetPosId")[0].args[0]), "\"9194035\"");
    // A differing thread id proves that the banner request is made straight from the Java
    // callback, without a hop to the main thread.
    EXPECT_NE(JavaBridge::CallsTo(kBanner, "reqTemplateAd")[0].thread, std::this_thread::get_id());
    // The banner the bridge put on screen.
    EXPECT_TRUE(Until([] { return platform::AdScreen::IsBannerShown(); }, 2.0));
}

TEST_F(BridgeTest, AFailedStepEndsTheStartWhereItFails) {
    // InterstitialAd.Init comes after AppOpenAd.SetCallback and before the rewarded calls, so the
    // failure falls in the middle of the first stage.
    platform::SetJavaCallFailure(std::string(kInter) + ".Init");
    OverseasAdsManager& bridge = AddProvider<OverseasAdsManager>();
    Settle();
    EXPECT_TRUE(log->Has("bridge start stopped"));
    EXPECT_TRUE(JavaBridge::CallsTo(kReward, "reqRewardAd").empty());
    EXPECT_EQ(JavaBridge::CallsTo(kSplash, "SetCallback").size(), 1u);  // the steps before stay done
    // The provider stays registered after a stopped start, so game code can still call it and
    // simply finds no ad ready.
    EXPECT_TRUE(BaseAdsManager::INSTANCE.HasProvider());
    EXPECT_FALSE(bridge.RewardedAdsIsReady());
}

TEST_F(BridgeTest, MissingActivityStopsTheStart) {
    JavaBridge::UnregisterClass(JavaBridge::kPlayerClass);
    AddProvider<OverseasAdsManager>();
    Settle();
    EXPECT_TRUE(log->Has("Failed to get Host Player class"));
    EXPECT_TRUE(JavaBridge::CallsTo(kManager, "InitSdkByActivity").empty());
}

TEST_F(BridgeTest, AThrowingReadinessCheckAnswersNotReady) {
    OverseasAdsManager& bridge = Start();
    // The ad must be ready first; otherwise the false answer below could come from an empty slot
    // and not from the exception.
    ASSERT_TRUE(RewardedReady(bridge));
    platform::SetJavaCallFailure(std::string(kReward) + ".isReady");
    EXPECT_FALSE(bridge.RewardedAdsIsReady());
    EXPECT_TRUE(log->Has("simulated failure of"));
}

TEST_F(BridgeTest, ExposurePaysOncePerRequestOnTheMainThread) {
    struct Case {
        SdkBehaviour behaviour;
        int paid;
    };
    // An exposure reported after the close (CloseBeforeReward) still pays, once.
    const Case cases[] = {{SdkBehaviour::Fill, 1}, {SdkBehaviour::RewardTwice, 1}, {SdkBehaviour::CloseBeforeReward, 1}};
    for (const Case& c : cases) {
        // The fixture is rebuilt for each case, so payments, analytics and recorded calls start
        // from nothing.
        Clean();
        SetUp();
        MediationSdk::SetBehaviour(MediationFormat::Rewarded, c.behaviour);
        OverseasAdsManager& bridge = Start();
        ASSERT_TRUE(RewardedReady(bridge));
        int paid = 0;
        const std::thread::id main = std::this_thread::get_id();
        bool onMain = true;
        BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetItem, [&] {
            ++paid;
            // The result is combined over all calls, so a single callback on another thread is
            // enough to turn it false.
            onMain = onMain && std::this_thread::get_id() == main;
        });
        // The ad stays open for 5.5 s before the close, which gives the simulated SDK time to send
        // its reward signals.
        Seconds(5.5);
        platform::AdScreen::Close();
        Settle(4);
        EXPECT_EQ(paid, c.paid) << platform::BehaviourName(c.behaviour);
        EXPECT_TRUE(onMain);
        // rewardType stays as requested with this provider.
        EXPECT_EQ(bridge.GetGAPlacementByRewardType(), "GetItem");
        // The impression must carry the placement that was requested, which works because the
        // reward type is kept after the payment.
        EXPECT_GE(Count("ad_impression", "rewarded"), 1u);
        for (const auto& e : platform::Analytics::EventsNamed("ad_impression")) {
            if (e.Text("ad_format") == "rewarded") {
                EXPECT_EQ(e.Text("placement"), "GetItem");
            }
        }
    }
}

TEST_F(BridgeTest, AnExposureOfAnAdThatNeverShowedPaysNothing) {
    MediationSdk::SetBehaviour(MediationFormat::Rewarded, SdkBehaviour::NoFill);
    OverseasAdsManager& bridge = Start();
    Seconds(2.0);
    ASSERT_FALSE(bridge.RewardedAdsIsReady());
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetItem, [&] { ++paid; });
    Settle(4);  // the bridge answers that no ad is ready
    // The callback object the game gave to the rewarded ad is taken from the recorded calls, and
    // the last match wins. It lets the test send an exposure that the simulated SDK would not send
    // without an ad.
    platform::JavaProxyPtr proxy;
    for (const JavaCall& c : JavaBridge::Calls())
        if (c.className == kReward && c.member == "SetCallback" && !c.args.empty())
            if (const auto* p = std::get_if<platform::JavaProxyPtr>(&c.args[0])) proxy = *p;
    ASSERT_TRUE(proxy);
    // The call goes through the Java thread, as a real callback would, so it also covers the
    // handover to the main thread.
    JavaBridge::RunOnJavaThread([proxy] { JavaBridge::InvokeProxy(proxy, "onAdExpose"); });
    Settle(4);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(bridge.IsRewardOpen());
}

TEST_F(BridgeTest, ErrorsAreReportedAndNotRetried) {
    MediationSdk::SetBehaviour(MediationFormat::Interstitial, SdkBehaviour::NoFill);
    Start();
    Seconds(1.0);
    Settle();
    EXPECT_EQ(Count("ad_load_failed", "interstitial"), 1u);
    EXPECT_EQ(platform::Analytics::LastEvent("ad_load_failed")->Text("error"), "No Fill");
    EXPECT_EQ(platform::Analytics::LastEvent("ad_load_failed")->Text("ad_platform"), "OppoSeasAds");
    // Ten more seconds pass to show that the single request stays single: this provider does not
    // ask again after an error.
    Seconds(10.0);
    EXPECT_EQ(JavaBridge::CallsTo(kInter, "reqInterstitialAd").size(), 1u);
}

TEST_F(BridgeTest, ResumeShowsTheAppOpenAdOnlyOnceTheBridgeStarted) {
    OverseasAdsManager& bridge = AddProvider<OverseasAdsManager>();
    engine::World::BroadcastPause(true);
    // This resume comes before the bridge has started and is dropped, not saved for later. The
    // count of exactly one further down belongs to the second pause and resume alone.
    engine::World::BroadcastPause(false);  // before onInitComplete
    EXPECT_TRUE(JavaBridge::CallsTo(kSplash, "resumeShowAppOpenAd").empty());
    ASSERT_TRUE(Until([&] {
        JavaBridge::WaitJavaThreadIdle();
        return bridge.IsSplashInited();
    }, 3.0));
    engine::World::BroadcastPause(true);
    engine::World::BroadcastPause(false);
    EXPECT_EQ(JavaBridge::CallsTo(kSplash, "resumeShowAppOpenAd").size(), 1u);
    EXPECT_TRUE(log->Has("AppOpenAdActivity Resume: False"));
}

TEST_F(BridgeTest, InterstitialRequestsGoStraightToTheBridge) {
    OverseasAdsManager& bridge = Start();
    BaseAdsManager::INSTANCE->ShowNormalInterstitial();
    BaseAdsManager::INSTANCE->ShowNormalInterstitial();
    // Two requests in the same frame both reach Java, so any spacing between interstitials has to
    // come from the caller.
    EXPECT_EQ(JavaBridge::CallsTo(kInter, "showInterstitialAd").size(), 2u);  // no cooldown
    BaseAdsManager::INSTANCE->HideBanner(true);  // the base's do-nothing banner forms
    EXPECT_TRUE(Until([] { return platform::AdScreen::IsBannerShown(); }, 2.0));
    EXPECT_EQ(OverseasAdsManager::Instance(), &bridge);
}

TEST_F(BridgeTest, LateCallbacksAfterTheProviderIsGoneDoNothing) {
    OverseasAdsManager& bridge = Start();
    ASSERT_TRUE(RewardedReady(bridge));
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(RT::GetItem, [&] { ++paid; });
    // The provider is destroyed while a reward is still pending and the ad is on its way to the
    // screen.
    engine::DestroyImmediate(bridge.GetGameObject());
    Seconds(0.5);
    Settle(3);
    // Draining runs whatever the Java thread has queued, so a late callback would have to act now;
    // the payment must still not happen.
    ThreadedCallbackManager::Drain();
    EXPECT_EQ(paid, 0);
}

}  // namespace
