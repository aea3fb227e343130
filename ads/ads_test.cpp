/*
 * Carries out the ad test buttons. The interstitial test goes through BaseAdsManager::INSTANCE and
 * so reaches whichever provider is live, while the banner and app-open tests need the ad-bridge
 * manager and only log when there is none. The debug screen is opened through static Java calls.
 */
#include "ads/ads_test.h"

#if BUBBLE_DEV

#include <sstream>

#include "ads/overseas_ads_manager.h"
#include "engine/base/log.h"
#include "platform/desktop_java_classes.h"

namespace {
// The address tells apart two managers that report the same SDK name.
std::string InstanceText() {
    std::ostringstream text;
    text << BaseAdsManager::INSTANCE->GaSdkName() << " (" << static_cast<const void*>(&BaseAdsManager::INSTANCE.Get()) << ")";
    return text.str();
}
}  // namespace

void AdsTest::ShoMediation() {
    if (!platform::JavaBridge::HasClass(playerClass)) {
        engine::Log::Error("Failed to get Host Player class, " + playerClass);
        return;
    }
    // A Java lookup or call that throws a standard exception ends up in the log instead of leaving
    // the button handler.
    try {
        platform::JavaObjectPtr activity = platform::JavaBridge::GetStaticAs<platform::JavaObjectPtr>(playerClass, "currentActivity");
        if (!activity) {
            engine::Log::Error("Failed to obtain Android Activity from Host Player class.");
            return;
        }
        platform::JavaBridge::CallStatic(platform::kAdBridgeManagerClass, "OpenDebugPlane", {activity});
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[AdsTest] ") + e.what());
    }
}

void AdsTest::ShowInterstitial() {
    engine::Log::Info("InterstitialAdActivity  ShowInterstitial  " + InstanceText());
    BaseAdsManager::INSTANCE->ShowNormalInterstitial();
}

void AdsTest::ShowBanner() {
    engine::Log::Info("AppOpenAdActivity  ShowBanner");
    if (OverseasAdsManager* bridge = OverseasAdsManager::Instance()) bridge->ShowBannerOfBridge();
}

void AdsTest::ShowOpenApp() {
    engine::Log::Info("AppOpenAdActivity  Show Open App");
    engine::Log::Info("AppOpenAdActivity  " + InstanceText());
    if (OverseasAdsManager* bridge = OverseasAdsManager::Instance()) bridge->ShowOpenApp();
}

#endif
