/*
 * Checks how paid ad impressions turn into analytics events, a stored running total and a call
 * into the Java tracking class. The revenue tests call FirebaseTrack::Init, which picks up the
 * stored total, then feed made-up impressions to OnAdRevenuePaidEvent and read the recorded
 * events, store, log and Java calls. The conversions to micro-dollars and to format codes are
 * checked by tables without Init. The running total carries from one impression to the next, so
 * the rows of the threshold table depend on their order.
 */
#include "ads/firebase_track.h"

#include <cmath>
#include <limits>

#include "ads_fixture.h"

namespace {

using Format = OppoGameAnalyticsManager::AdFormat;

class RevenueTest : public ads_test::AdsFixture {
protected:
    static platform::MediationAdInfo Paid(double revenue, std::string format = "INTER") {
        return {"unit-1", std::move(format), "SimulatedNetwork", revenue};
    }
    static size_t Threshold() { return platform::Analytics::EventsNamed("Total_Ads_Revenue_001").size(); }
};

TEST_F(RevenueTest, RunningTotalRaisesItsThresholdEventAtOneCent) {
    struct Step {
        double revenue;
        float totalAfter;
        size_t thresholdEvents;
    };
    // The threshold is 0.01: two payments of 0.004 make 0.008 and stay below, the third makes
    // 0.012. The whole 0.012 is reported and the total returns to 0, so the excess 0.002 is not
    // carried on.
    const Step steps[] = {
        {0.004, 0.004f, 0}, {0.004, 0.008f, 0}, {0.004, 0.f, 1},  // about 0.012 reported, then 0
        {0.05, 0.f, 2},                                             // at once
        {0.001, 0.001f, 2},
    };
    FirebaseTrack::Init();
    for (const Step& s : steps) {
        EXPECT_TRUE(FirebaseTrack::OnAdRevenuePaidEvent("unit-1", Paid(s.revenue)));
        EXPECT_NEAR(FirebaseTrack::TotalAdRevenue(), s.totalAfter, 1e-6f) << s.revenue;
        // The default of -1 tells a stored 0 apart from a missing key.
        EXPECT_NEAR(engine::KeyValueStore::GetFloat("TotalAdRevenue", -1.f), s.totalAfter, 1e-6f);
        EXPECT_EQ(Threshold(), s.thresholdEvents) << s.revenue;
    }
    auto events = platform::Analytics::EventsNamed("Total_Ads_Revenue_001");
    EXPECT_NEAR(std::get<double>(*events[0].Find("value")), 0.012, 1e-6);
    EXPECT_NEAR(std::get<double>(*events[1].Find("value")), 0.05, 1e-6);
    EXPECT_EQ(events[0].Text("currency"), "USD");
    const auto impression = platform::Analytics::LastEvent("Ad_Impression_Revenue");
    ASSERT_TRUE(impression);
    EXPECT_EQ(impression->Text("ad_platform"), "AppLovin");
    EXPECT_EQ(impression->Text("ad_source"), "SimulatedNetwork");
    EXPECT_EQ(impression->Text("ad_unit_name"), "unit-1");
    // Each of the five payments is an impression of its own, although the threshold was reached
    // just twice.
    EXPECT_EQ(platform::Analytics::EventsNamed("ad_impression").size(), 5u);
}

TEST_F(RevenueTest, TheStoredTotalCarriesOver) {
    // Written before Init so that it is loaded: 0.009 + 0.002 = 0.011 crosses the threshold with a
    // single payment.
    engine::KeyValueStore::SetFloat("TotalAdRevenue", 0.009f);
    FirebaseTrack::Init();
    FirebaseTrack::OnAdRevenuePaidEvent("unit-1", Paid(0.002));
    EXPECT_EQ(Threshold(), 1u);
}

TEST_F(RevenueTest, BadRevenueIsRefused) {
    FirebaseTrack::Init();
    // One NaN or infinity added to the total would stay in it through later payments, so such
    // values must be refused before the sum.
    for (double bad : {std::nan(""), -0.01, std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(FirebaseTrack::OnAdRevenuePaidEvent("unit-1", Paid(bad)));
    }
    EXPECT_EQ(FirebaseTrack::TotalAdRevenue(), 0.f);
    EXPECT_TRUE(platform::Analytics::EventsNamed("ad_impression").empty());
    EXPECT_TRUE(log->Has("[AdRevenue] refused"));
}

TEST_F(RevenueTest, MicroDollarsAreRounded) {
    struct Case {
        double revenue;
        int micro;
    };
    // 0.0000019 is 1.9 micro-dollars and rounds up to 2, while 1.4 rounds down to 1. A million
    // dollars would be 1e12, so it is capped at the largest 32-bit int.
    const Case cases[] = {{0.0015, 1500}, {0.0000019, 2}, {0.0000014, 1}, {0.29, 290000}, {0.0, 0}, {1e6, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(FirebaseTrack::ToMicroDollars(c.revenue), c.micro) << c.revenue;
}

TEST_F(RevenueTest, FormatTextsMapToOppoCodes) {
    struct Case {
        const char* text;
        Format format;
    };
    // Letter case does not matter, and an unknown text such as MREC falls back to Interstitial
    // with a log line.
    const Case cases[] = {{"INTER", Format::Interstitial}, {"interstitial", Format::Interstitial},
                          {"Rewarded_Video", Format::Rewarded}, {"REWARDED", Format::Rewarded},
                          {"banner", Format::Banner},          {"APPOPEN", Format::AppOpen},
                          {"app_open", Format::AppOpen},       {"Native", Format::Native},
                          {"MREC", Format::Interstitial}};
    for (const Case& c : cases) EXPECT_EQ(FirebaseTrack::GetOppoAdFormat(c.text), c.format) << c.text;
    EXPECT_TRUE(log->Has("[OPPO Analytics] Unknown ad format: MREC, defaulting to Interstitial"));
}

TEST_F(RevenueTest, PaidImpressionsOfTheSdkReachOppoTracking) {
    FirebaseTrack::Init();
    OppoGameAnalyticsManager::Instance();
    ASSERT_TRUE(Until([] { return OppoGameAnalyticsManager::Instance().IsInitialized(); }, 10.0));
    // Calls made while tracking started up are dropped here, so the count of 1 below belongs to
    // the payment alone.
    platform::JavaBridge::ClearCalls();
    platform::MediationAdInfo info = Paid(0.0015, "REWARDED");
    info.adUnitId = "unit-7";
    FirebaseTrack::OnAdRevenuePaidEvent("unit-7", info);
    auto calls = platform::JavaBridge::CallsTo(platform::kTrackUtilsClass, "trackAdExposeRevenue");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(calls[0].args[2]), 1500);
    EXPECT_TRUE(log->Has("Ad revenue tracked - Format: Rewarded, Placement: unit-7, Revenue: 1500 Micro_USD"));
}

}  // namespace
