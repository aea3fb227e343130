/*
 * Drives the shared ads core through whole loads against the fixture's server and checks the ad
 * handed back, the log lines and the analytics events. A test shapes bids with MakeBid, gives them
 * to server_ as a queued or default answer, waits for the load through Run, and reads the outcome
 * from the Got that Record fills. One table holds answers that must yield an ad and another those
 * that must not. Core settings, the rotation index, analytics and server answers are shared state,
 * so they are set or cleared before the load that depends on them.
 */
#include "ads/native/oppo_native_ads_core.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/camera.h"
#include "native_fixture.h"

namespace OppoAds::testing {
namespace {

class BidCoreTest : public NativeFixture {
protected:
    void SetUp() override {
        NativeFixture::SetUp();
        // The region is written after InitCore and on the one shared instance. The golden request
        // holds it, and it decides which endpoint a load posts to.
        InitCore();
        auto& core = OppoNativeAdsCore::Instance();
        core.region = "IN";
    }

    // What one load delivered. A count of 0 tells a callback that did not run from one that ran
    // with empty values, and a count above 1 shows a repeated delivery.
    struct Got {
        int calls = 0;
        std::string title;
        std::string url;
        SpritePtr image;
        JsonNodePtr adm;
    };
    // The callback keeps a reference to got, so the Got must outlive the load it is passed to.
    // Each test declares it before Run and reads it after Run returns.
    AdCallback Record(Got& got) {
        return [&got](const std::string& t, SpritePtr s, const std::string& u, JsonNodePtr a) {
            ++got.calls;
            got.title = t;
            got.url = u;
            got.image = std::move(s);
            got.adm = std::move(a);
        };
    }
};

// Written by hand from the wire format: every member in order, nulls, the inner request as
// an escaped string, 0.01 in its shortest form, non-ASCII as \u escapes.
constexpr const char* kGoldenRequest =
    R"({"id":"0123456789abcdef0123456789abcdef","imp":[{"id":"fedcba9876543210fedcba9876543210","tagid":"tag-1",)"
    R"("native":{"request":"{\"native\":{\"assets\":[{\"id\":1,\"required\":1,\"title\":{\"len\":30},\"img\":null,)"
    R"(\"video\":null,\"data\":null},{\"id\":1,\"required\":1,\"title\":{\"len\":30},\"img\":{\"type\":1,\"w\":0,)"
    R"(\"h\":0,\"wmin\":64,\"hmin\":64,\"mimes\":null},\"video\":null,\"data\":null}],\"ver\":\"1.1\"}}",)"
    R"("ver":"1.1","api":null,"batter":null},"bidfloor":0.01,"instl":0,"bidfloorcur":null}],)"
    R"("device":{"ifa":"ad-id-1","geo":{"region":"IN","country":"IN","lat":0,"lon":0},"make":"OPPO",)"
    R"("ip":"203.0.113.7","model":"Model X","ua":"UA/1.0 \"quoted\" \u00e9","ipv6":null,"h":1920,"w":1080,)"
    R"("os":"Linux","osv":"26","devicetype":0,"language":"en-US","connectiontype":0,"lmt":0,"dnt":0,"hwv":null,)"
    R"("ppi":0,"pxratio":0,"ppa":0,"js":0,"geofetch":0,"carrier":"Tsel-PakaiMasker","didmd5":null,"dpidmd5":null,)"
    R"("ext":{"sdkVersion":null,"androidVersion":"26"}},)"
    R"("app":{"id":"app-1","bundle":"com.bubble.shooter","ver":"1.0.0","versionCode":0,"name":"Bubble",)"
    R"("storeurl":null,"cat":null,"paid":0,"privacypolicy":0,"keyWords":null},)"
    R"("user":null,"badv":null,"bcat":["IAB-23","IAB-24","IAB-25","IAB-26"],"at":0,"tmax":0,"cur":null,)"
    R"("bapp":null,"test":0})";

TEST_F(BidCoreTest, GoldenBidRequestAndItsPostToTheRegionalEndpoint) {
    auto& core = OppoNativeAdsCore::Instance();
    // The unit index 0 passed to GenerateJson picks the first tag, which is why the golden text
    // has tag-1 as its tagid and no tag-2.
    core.property = {{"tag-1", "tag-2"}, "app-1", "Bubble", "com.bubble.shooter"};
    core.hasProperty = true;
    core.gaid = "ad-id-1";
    core.GetUserAgent = "UA/1.0 \"quoted\" é";
    core.getSystemVersion = "26";
    core.getSystemModel = "Model X";
    core.osDescription = "Linux";
    core.language = "en-US";
    // The whole text is compared, so both ids are pinned; an id that differed from run to run
    // could not match a constant.
    core.fixedRequestId = "0123456789abcdef0123456789abcdef";
    core.fixedImpId = "fedcba9876543210fedcba9876543210";
    // The order is width, then height: the golden text has w 1080 and h 1920.
    engine::Camera::SetScreenSize({1080, 1920});
    engine::Application::SetVersion("1.0.0");
    core.settings.indiaEndpoint = server_.BaseUrl() + "/india/union/v2/list";
    // The page answers 200 with an empty body. The load below therefore fails, yet its post still
    // reaches the server and is counted.
    server_.SetPage("/india/union/v2/list", {200, "", "application/json", {}, 0, false});

    // The capture has to be open before GenerateJson runs, since the three masking checks look at
    // what is logged while the request is built.
    engine::ScopedLogCapture log;
    const std::string request = Run(core.GenerateJson(0));
    EXPECT_EQ(request, kGoldenRequest);
    EXPECT_FALSE(log.Contains("ad-id-1")) << "the advertising id is masked in the log";
    EXPECT_FALSE(log.Contains("203.0.113.7")) << "the address is masked in the log";
    EXPECT_FALSE(log.Contains("UA/1.0")) << "the user agent is masked in the log";

    EXPECT_FALSE(Run(core.LoadNativeAdsData({}, 0, false)));
    EXPECT_EQ(server_.HitCount("/india/union/v2/list"), 1u);
    // Changing the region between two loads is enough to move the post, so the endpoint is chosen
    // per load and not once at initialisation.
    core.region = "VN";
    Run(core.LoadNativeAdsData({}, 0, false));
    EXPECT_EQ(server_.HitCount("/union/v2/list"), 1u) << "every other region posts to the other endpoint";
}

// One answer and the ad it must produce. Rows are filled by position, so a new member belongs at
// the end with a default, or the existing rows shift.
struct ResponseCase {
    const char* name;
    std::vector<double> prices;
    bool rotate;
    // Index into the answer's bids. It is also the value currentAdIndex must hold after the load,
    // whether or not the row rotates.
    int expectedBid;
    // Runs for each bid of the row with that bid's index, before the answer is queued. A change
    // meant for one bid has to test the index, as the not-a-number row does.
    std::function<void(bid_exchange::Bid&, int)> tweak;
    std::string expectedUrl;  // "<link>", "<deeplink>" or a literal
    bool image;
    // Lines the load writes ("<link>" and "<deeplink>" as above).
    std::vector<std::string> logs = {};
    int answerDelayMs = 0;
    // Pictures downloaded, each an impression (-1: one when there is an image); the width
    // of the one the ad keeps (-1: the chosen bid's own).
    int pictures = -1;
    int imageWidth = -1;
};

// Counts entries equal to the whole text, not those containing it. A line "deeplink:   x" contains
// "link:   x", so a substring search would count it for both.
size_t CountLines(const engine::ScopedLogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& entry : log.Sink().Entries()) n += entry.text == text ? 1 : 0;
    return n;
}

TEST_F(BidCoreTest, ResponseTable) {
    auto& core = OppoNativeAdsCore::Instance();
    // The default time-out is put back for the row whose answer comes 12000 ms late. That row
    // passes only while the default is longer than this delay.
    core.settings.requestTimeoutMs = NativeAdsSettings{}.requestTimeoutMs;
    // The widths differ so that the kept picture can be recognised: 70 for the first, 90 for the
    // second, 10 for the optional one. The row using them expects 90, the last required picture.
    server_.SetImage("first.png", bid_exchange::MakePng(70, 30));
    server_.SetImage("second.png", bid_exchange::MakePng(90, 30));
    server_.SetImage("optional.png", bid_exchange::MakePng(10, 10));
    // Markup with two required pictures and one that is not required.
    const std::string twoPictures =
        R"({"native":{"assets":[{"id":1,"required":1,"title":{"text":"Two"}},)"
        R"({"id":2,"required":1,"img":{"url":")" + server_.ImageUrl("first.png") + R"("}},)"
        R"({"id":3,"required":1,"img":{"url":")" + server_.ImageUrl("second.png") + R"("}},)"
        R"({"id":4,"required":0,"img":{"url":")" + server_.ImageUrl("optional.png") + R"("}}],)"
        R"("link":{"url":")" + server_.BaseUrl() + R"(/landing/0"}}})";
    const std::vector<ResponseCase> cases = {
        {"best price, earliest of equals", {0.5, 0.9, 0.9}, false, 1, nullptr, "<link>", true},
        {"rotation from 0 takes the second", {0.5, 0.9, 0.9}, true, 1, nullptr, "<link>", true},
        {"deeplink wins over the link", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.deeplink = "https://deep.example/x"; }, "<deeplink>", true,
         {"DeepLinek:   <deeplink>", "deeplink:   <deeplink>"}},
        {"empty deeplink falls back", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.deeplink = ""; }, "<link>", true,
         {"DeepLinek:   ", "link:   <link>"}},
        {"an answer 12 s late is within the bid time-out", {1.0}, false, 0, nullptr, "<link>", true, {}, 12000},
        {"every required picture is downloaded, the last one kept", {1.0}, false, 0,
         [&](bid_exchange::Bid& b, int) { b.admOverride = twoPictures; }, "<link>", true,
         {"Need to download img url is: " + server_.ImageUrl("first.png"),
          "Need to download img url is: " + server_.ImageUrl("second.png")},
         0, 2, 90},
        {"asset list under asset", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.assetListKey = "asset"; }, "<link>", true},
        {"no image asset", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.imageUrl.clear(); }, "<link>", false},
        {"a link that is not http is dropped", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.linkUrl = "file:///etc/passwd"; }, "", true},
        {"a picture path that is not http is ignored", {1.0}, false, 0, [](bid_exchange::Bid& b, int) { b.imageUrl = "../../save.json"; }, "<link>", false},
        {"a price that is not a number counts as 0", {0.2, 0.1}, false, 1,
         [](bid_exchange::Bid& b, int i) {
             // With the first price counted as 0, the second bid wins at 0.1. The original 0.2
             // would have won, so the row fails if the null price is read as anything above 0.1.
             if (i == 0) b.price = std::numeric_limits<double>::quiet_NaN();  // written as null
         },
         "<link>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each load leaves its chosen index behind. The rotating row counts from 0 and expects 1,
        // so it must not inherit the index of the row before it.
        core.currentAdIndex = 0;
        bid_exchange::Answer answer;
        for (size_t i = 0; i < c.prices.size(); ++i) {
            auto bid = MakeBid(static_cast<int>(i), c.prices[i]);
            if (c.tweak) c.tweak(bid, static_cast<int>(i));
            answer.bids.push_back(bid);
        }
        answer.delayMs = c.answerDelayMs;
        server_.QueueAnswer(answer);
        // Events and log lines are counted exactly below, so each row starts with an empty
        // analytics store and its own log capture.
        platform::Analytics::Clear();
        engine::ScopedLogCapture log;
        Got got;
        // The wait of 30000 leaves room for the row whose answer is held back for 12000 ms.
        ASSERT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, c.rotate), 30000));
        ASSERT_EQ(got.calls, 1);
        // The expectations come from the bid after its tweak, so a changed link or deeplink is
        // compared in its changed form.
        const auto& chosen = answer.bids[c.expectedBid];
        EXPECT_EQ(core.currentAdIndex, c.expectedBid);
        // Turns a row's text into the expected one by replacing the first occurrence of each mark.
        // "<link>" does not match inside "<deeplink>", because the bracket must stand directly
        // before the word. A bid without a deeplink fills its mark with nothing.
        auto fill = [&](std::string text) {
            for (auto [mark, value] : {std::pair<std::string, std::string>{"<link>", chosen.linkUrl},
                                       {"<deeplink>", chosen.deeplink.value_or("")}}) {
                if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
            }
            return text;
        };
        EXPECT_EQ(got.url, fill(c.expectedUrl));
        // Overridden markup carries its own title, so the bid's title says nothing about the
        // result. Otherwise a title is delivered only for an asset marked as required.
        if (!chosen.admOverride) {
            EXPECT_EQ(got.title, chosen.required == 1 ? chosen.title : "");
        }
        EXPECT_EQ(got.image != nullptr, c.image);
        if (c.image) {
            // Without an override the width identifies the bid: 40 plus its index, so bid 1 must
            // deliver a picture 41 wide.
            EXPECT_EQ(got.image->width, c.imageWidth >= 0 ? c.imageWidth : 40 + c.expectedBid);
        }
        ASSERT_TRUE(got.adm);
        for (const auto& line : c.logs) EXPECT_EQ(CountLines(log, fill(line)), 1u) << fill(line);
        // An impression belongs to a downloaded picture, not to a load. The row with two required
        // pictures expects two events and two log lines, and a row without an image expects none.
        const size_t pictures = c.pictures >= 0 ? static_cast<size_t>(c.pictures) : (c.image ? 1u : 0u);
        EXPECT_EQ(platform::Analytics::EventsNamed("ad_impression").size(), pictures);
        EXPECT_EQ(CountLines(log, "Send Message To GameAnalytics For NewAdEvent Show"), pictures);
        // Rows without a picture raise no impression, so the placement is checked only when there
        // is an event.
        if (auto impression = platform::Analytics::LastEvent("ad_impression")) {
            EXPECT_EQ(impression->Text("placement"), "Icon");
        }
    }
    // These counts span the whole table. One row refers to these pictures, so a single hit each
    // also shows that a picture is not fetched twice within a load.
    EXPECT_EQ(server_.HitCount("/img/first.png"), 1u);
    EXPECT_EQ(server_.HitCount("/img/second.png"), 1u);
    EXPECT_EQ(server_.HitCount("/img/optional.png"), 0u) << "a picture that is not required is not fetched";
}

TEST_F(BidCoreTest, RotationWalksTheBidsAndASingleBidStays) {
    auto& core = OppoNativeAdsCore::Instance();
    bid_exchange::Answer three;
    // Equal prices would make a choice by price return bid 0 each time, so the changing titles can
    // come only from rotation.
    for (int i = 0; i < 3; ++i) three.bids.push_back(MakeBid(i, 1.0));
    // A default answer serves the repeated loads, where the tables queue one answer per load.
    server_.SetDefaultAnswer(three);
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i) {
        Got got;
        ASSERT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, true)));
        titles.push_back(got.title);
    }
    // Rotation steps before it picks: starting from index 0, four loads give 1, 2, 0 and 1,
    // wrapping after the third bid.
    EXPECT_EQ(titles, (std::vector<std::string>{"Ad 1", "Ad 2", "Ad 0", "Ad 1"}));

    bid_exchange::Answer one;
    one.bids.push_back(MakeBid(5, 1.0));
    server_.SetDefaultAnswer(one);
    // The walk above ended on index 1, which lies outside a list of one bid. The first load must
    // bring it back to 0 and the second must keep it there.
    for (int i = 0; i < 2; ++i) {
        Got got;
        ASSERT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, true)));
        EXPECT_EQ(core.currentAdIndex, 0);
    }
    // Preloading takes the best price and leaves the rotation alone.
    core.currentAdIndex = 2;
    server_.SetDefaultAnswer(three);
    auto data = std::make_shared<AdsData>();
    platform::Analytics::Clear();
    engine::ScopedLogCapture log;
    ASSERT_TRUE(Run(core.ProLoadNativeAdsData(data, 0)));
    EXPECT_EQ(data->flag, 1);
    EXPECT_EQ(data->title, "Ad 0");
    // Rotating from 2 would also land on bid 0, so the title alone cannot tell the two ways apart.
    // An index still at 2 shows that preloading did not rotate.
    EXPECT_EQ(core.currentAdIndex, 2);
    // Quietly: no events and no analytics lines, but the reading of the answer is logged.
    EXPECT_TRUE(platform::Analytics::Events().empty());
    EXPECT_FALSE(log.Contains("Send Message To GameAnalytics"));
    EXPECT_FALSE(log.Contains("LoadNativeAdsData"));
    for (const char* line : {"adm:not  Null", "assets:not  Null", "DeepLinek:   ", "Need to download img url is: "}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

// Each row must end in a false result and no callback. The rows differ in whether the failure is
// also reported as an ad_load_failed event.
TEST_F(BidCoreTest, FailureTable) {
    auto& core = OppoNativeAdsCore::Instance();
    auto adm = [](std::string text) {
        // The text is captured by value because the returned function runs long after the
        // parameter of adm is gone.
        return [text](bid_exchange::Answer& a) { a.bids[0].admOverride = text; };
    };
    struct FailureCase {
        const char* name;
        bid_exchange::AnswerKind kind;
        std::function<void(bid_exchange::Answer&)> tweak;
        // True for rows where no usable body arrives: an empty answer, an error status, a dropped
        // connection or a time-out. When a body did arrive but holds no ad, no such event may be
        // raised.
        bool offlineEvent;
    };
    const std::vector<FailureCase> cases = {
        {"empty answer", bid_exchange::AnswerKind::Empty, nullptr, true},
        {"HTTP 500", bid_exchange::AnswerKind::Status500, nullptr, true},
        {"dropped connection", bid_exchange::AnswerKind::Drop, nullptr, true},
        {"slow past the time-out", bid_exchange::AnswerKind::Bids, [](bid_exchange::Answer& a) { a.delayMs = 2500; }, true},
        {"top-level ext", bid_exchange::AnswerKind::TopLevelExt, nullptr, false},
        {"no seatbid", bid_exchange::AnswerKind::NoSeatbid, nullptr, false},
        {"malformed JSON", bid_exchange::AnswerKind::MalformedJson, nullptr, false},
        {"markup not JSON", bid_exchange::AnswerKind::NonJsonAdm, nullptr, false},
        {"markup without native", bid_exchange::AnswerKind::Bids, adm(R"({"ver":"1.1"})"), false},
        {"asset list not an array", bid_exchange::AnswerKind::Bids, adm(R"({"native":{"assets":{"id":1}}})"), false},
        {"markup is a number", bid_exchange::AnswerKind::Bids, adm("42"), false},
        {"empty bid list", bid_exchange::AnswerKind::Bids, [](bid_exchange::Answer& a) { a.bids.clear(); }, false},
        {"neither title nor picture", bid_exchange::AnswerKind::Bids,
         [](bid_exchange::Answer& a) {
             a.bids[0].title.clear();
             a.bids[0].imageUrl.clear();
         },
         false},
        {"no asset required: no title, no picture", bid_exchange::AnswerKind::Bids,
         [](bid_exchange::Answer& a) { a.bids[0].required = 0; }, false},
        {"no title and the picture does not load", bid_exchange::AnswerKind::Bids,
         [this](bid_exchange::Answer& a) {
             // No page is set up for this picture here. With the title gone as well, the failed
             // download leaves nothing to show, so the load as a whole fails.
             a.bids[0].title.clear();
             a.bids[0].imageUrl = server_.ImageUrl("missing.png");
         },
         false},
    };
    // Keeps the slow row short while staying well under its delay: the answer comes after 2500 ms,
    // the load gives up at 500.
    core.settings.requestTimeoutMs = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Analytics::Clear();
        bid_exchange::Answer answer;
        answer.kind = c.kind;
        // The bid is added before the tweak runs, since most tweaks change bids[0] and one empties
        // the list.
        answer.bids.push_back(MakeBid(0, 1.0));
        if (c.tweak) c.tweak(answer);
        server_.QueueAnswer(answer);
        Got got;
        EXPECT_FALSE(Run(core.LoadNativeAdsData(Record(got), 0, false)));
        EXPECT_EQ(got.calls, 0);
        auto failed = platform::Analytics::LastEvent("ad_load_failed");
        EXPECT_EQ(failed.has_value(), c.offlineEvent);
        if (failed) {
            EXPECT_EQ(failed->Text("error"), "Offline");
        }
    }
    // The next good answer loads as usual.
    bid_exchange::Answer good;
    good.bids.push_back(MakeBid(0, 1.0));
    server_.QueueAnswer(good);
    Got got;
    // Uses the same core after every failure in the table, so a state left behind by a failed load
    // would show here.
    EXPECT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, false)));
}

// The limit of 30 is the title length asked for in the bid request, and it counts characters, not
// bytes. Thirty two-byte characters therefore come to 60 bytes and are kept whole.
TEST_F(BidCoreTest, ATitleIsCutAtTheAskedLengthAndTheLogHoldsOnlyTheAnswersStart) {
    auto& core = OppoNativeAdsCore::Instance();
    // Placed after 29 letters it is the thirtieth character and fills bytes 30 to 33. Cutting at
    // 30 bytes would split it and leave broken UTF-8.
    const std::string balloon = "\xF0\x9F\x8E\x88";  // four bytes
    auto repeat = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    struct TitleCase {
        const char* name;
        std::string title;
        std::string expected;
    };
    const std::vector<TitleCase> cases = {
        {"short title as it is", "Pop them all", "Pop them all"},
        {"exactly the asked length", repeat("t", 30), repeat("t", 30)},
        {"a huge title ends at a whole character", repeat("a", 29) + balloon + repeat("b", 600000), repeat("a", 29) + balloon},
        {"a huge title of two-byte characters", repeat("\xC3\xA9", 150000), repeat("\xC3\xA9", 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bid_exchange::Answer answer;
        answer.bids.push_back(MakeBid(0, 1.0));
        answer.bids[0].title = c.title;
        server_.QueueAnswer(answer);
        engine::ScopedLogCapture log;
        Got got;
        ASSERT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, false)));
        EXPECT_EQ(got.title, c.expected);
        size_t logged = 0;
        // Adds up the text of all entries, so an answer logged in pieces is caught as well. The
        // largest title alone has over 600000 bytes against a limit of 16384.
        for (const auto& entry : log.Sink().Entries()) logged += entry.text.size();
        EXPECT_LT(logged, 16u * 1024u) << "the log holds the start and the size of an answer, not all of it";
    }
}

TEST_F(BidCoreTest, NotInitialisedOrWithoutEndpointNothingIsSent) {
    auto& core = OppoNativeAdsCore::Instance();
    // SetUp chose the region that uses this endpoint, so clearing it leaves the load without a
    // target.
    core.settings.indiaEndpoint.clear();
    EXPECT_FALSE(Run(core.LoadNativeAdsData({}, 0, false)));
    // Restores the endpoints first, so that the second refusal can come only from isInit being
    // false.
    core.settings.UseExchange(server_.BaseUrl());
    core.isInit = false;
    EXPECT_FALSE(Run(core.LoadNativeAdsData({}, 0, false)));
    EXPECT_TRUE(server_.Hits().empty());
}

TEST_F(BidCoreTest, TestResponseTakesTheFirstBidAndOnlyTheAssetList) {
    auto& core = OppoNativeAdsCore::Instance();
    bid_exchange::Answer answer;
    // The second bid has the higher price, so getting "Ad 0" shows that this path goes by position
    // and not by price.
    answer.bids = {MakeBid(0, 0.1), MakeBid(1, 0.9)};
    answer.bids[0].assetListKey = "asset";
    // A normal load falls back to the link for an empty deeplink; here the empty string itself is
    // delivered as the url.
    answer.bids[0].deeplink = "";
    Got got;
    ASSERT_TRUE(Run(core.TestOppoResponse(bid_exchange::AnswerBody(answer), Record(got))));
    EXPECT_EQ(got.title, "Ad 0");
    EXPECT_EQ(got.url, "") << "a present deeplink is taken even when empty";
    answer.bids[0].assetListKey = "assets";
    // This path reads the list under "asset" alone. The same answer with the list under "assets"
    // is refused, although a normal load accepts both names.
    EXPECT_FALSE(Run(core.TestOppoResponse(bid_exchange::AnswerBody(answer), Record(got))));
    EXPECT_FALSE(Run(core.TestOppoResponse("", Record(got))));
}

// Markup nested sixty thousand levels deep (120 KB, well inside the answer cap) is
// refused before any tree is built, so nothing recursive ever walks it.
TEST_F(BidCoreTest, DeeplyNestedAnswersAreRefusedWithALoggedError) {
    auto& core = OppoNativeAdsCore::Instance();
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    bid_exchange::Answer answer;
    answer.bids.push_back(MakeBid(0, 1.0));
    // The title asset is valid and the deep part sits in a member beside it, so the refusal is due
    // to depth alone.
    answer.bids[0].admOverride =
        R"({"native":{"assets":[{"id":1,"required":1,"title":{"text":"Deep"}}],"ext":)" + deep + "}}";
    server_.QueueAnswer(answer);
    {
        engine::ScopedLogCapture log;
        Got got;
        EXPECT_FALSE(Run(core.LoadNativeAdsData(Record(got), 0, false)));
        EXPECT_EQ(got.calls, 0);
        EXPECT_TRUE(log.Contains("nested deeper than", engine::LogLevel::Warning));
    }
    {
        // The whole answer nested as deep.
        engine::ScopedLogCapture log;
        Got got;
        EXPECT_FALSE(Run(core.TestOppoResponse(deep, Record(got))));
        EXPECT_EQ(got.calls, 0);
        EXPECT_TRUE(log.Contains("nested deeper than", engine::LogLevel::Warning));
    }
    // Markup of a sane depth still loads.
    answer.bids[0].admOverride =
        R"({"native":{"assets":[{"id":1,"required":1,"title":{"text":"Shallow"}}],"ext":[[[1]]]}})";
    server_.QueueAnswer(answer);
    Got got;
    // The same bid with three levels under ext loads, which shows that the limit is on depth and
    // not on the presence of ext in the markup.
    EXPECT_TRUE(Run(core.LoadNativeAdsData(Record(got), 0, false)));
    EXPECT_EQ(got.title, "Shallow");
}

}  // namespace
}  // namespace OppoAds::testing
