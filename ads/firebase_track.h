#pragma once
// Ad-revenue tracking: every paid impression of the mediation SDK becomes the analytics
// events "ad_impression" and "Ad_Impression_Revenue", feeds a running total that raises
// "Total_Ads_Revenue_001" each time it reaches one US cent, and goes to OPPO's tracking in
// micro-dollars.
//
// Mended on purpose: the micro-dollars are rounded to the nearest whole number (not cut),
// a revenue that is NaN, infinite or negative is refused with a logged error, and the
// running total (mirrored under "TotalAdRevenue") is changed under one lock, on the main
// thread where the SDK delivers its revenue events.

#include <memory>
#include <string>
#include <string_view>

#include "platform/mediation_sdk.h"
#include "services/oppo_game_analytics_manager.h"

class FirebaseTrack {
public:
    FirebaseTrack() = delete;

    // Loads the stored total and subscribes to the SDK's revenue events (once per process;
    // later calls only reload the total).
    static void Init();
    static void InitializeFirebaseAdRevenue();
    // One paid impression; false when its revenue was refused.
    static bool OnAdRevenuePaidEvent(const std::string& adUnitId, const platform::MediationAdInfo& adInfo);
    static void TrackOppoAdRevenue(const platform::MediationAdInfo& adInfo);
    static OppoGameAnalyticsManager::AdFormat GetOppoAdFormat(std::string_view maxAdFormat);
    // Revenue in US dollars to whole micro-dollars, rounded and kept inside 32 bits.
    static int ToMicroDollars(double revenue);

    static float TotalAdRevenue();
    // Forgets the subscription and the total (tests).
    static void ResetForTests();
};
