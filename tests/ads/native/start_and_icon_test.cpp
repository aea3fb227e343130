/*
 * These tests drive the start-up component and the battle icon ad through simulated frames,
 * against a local bid server that counts requests. The start-up tests place the component with a
 * chosen region and check when it initialises the ad core, pumps queued letters and runs the
 * banner loop. The icon tests follow one cycle: a load in battle, display fitted to a box,
 * impression and click reports, then replacement or a growing pause after failure. Frames normally
 * advance game time by 0.1 s, so frame counts stand for durations, while server answers arrive in
 * real time.
 */
#include "ads/native/icon_ads.h"
#include "ads/native/native_ads_start.h"

#include <gtest/gtest.h>

#include "ads/native/oppo_native_ads.h"
#include "ads/native/simple_mail.h"
#include "core/global.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "native_fixture.h"
#include "platform/url_opener.h"

namespace OppoAds::testing {
namespace {

// Places the start-up component in a world whose Java side reports a given region. The region is
// registered before the component exists, so that it is in place whenever the component reads it.
// View creation is switched off, which leaves the tests to create views themselves when they need
// them.
class StartTest : public NativeFixture {
protected:
    OppoAds::Test& Place(const std::string& region) {
        platform::DesktopJavaOptions options;
        options.region = region;
        platform::RegisterDesktopJavaClasses(options);
        auto& object = engine::GameObject::Create("NativeAdsStart");
        auto& start = object.AddComponent<OppoAds::Test>();
        start.createViews = false;
        return start;
    }
};

TEST_F(StartTest, StartsOnlyForAnAdmittedRegionWithAnEndpoint) {
    struct Case {
        std::string region;
        bool endpoint;
        bool starts;
    };
    // Admission is an exact match: IN and VN pass, while US and lower-case in do not. The last
    // case has an admitted region but no endpoint, so both conditions are needed.
    const std::vector<Case> cases = {{"IN", true, true}, {"VN", true, true}, {"US", true, false},
                                     {"in", true, false}, {"IN", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region + (c.endpoint ? " with endpoint" : " without endpoint"));
        // The manager and the core are singletons, so an earlier case's initialised state and
        // endpoint would otherwise leak into this one and make isInit true too early.
        OppoNativeAdsManager::Instance().Reset();
        OppoNativeAdsCore::Instance().Reset();
        OppoNativeAdsCore::Instance().settings = {};
        if (c.endpoint) OppoNativeAdsCore::Instance().settings.UseExchange(server_.BaseUrl());
        platform::Analytics::Clear();
        auto& start = Place(c.region);
        // 99 frames make 9.9 s, just short of the ten-second wait; the 5 frames after them bring
        // it to 10.4 s.
        Frames(99);
        EXPECT_FALSE(platform::Analytics::LastEvent("ad_load_failed")) << "nothing before ten seconds";
        Frames(5);
        EXPECT_EQ(start.Started(), c.starts);
        EXPECT_EQ(OppoNativeAdsCore::Instance().isInit, c.starts);
        // The event is expected in every case, started or not, and carries the region unchanged,
        // for example OppoDirect_in.
        auto event = platform::Analytics::LastEvent("ad_load_failed");
        ASSERT_TRUE(event);
        EXPECT_EQ(event->Text("ad_platform"), "OppoDirect_" + c.region);
        EXPECT_EQ(event->Text("placement"), "Oppo");
        // Immediate destruction keeps this component from running during the next case's frames.
        engine::DestroyImmediate(start.GetGameObject());
    }
}

TEST_F(StartTest, LettersWaitForTheLatePerFrameStep) {
    int got = 0;
    SimpleMail<int>::Instance().Register("probe", [&](int) { ++got; });
    SimpleSendBox<int>::Instance().Push("probe", 1);
    Frames(3);
    EXPECT_EQ(got, 0) << "no pump without the start-up component";
    // Region US never starts the ads, which shows that the letter pump works independently of ad
    // initialisation.
    Place("US");
    Frame();
    EXPECT_EQ(got, 1);
    // The mailbox outlives this test, and the handler holds a reference to the local counter, so
    // it must be removed before the test returns.
    SimpleMail<int>::Instance().Remove("probe");
}

// The banner loop moves on only after a shown ad: then it preloads the next one into its
// record. A show that fails leaves oldStep and fetches nothing.
TEST_F(StartTest, OnlyAShownAdMovesTheBannerLoopOn) {
    struct LoopCase {
        const char* name;
        bool preloaded;
        bool shown;
    };
    const std::vector<LoopCase> cases = {{"nothing new to show", false, false}, {"a preloaded ad", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 34 s of frames below pass the ten-second start check. With US the component does not
        // initialise the ads itself, so the test's own core setup, made for region ID, stays in
        // charge.
        auto& start = Place("US");
        OppoNativeAdsCore::Instance().region = "ID";
        InitCore();
        RegisterNativeAdsTemplates();
        auto& manager = OppoNativeAdsManager::Instance();
        manager.Reset();
        ASSERT_TRUE(manager.CreatNaticeAds(nullptr));
        bid_exchange::Answer answer;
        answer.bids = {MakeBid(0, 1.0)};
        server_.SetDefaultAnswer(answer);
        // The preload puts an ad into start.data, the same record that the loop is given, so its
        // first round has something to show.
        if (c.preloaded) Run(manager.ProLoadNativeAds(start.data, 0));
        // Clearing the counter leaves out the preload above, so the one request expected later can
        // only be the loop fetching its next ad.
        server_.ClearHits();
        engine::ScopedLogCapture log;
        start.RefreashBannerLoop(start.data);
        Frames(40);
        EXPECT_EQ(start.oldStep, c.shown ? 1 : 0);
        EXPECT_EQ(server_.HitCount("/union/v2/list"), c.shown ? 1u : 0u);
        // The flag ends at 2 once the follow-up ad has been loaded into the record, and stays 0
        // when nothing was ever loaded.
        EXPECT_EQ(start.data->flag, c.shown ? 2 : 0);
        // The loop comes round again after 30 s.
        Frames(300);
        EXPECT_TRUE(log.Contains("ShowBanner"));
        // Only the failing case must stay without requests; a loop that did show an ad may fetch
        // again on later rounds.
        if (!c.shown) {
            EXPECT_EQ(server_.HitCount("/union/v2/list"), 0u);
        }
        // The whole view tree goes, from its parent down, so that the next case can create its own
        // from nothing.
        engine::DestroyImmediate(*manager.NativeAdsObject()->Parent());
        engine::DestroyImmediate(start.GetGameObject());
    }
}

TEST_F(StartTest, ItsTestLinesGoToTheErrorLog) {
    auto& start = Place("US");
    engine::ScopedLogCapture log;
    start.InitAdsPageM();
    // 160 frames give 16 s of game time for both delayed lines to appear.
    Frames(160);
    EXPECT_TRUE(log.Contains("AwaitAward", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("getMainShowMoreMoney", engine::LogLevel::Error));
    // The click-tracking test address comes from its settings, with its macros as they stand.
    NativeAdsSettings settings;
    // With neither host nor sign configured the address is empty rather than a half-built link.
    EXPECT_EQ(settings.ClickTestUrl(), "");
    settings.clickTestHost = "track.example";
    settings.clickTestSign = "abc==";
    EXPECT_EQ(settings.ClickTestUrl(), "https://track.example/cpd/track/click/?sign=abc==&networkId=$nt$&clientTime=$t$"
                                       "&click_area=$area$&event_type=$eveType$&page=$page$");
}

TEST(IconFitTest, FitIntoTheStoredBox) {
    struct Case {
        engine::Vec2 picture, box, expected;
    };
    // The picture is scaled by the smaller of the two side ratios, so it keeps its shape and
    // touches the box on one side. For 300x100 in 200x100 the ratios are 2/3 and 1, which gives
    // 200 by 66.67. A picture with a zero side has no usable ratio and takes the box size itself.
    const std::vector<Case> cases = {
        {{200, 100}, {100, 100}, {100, 50}},
        {{100, 200}, {100, 100}, {50, 100}},
        {{100, 100}, {200, 100}, {100, 100}},
        {{300, 100}, {200, 100}, {200, 200.f / 3.f}},
        {{0, 100}, {100, 100}, {100, 100}},
    };
    for (const auto& c : cases) {
        auto got = FitInto(c.picture, c.box);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
}

TEST(IconRetryTest, BackOffDoublesUpToACap) {
    // The delay is 3000 ms doubled for each failure after the first: the fifth gives 3000 * 16 =
    // 48000, and the sixth would give 96000 but stops at 60000. The entry for 40 guards against
    // overflow, since 2^39 * 3000 does not fit in an int.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 3000}, {2, 6000}, {3, 12000}, {5, 48000}, {6, 60000}, {40, 60000}};
    for (auto [failures, ms] : cases) EXPECT_EQ(IconAds::RetryDelayMs(failures), ms) << failures;
}

// Sets up an icon ad in a game with two scenes, Menu and Battle, and starts in Menu so that each
// test decides when the battle begins. The default answer holds two bids with differently shaped
// pictures, which lets a test tell from the icon's size which bid is on screen.
class IconAdsTest : public NativeFixture {
protected:
    void SetUp() override {
        NativeFixture::SetUp();
        engine::SceneManager::Register("Menu", 0, [] {});
        engine::SceneManager::Register("Battle", 1, [] {});
        engine::SceneManager::LoadSceneNow("Menu");
        OppoNativeAdsCore::Instance().region = "ID";
        InitCore();
        LogManager::Instance().Init();
        bid_exchange::Answer answer;
        answer.bids = {MakeBid(0, 1.0), MakeBid(1, 0.5)};
        answer.bids[0].imageUrl = server_.ImageUrl("wide.png");
        answer.bids[1].imageUrl = server_.ImageUrl("tall.png");
        server_.SetImage("wide.png", bid_exchange::MakePng(200, 100));
        server_.SetImage("tall.png", bid_exchange::MakePng(100, 200));
        // The answer and both pictures are in place before the icon exists, so its first load
        // cannot meet an unprepared server.
        server_.SetDefaultAnswer(answer);
        icon_ = EnsureIconAds();
        ASSERT_TRUE(icon_);
        Frame();
    }
    void TearDown() override {
        // The fixture is taken down first and the scene table is cleared last, so no scene
        // registered here reaches another test.
        NativeFixture::TearDown();
        engine::SceneManager::Reset();
    }
    // Each load sends one request to the bid list, so this count is how the tests see loads begin.
    size_t BidRequests() { return server_.HitCount("/union/v2/list"); }
    engine::Vec2 IconSize() { return icon_->icon->GetGameObject().GetComponent<engine::RectTransform>()->SizeDelta(); }
    IconAds* icon_ = nullptr;
    platform::ScopedUrlRecorder opened_;
};

TEST_F(IconAdsTest, LoadsOnlyInBattleShowsAndFitsAndReportsOnce) {
    // 30 s in the menu is far longer than the 5 s delay of the first load, so the scene and not
    // the timer is what holds it back.
    Frames(300);
    EXPECT_EQ(BidRequests(), 0u) << "nothing is fetched outside a battle";
    engine::SceneManager::LoadSceneNow("Battle");
    Frames(45);
    EXPECT_EQ(BidRequests(), 0u) << "the first load comes 5 s into the battle";
    ASSERT_TRUE(RunUntil([&] { return icon_->IsShown(); }, 100));
    EXPECT_EQ(BidRequests(), 1u);
    const auto box = icon_->Box();
    EXPECT_FLOAT_EQ(IconSize().x, box.x);
    // The first bid's picture is 200x100, so it fills the box's width and takes half of that as
    // its height.
    EXPECT_FLOAT_EQ(IconSize().y, box.x / 2);
    EXPECT_TRUE(RunUntil([&] { return server_.HitCount("/imp/0b") == 1; }, 100));
    EXPECT_EQ(platform::Analytics::EventsNamed("ad_impression").size(), 1u);

    // Leaving hides the icon; coming back shows it without a second impression.
    engine::SceneManager::LoadSceneNow("Menu");
    Frame();
    EXPECT_FALSE(icon_->IsShown());
    engine::SceneManager::LoadSceneNow("Battle");
    Frame();
    EXPECT_TRUE(icon_->IsShown());
    Frames(10);
    EXPECT_EQ(server_.HitCount("/imp/0a"), 1u);

    // A tap opens the address and rotates to the next bid, whose tall picture fits the same box.
    Frames(15);  // past the cooldown
    icon_->adsButton->onClick.Invoke();
    EXPECT_EQ(opened_.Opened(), std::vector<std::string>{server_.BaseUrl() + "/landing/0"});
    // The request count rises before the new picture arrives. The width check waits for the
    // picture too, since the wide one filled box.x and the tall one is narrower.
    ASSERT_TRUE(RunUntil([&] { return BidRequests() == 2 && IconSize().x < box.x; }, 200));
    EXPECT_FLOAT_EQ(IconSize().y, box.y);
    EXPECT_FLOAT_EQ(IconSize().x, box.y / 2);
    EXPECT_TRUE(RunUntil([&] { return server_.HitCount("/click/0") == 1; }, 100));
}

TEST_F(IconAdsTest, FailedLoadsBackOffAndTheCycleGoesOn) {
    bid_exchange::Answer broken;
    broken.kind = bid_exchange::AnswerKind::MalformedJson;
    server_.SetDefaultAnswer(broken);
    engine::SceneManager::LoadSceneNow("Battle");
    // The frames (0.1 s of game time each) at which the requests arrive, and at which each
    // failure is reported.
    engine::ScopedLogCapture log;
    auto reported = [&] {
        size_t n = 0;
        // The log is the only place where the moment of a reported failure can be seen, so
        // matching lines are counted anew after each frame.
        for (const auto& entry : log.Sink().Entries()) n += entry.text == "Load111 Failed" ? 1 : 0;
        return n;
    };
    std::vector<int> at, failedAt;
    // The limit of 400 frames, 40 s of game time, ends the loop even if the retries stop coming;
    // the size check after it then fails cleanly.
    for (int frame = 0; frame < 400 && at.size() < 3; ++frame) {
        Frame();
        while (at.size() < BidRequests()) at.push_back(frame);
        while (failedAt.size() < reported()) failedAt.push_back(frame);
    }
    ASSERT_EQ(at.size(), 3u);
    // Each failure is reported when its pause is over, just before the next request.
    ASSERT_EQ(failedAt.size(), 2u);
    EXPECT_GE(failedAt[0], at[0] + 30);
    EXPECT_LE(failedAt[0], at[1]);
    // 60 frames are the 6 s pause after a second failure, so the failure is reported at the end of
    // the pause and not when the bad answer arrives.
    EXPECT_GE(failedAt[1], at[1] + 60);
    EXPECT_EQ(platform::Analytics::EventsNamed("ad_load_failed").size(), 2u);
    EXPECT_GE(icon_->Failures(), 2);
    // 3 s after the first failure, 6 s after the second (a load itself takes a frame or a few).
    EXPECT_GE(at[1] - at[0], 30);
    EXPECT_LE(at[1] - at[0], 45);
    EXPECT_GE(at[2] - at[1], 60);
    EXPECT_LE(at[2] - at[1], 75);
    EXPECT_FALSE(icon_->IsShown());

    bid_exchange::Answer good;
    good.bids = {MakeBid(0, 1.0)};
    server_.SetDefaultAnswer(good);
    // 300 frames leave room for the 12 s pause that a third failure in a row would bring.
    ASSERT_TRUE(RunUntil([&] { return icon_->IsShown(); }, 300));
    // A success clears the count, so the next failure would start again from the 3 s pause.
    EXPECT_EQ(icon_->Failures(), 0);
}

TEST_F(IconAdsTest, AShownAdIsReplacedAfterItsMinuteAndATapLoadsBesideALoad) {
    engine::SceneManager::LoadSceneNow("Battle");
    ASSERT_TRUE(RunUntil([&] { return icon_->IsShown(); }, 100));
    engine::ScopedLogCapture log;
    // 590 frames are 59 s, one second short of the minute after which a shown ad is replaced.
    Frames(590);
    EXPECT_EQ(BidRequests(), 1u);
    // Frame bounds on a real request are generous: each frame waits at most 2 ms for the
    // loopback answer, and a loaded machine answers late.
    ASSERT_TRUE(RunUntil([&] { return BidRequests() == 2; }, 300));
    EXPECT_TRUE(log.Contains("Wait out of time(60s): Refresh new oppo ads to display.", engine::LogLevel::Warning));
    Frames(20);  // that load is over, and its cooldown too

    // A slow answer: the first tap's load is still under way when the second tap comes.
    bid_exchange::Answer slow;
    slow.bids = {MakeBid(0, 1.0), MakeBid(1, 0.5)};
    // The delay runs in real time. 100 frames that wait at most 2 ms each take about 0.2 s, so a
    // fourth request within them cannot have waited for this answer.
    slow.delayMs = 1500;
    server_.QueueAnswer(slow);
    icon_->adsButton->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return BidRequests() == 3; }, 200));
    icon_->adsButton->onClick.Invoke();
    // Well inside the first answer's 1.5 s delay: the second tap does not wait for it.
    EXPECT_TRUE(RunUntil([&] { return BidRequests() == 4; }, 100)) << "the second tap loads at once";
    EXPECT_EQ(opened_.Opened().size(), 2u);
}

TEST_F(IconAdsTest, ClaimsPayFiftyMoreEachTimeUpToThreeHundred) {
    auto* controller = icon_->iconController.Get();
    ASSERT_TRUE(controller);
    Common::Global::Config::save.coin = 0;
    // From here each frame is a full second, so the award that becomes ready after about 100 s
    // needs about 100 frames.
    engine::Engine::UseFixedStep(1.0);
    Frames(99);
    EXPECT_FALSE(controller->canReceiveAward);
    Frames(2);
    ASSERT_TRUE(controller->canReceiveAward);
    std::vector<int> paid;
    for (int i = 0; i < 7; ++i) {
        // Completing the timer directly makes the award ready again without another wait, as each
        // claim clears canReceiveAward.
        controller->TimerComplete();
        controller->OpenRewardPanel();
        EXPECT_TRUE(controller->awardPanelGObj->IsActiveSelf());
        const int before = Common::Global::Config::save.coin;
        controller->Claim();
        paid.push_back(Common::Global::Config::save.coin - before);
        EXPECT_FALSE(controller->awardPanelGObj->IsActiveSelf());
        EXPECT_FALSE(controller->canReceiveAward);
    }
    // The nth claim pays 50 * n coins, up to 300: the sixth reaches 300 and the seventh stays
    // there.
    EXPECT_EQ(paid, (std::vector<int>{50, 100, 150, 200, 250, 300, 300}));
}

}  // namespace
}  // namespace OppoAds::testing
