/*
 * Tests the native-ads manager together with its banner view, from loading an ad to its
 * impressions and clicks. The manager loads from the loopback exchange and talks to the view
 * through SimpleMail letters, which a hook registered in SetUp delivers at the end of each frame.
 * Most effects therefore show only after some frames, and the checks wait with Frames or RunUntil.
 * The manager and the mailboxes are singletons, so each test begins with a fresh Init.
 */
#include "ads/native/oppo_native_ads_manager.h"

#include <gtest/gtest.h>

#include "ads/native/native_ads_start.h"
#include "ads/native/oppo_native_ads.h"
#include "ads/native/simple_mail.h"
#include "engine/object/templates.h"
#include "native_fixture.h"
#include "platform/url_opener.h"

namespace OppoAds::testing {
namespace {

using LoadMail = SimpleMail<std::string, SpritePtr, AdsAction>;

class ManagerTest : public NativeFixture {
protected:
    void SetUp() override {
        NativeFixture::SetUp();
        RegisterNativeAdsTemplates();
        // Without this hook letters would stay queued, and the view would get neither ads nor
        // impressions.
        pump_ = engine::Engine::AddHook(engine::FramePhase::EndOfFrame, [] { SimpleMailManager::Instance().Update(); });
        OppoNativeAdsCore::Instance().region = "ID";
        ASSERT_TRUE(Run(OppoNativeAdsManager::Instance().Init()));
        LogManager::Instance().Init();
        bid_exchange::Answer answer;
        // Unless a test sets another answer, each load gets this one bid, with two impression
        // trackers and one click tracker.
        answer.bids = {MakeBid(0, 1.0)};
        server_.SetDefaultAnswer(answer);
    }
    void TearDown() override {
        // The hook goes while the engine is still up, since the base class shuts it down.
        engine::Engine::RemoveHook(pump_);
        NativeFixture::TearDown();
    }
    // Gives null while there is no banner, so tests assert on it before using it.
    OppoNativeAds* View() {
        auto* object = OppoNativeAdsManager::Instance().NativeAdsObject();
        return object ? object->GetComponent<OppoNativeAds>() : nullptr;
    }
    // Counts the two impression trackers of ad 0, so one full report makes 2.
    size_t Impressions() { return server_.HitCount("/imp/0a") + server_.HitCount("/imp/0b"); }
    int pump_ = 0;
    platform::ScopedUrlRecorder opened_;
};

// A show hands its ad to the view before it checks anything, then needs the banner, then a
// loaded ad; once handed over the ad is used up, whether or not it could be shown.
TEST_F(ManagerTest, AShowHandsTheAdOverFirstAndUsesItUp) {
    // One row gives the starting state and the log lines a show must reach. The lines mark its
    // progress: the first comes before any check, the second needs the banner and the third a
    // loaded ad.
    struct ShowCase {
        const char* name;
        bool banner;
        bool load;
        bool shown;
        std::vector<std::string> failures;
        std::vector<std::string> lines;  // in this order; the others of the three absent
    };
    const std::vector<ShowCase> cases = {
        {"no banner", false, false, false, {"Oppo native ads not generated"}, {"Show Native Ads"}},
        {"banner hidden, nothing loaded", true, false, false, {"Oppo native ads is not Loaded"},
         {"Show Native Ads", "Show Native Ads1"}},
        {"loaded", true, true, true, {}, {"Show Native Ads", "Show Native Ads1", "Show Native Ads2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& manager = OppoNativeAdsManager::Instance();
        // The old banner goes before the manager is reset, so that no case starts with a view left
        // over from the one before.
        if (auto* old = manager.NativeAdsObject()) engine::DestroyImmediate(*old->Parent());
        manager.Reset();
        ASSERT_TRUE(Run(manager.Init()));
        std::vector<std::string> failures;
        manager.OnNativeAdsDisplayFailed([&](std::string, OppoAdsErrorInfo e, OppoAdsInfoPtr) { failures.push_back(e); });
        auto data = std::make_shared<AdsData>();
        data->title = "Handed over";
        data->flag = 7;
        if (c.banner) {
            ASSERT_TRUE(manager.CreatNaticeAds(nullptr));
        }
        if (c.load) Run(manager.ProLoadNativeAds(data, 0));
        // Read after the load, which may fill in the ad's own title, and before the show, which
        // uses the ad up.
        const std::string title = data->title;
        engine::ScopedLogCapture log;
        EXPECT_EQ(Run(manager.ShowNativeAds(data)), c.shown);
        EXPECT_EQ(failures, c.failures);
        std::vector<std::string> lines;
        for (const auto& entry : log.Sink().Entries()) {
            // Matching at position 0 keeps just the lines that begin with this text.
            if (entry.text.rfind("Show Native Ads", 0) == 0) lines.push_back(entry.text);
        }
        EXPECT_EQ(lines, c.lines);
        Frames(2);
        if (c.banner) {
            ASSERT_TRUE(View());
            EXPECT_EQ(View()->title->GetText(), title) << "the view got the ad before the checks";
            // The view holds the title in both banner cases, but it is made visible only when the
            // show succeeded.
            EXPECT_EQ(manager.NativeAdsObject()->IsActiveSelf(), c.shown);
        }
        // The same ad again: nothing is sent and nothing more fails.
        log.Clear();
        EXPECT_FALSE(Run(manager.ShowNativeAds(data)));
        EXPECT_EQ(failures, c.failures);
        EXPECT_FALSE(log.Contains("Show Native Ads"));
    }
}

TEST_F(ManagerTest, ImpressionsFireOnceAndOnlyWhileTheBannerIsShown) {
    auto& manager = OppoNativeAdsManager::Instance();
    auto data = std::make_shared<AdsData>();
    ASSERT_TRUE(manager.CreatNaticeAds(nullptr));
    Run(manager.ProLoadNativeAds(data, 0));
    ASSERT_TRUE(Run(manager.ShowNativeAds(data)));
    EXPECT_TRUE(RunUntil([&] { return Impressions() == 2; }, 200));
    EXPECT_EQ(server_.HitPaths().back(), "/imp/0b") << "in array order";
    // Sends the impression letter a second time by hand; the ad must ignore it.
    SimpleSendBox<AdsAction>::Instance().Push("impTrackers", AdsAction{});
    // Proving that nothing happens takes time: these frames give a wrong request the chance to
    // reach the server.
    Frames(20);
    EXPECT_EQ(Impressions(), 2u) << "an ad's impression is reported once";

    // The next ad is hidden when its impression letter comes: no impression.
    server_.ClearHits();
    Run(manager.ProLoadNativeAds(data, 0));
    View()->HideBanner();
    // The show still reports success, but after HideBanner the banner stays inactive, and that is
    // what holds the impression back.
    ASSERT_TRUE(Run(manager.ShowNativeAds(data)));
    Frames(30);
    EXPECT_EQ(Impressions(), 0u);
    EXPECT_FALSE(manager.NativeAdsObject()->IsActiveSelf());
}

TEST_F(ManagerTest, ClickOpensTheAddressAndCountsOnce) {
    auto& manager = OppoNativeAdsManager::Instance();
    int clicked = 0;
    manager.OnNativeAdsClicked([&](std::string, OppoAdsInfoPtr) { ++clicked; });
    auto* first = manager.CreatNaticeAds(nullptr);
    EXPECT_EQ(manager.CreatNaticeAds(nullptr), first) << "one banner object";
    auto data = std::make_shared<AdsData>();
    Run(manager.ProLoadNativeAds(data, 0));
    ASSERT_TRUE(Run(manager.ShowNativeAds(data)));
    Frames(2);
    ASSERT_TRUE(View()->download);
    View()->Click();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(platform::Analytics::EventsNamed("ad_click").size(), 1u);
    EXPECT_EQ(opened_.Opened(), std::vector<std::string>{server_.BaseUrl() + "/landing/0"});
    // The click event, the analytics entry and the opened address are there at once, while the
    // tracker is a network request and needs frames to arrive.
    EXPECT_TRUE(RunUntil([&] { return server_.HitCount("/click/0") == 1; }, 200));
}

TEST_F(ManagerTest, AnAdFiresAtMostTheCappedNumberOfTrackers) {
    // The list as a huge answer would hold it: only the first ones are taken.
    engine::Json imps = engine::Json::array();
    engine::Json clicks = engine::Json::array();
    for (int i = 0; i < 20000; ++i) {
        imps.push_back(server_.TrackerUrl("imp", std::to_string(i)));
        clicks.push_back(server_.TrackerUrl("click", std::to_string(i)));
    }
    auto adm = std::make_shared<engine::Json>();
    (*adm)["native"]["imptrackers"] = std::move(imps);
    (*adm)["native"]["link"]["clicktrackers"] = std::move(clicks);
    engine::ScopedLogCapture log;
    // The flag picks the list: false for impression trackers, true for click trackers. The first
    // entry is checked too, to show that the list is cut at its end.
    const auto impList = TrackerList(adm, false);
    ASSERT_EQ(impList.size(), kMaxTrackers);
    EXPECT_EQ(impList.front(), server_.TrackerUrl("imp", "0"));
    EXPECT_EQ(TrackerList(adm, true).size(), kMaxTrackers);
    EXPECT_TRUE(log.Contains("past the first"));

    // Shown and clicked, such an ad reaches the exchange only that often.
    bid_exchange::Bid bid = MakeBid(0, 1.0);
    bid.impTrackers.clear();
    bid.clickTrackers.clear();
    // 200 has to stay above kMaxTrackers, or the exact counts at the end would no longer show the
    // cap at work.
    for (int i = 0; i < 200; ++i) {
        bid.impTrackers.push_back(server_.TrackerUrl("imp", std::to_string(i)));
        bid.clickTrackers.push_back(server_.TrackerUrl("click", std::to_string(i)));
    }
    bid_exchange::Answer answer;
    answer.bids = {bid};
    server_.SetDefaultAnswer(answer);
    auto& manager = OppoNativeAdsManager::Instance();
    ASSERT_TRUE(manager.CreatNaticeAds(nullptr));
    auto data = std::make_shared<AdsData>();
    Run(manager.ProLoadNativeAds(data, 0));
    ASSERT_TRUE(Run(manager.ShowNativeAds(data)));
    Frames(2);
    ASSERT_TRUE(View()->download);
    View()->Click();
    auto hits = [&](const std::string& prefix) {
        size_t n = 0;
        for (const auto& path : server_.HitPaths()) n += path.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(RunUntil([&] { return hits("/imp/") >= kMaxTrackers && hits("/click/") >= kMaxTrackers; }, 300));
    // The wait above ends as soon as the cap is reached, so these extra frames would let any
    // further request show up before the exact comparison.
    Frames(100);
    EXPECT_EQ(hits("/imp/"), kMaxTrackers);
    EXPECT_EQ(hits("/click/"), kMaxTrackers);
}

TEST_F(ManagerTest, LoadFailureEventComesTwoSecondsAfterItsLetter) {
    auto& manager = OppoNativeAdsManager::Instance();
    engine::ScopedLogCapture log;
    std::vector<std::string> failed;
    manager.OnNativeAdsLoadFailed([&](std::string text, OppoAdsErrorInfo, OppoAdsInfoPtr) { failed.push_back(text); });
    EXPECT_TRUE(log.Contains("onNativeAdsLoadFailed Event:"));
    // With no banner the load fails. Its task ends well before the event, which the manager holds
    // back.
    Run(manager.LoadNativeAds());  // no banner yet
    // A frame is 0.1 s of game time, so this is 0.5 s after the task and too early; the next 20
    // frames bring it to 2.5 s, past the delay of two seconds.
    Frames(5);
    EXPECT_TRUE(failed.empty());
    Frames(20);
    EXPECT_EQ(failed, std::vector<std::string>{"Ads Loaded Failed"});
}

// A load begun before a reset ends without a trace in the new manager: no loaded state, no
// banner handed over, no impression handler, no event of either kind.
TEST_F(ManagerTest, ALoadBegunBeforeAResetLeavesTheNewManagerAlone) {
    auto& manager = OppoNativeAdsManager::Instance();
    ASSERT_TRUE(manager.CreatNaticeAds(nullptr));
    // No frame has run yet, so the load is still waiting when the manager is reset underneath it.
    engine::Task<> load = manager.LoadNativeAds();
    ASSERT_FALSE(load.IsDone()) << "the load waits for the exchange";
    manager.Reset();
    ASSERT_TRUE(Run(manager.Init()));
    int events = 0;
    manager.OnNativeAdsLoaded([&](std::string, OppoAdsInfoPtr) { ++events; });
    manager.OnNativeAdsLoadFailed([&](std::string, OppoAdsErrorInfo, OppoAdsInfoPtr) { ++events; });
    // Lets the old load run to its end against the new manager, whose listeners are already in
    // place and would count any stray event.
    Run(std::move(load));
    // 40 frames are 4 s of game time, longer than the two seconds a failure event is held back.
    Frames(40);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_FALSE(SimpleMail<AdsAction>::Instance().Has("impTrackers"));
    EXPECT_EQ(events, 0);
}

TEST_F(ManagerTest, TheViewRemovesOnlyTheHandlersItRegistered) {
    auto& manager = OppoNativeAdsManager::Instance();
    auto* banner = manager.CreatNaticeAds(nullptr);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(LoadMail::Instance().Has("NativeAdsLoad"));
    // A second view finds the ids taken and owns none of them.
    auto& other = engine::GameObject::Create("OtherBanner");
    other.AddComponent<OppoNativeAds>();
    // Destroying the second view must not take away the handlers of the first, which still serves
    // the real banner.
    engine::DestroyImmediate(other);
    EXPECT_TRUE(LoadMail::Instance().Has("NativeAdsLoad"));
    EXPECT_TRUE(SimpleMail<>::Instance().Has("HideBanner"));
    // Now the owner goes, and each id checked below has to be free again for the next view.
    engine::DestroyImmediate(*banner->Parent());
    EXPECT_FALSE(LoadMail::Instance().Has("NativeAdsLoad"));
    EXPECT_FALSE(SimpleMail<AdsAction>::Instance().Has("onNativeAdsClicked"));
    EXPECT_FALSE(SimpleMail<>::Instance().Has("HideBanner"));
    EXPECT_FALSE(SimpleMail<>::Instance().Has("ResumeBanner"));
}

}  // namespace
}  // namespace OppoAds::testing
