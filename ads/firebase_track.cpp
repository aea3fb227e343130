/*
 * Turns each paid ad impression into analytics events and a persisted revenue total. Init loads
 * the total and registers one listener, which passes every revenue event to OnAdRevenuePaidEvent;
 * that checks the amount, logs it, updates the total and hands the impression to the OPPO tracker.
 * The total and the listener sit in one process-wide state, whose lock guards the total.
 */
#include "ads/firebase_track.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "platform/analytics.h"

namespace {

using Format = OppoGameAnalyticsManager::AdFormat;

struct State {
    std::mutex lock;
    float totalAdRevenue = 0.f;
    std::shared_ptr<platform::MediationListener> listener;
};

// Built on first use, so no start-up order between source files matters. The lock is not
// recursive: code that holds it must not call TotalAdRevenue.
State& S() {
    static State state;
    return state;
}

class RevenueListener final : public platform::MediationListener {
public:
    void OnAdRevenuePaid(platform::MediationFormat, const platform::MediationAdInfo& info) override {
        FirebaseTrack::OnAdRevenuePaidEvent(info.adUnitId, info);
    }
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

void FirebaseTrack::Init() {
    {
        std::lock_guard guard(S().lock);
        S().totalAdRevenue = engine::KeyValueStore::GetFloat("TotalAdRevenue", 0.f);
    }
    InitializeFirebaseAdRevenue();
}

void FirebaseTrack::InitializeFirebaseAdRevenue() {
    // One listener receives the revenue events of banner, rewarded, interstitial and app-open ads.
    if (S().listener) return;
    S().listener = std::make_shared<RevenueListener>();
    platform::MediationSdk::AddListener(S().listener);
}

bool FirebaseTrack::OnAdRevenuePaidEvent(const std::string& adUnitId, const platform::MediationAdInfo& adInfo) {
    const double revenue = adInfo.revenue;
    // The check comes before any event or sum: one NaN added to the total would stay there, since
    // every later comparison with a cent would be false.
    if (!std::isfinite(revenue) || revenue < 0.0) {
        engine::Log::Error("[AdRevenue] refused an impression of " + adUnitId + " with revenue " + std::to_string(revenue));
        return false;
    }
    std::vector<platform::AnalyticsParam> params = {
        {"ad_platform", "AppLovin"}, {"ad_source", adInfo.networkName}, {"ad_unit_name", adUnitId},
        {"ad_format", adInfo.adFormat}, {"value", revenue},           {"currency", "USD"},
    };
    platform::Analytics::LogEvent("ad_impression", params);
    platform::Analytics::LogEvent("Ad_Impression_Revenue", params);
    {
        std::lock_guard guard(S().lock);
        float& total = S().totalAdRevenue;
        total += static_cast<float>(revenue);
        // The event carries the whole sum and the total restarts at zero, with no remainder kept.
        // With 0.004 stored, an impression of 0.007 gives 0.011, which is sent in full.
        if (total >= 0.01f) {
            platform::Analytics::LogEvent("Total_Ads_Revenue_001",
                                          {{"value", static_cast<double>(total)}, {"currency", "USD"}});
            total = 0.f;
        }
        // Written under the lock, so the stored copy follows the same order as the changes in
        // memory.
        engine::KeyValueStore::SetFloat("TotalAdRevenue", total);
    }
    engine::KeyValueStore::Save();
    TrackOppoAdRevenue(adInfo);
    return true;
}

int FirebaseTrack::ToMicroDollars(double revenue) {
    // 0.0000126 dollars become 12.6 and round to 13. The negated test below also turns NaN into 0,
    // and the cap, reached near 2147.48 dollars, avoids an undefined cast.
    const double micro = std::round(revenue * 1'000'000.0);
    if (!(micro > 0.0)) return 0;
    if (micro >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(micro);
}

void FirebaseTrack::TrackOppoAdRevenue(const platform::MediationAdInfo& adInfo) {
    // A standard exception from the OPPO side ends here as a log line, so the impression still
    // counts as accepted by the caller.
    try {
        const Format format = GetOppoAdFormat(adInfo.adFormat);
        const int micro = ToMicroDollars(adInfo.revenue);
        OppoGameAnalyticsManager::Instance().TrackAdExposeRevenue(OppoGameAnalyticsManager::AdSDK::Max, format,
                                                                  adInfo.adUnitId, micro,
                                                                  OppoGameAnalyticsManager::Currency::Micro_USD);
        engine::Log::Info("[OPPO Analytics] Ad revenue tracked - Format: " + OppoGameAnalyticsManager::FormatText(format) +
                          ", Placement: " + adInfo.adUnitId + ", Revenue: " + std::to_string(micro) + " Micro_USD");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OPPO Analytics] Failed to track ad revenue: ") + e.what());
    }
}

OppoGameAnalyticsManager::AdFormat FirebaseTrack::GetOppoAdFormat(std::string_view maxAdFormat) {
    // Matching ignores case, so "REWARDED" and "rewarded" give the same format.
    const std::string text = Lower(maxAdFormat);
    if (text == "inter" || text == "interstitial") return Format::Interstitial;
    if (text == "rewarded" || text == "rewarded_video") return Format::Rewarded;
    if (text == "banner") return Format::Banner;
    if (text == "appopen" || text == "app_open") return Format::AppOpen;
    if (text == "native") return Format::Native;
    engine::Log::Warning("[OPPO Analytics] Unknown ad format: " + std::string(maxAdFormat) + ", defaulting to Interstitial");
    return Format::Interstitial;
}

float FirebaseTrack::TotalAdRevenue() {
    std::lock_guard guard(S().lock);
    return S().totalAdRevenue;
}

void FirebaseTrack::ResetForTests() {
    std::lock_guard guard(S().lock);
    S().totalAdRevenue = 0.f;
    // With the listener gone, the next Init subscribes a new one.
    S().listener.reset();
}
