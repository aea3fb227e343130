#pragma once
// The desktop's "Java side": in-process stand-ins for the Android classes the game calls.
//
// Registered at start-up (and by tests) under their Java names:
// - "com.unity3d.player.UnityPlayer": the static "currentActivity" (getPackageName).
// - "com.oplus.track.TrackUtils": OPPO's level and ad-revenue tracking calls. Checks the
//   argument count and types as the Java signatures would and throws
//   IllegalArgumentException otherwise; it never logs the advertising id.
// - "com.oplus.nearx.track.TrackApiHelper": static "INSTANCE" with getRegion().
// - "com.google.android.gms.common.GoogleApiAvailability": getInstance() and
//   isGooglePlayServicesAvailable(activity); a desktop has no store services, so it answers
//   1 (SERVICE_MISSING) unless the options say otherwise.
// - "androidx.core.content.ContextCompat": checkSelfPermission(activity, name) -> 0 (granted).
// - "com.google.android.gms.ads.identifier.AdvertisingIdClient": getAdvertisingIdInfo(activity)
//   with getId() (the all-zero id on desktop) and isLimitAdTrackingEnabled().
// - "com.dodiduv.commontool.CommonTool": the device facts of the native ads: getGAID(activity),
//   GetUserAgent(), getSDKVersion(), getSystemModel(), getDeviceBrand(), getManufacturer().
// - The maker's ad bridge "com.dazevar.admob.overseasadsbridge.*" (desktop_ad_bridge.cpp):
//   the SDK start with its init callbacks, and one ad object per format (interstitial,
//   rewarded, template banner, app-open) that loads after a real-time delay, shows the
//   simulated SDK's own screens and reports to its AdsCallback proxy on the Java thread. The
//   behaviour of each format is the simulated mediation SDK's (MediationSdk::SetBehaviour).
// - The push bridge "com.dazevar.RevadLibrary.RevadBridge": getInstance, SetCallback,
//   Initialize(context), which reports ShowResult("register", 0, "ok") on the Java thread.
//
// Any call of these classes can be made to fail on demand (SetJavaCallFailure): it then
// throws java.lang.RuntimeException as a failing Java method would.

#include <string>
#include <string_view>

#include "platform/java_bridge.h"

namespace platform {

inline constexpr std::string_view kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

inline constexpr std::string_view kTrackUtilsClass = "com.oplus.track.TrackUtils";
inline constexpr std::string_view kTrackApiHelperClass = "com.oplus.nearx.track.TrackApiHelper";
inline constexpr std::string_view kGoogleApiAvailabilityClass = "com.google.android.gms.common.GoogleApiAvailability";
inline constexpr std::string_view kContextCompatClass = "androidx.core.content.ContextCompat";
inline constexpr std::string_view kCommonToolClass = "com.dodiduv.commontool.CommonTool";
inline constexpr std::string_view kAdvertisingIdClientClass = "com.google.android.gms.ads.identifier.AdvertisingIdClient";

inline constexpr std::string_view kAdBridgeManagerClass = "com.dazevar.admob.overseasadsbridge.OverSeasAdsManager";
inline constexpr std::string_view kAdBridgeInterstitialClass = "com.dazevar.admob.overseasadsbridge.Ads.InterstitialAd";
inline constexpr std::string_view kAdBridgeRewardedClass = "com.dazevar.admob.overseasadsbridge.Ads.RewardedAd";
inline constexpr std::string_view kAdBridgeTemplateClass = "com.dazevar.admob.overseasadsbridge.Ads.TemplateAds";
inline constexpr std::string_view kAdBridgeAppOpenClass = "com.dazevar.admob.overseasadsbridge.Ads.AppOpenAd";
inline constexpr std::string_view kAdBridgeInitCallback = "com.dazevar.admob.overseasadsbridge.Interface.SdkInitCallBack";
inline constexpr std::string_view kAdBridgeAdsCallback = "com.dazevar.admob.overseasadsbridge.Interface.AdsCallback";
inline constexpr std::string_view kRevadBridgeClass = "com.dazevar.RevadLibrary.RevadBridge";
inline constexpr std::string_view kRevadCallBack = "com.dazevar.RevadLibrary.RevadCallBack";
inline constexpr std::string_view kRuntimeException = "java.lang.RuntimeException";

struct DesktopJavaOptions {
    std::string packageName = "com.bubble.shooter";
    // Not one of the native-ads regions, so that stack stays off on desktop.
    std::string region = "SG";
    // GoogleApiAvailability's answer: 0 available, 1 SERVICE_MISSING.
    int playServicesStatus = 1;
    std::string advertisingId = std::string(kZeroAdvertisingId);
    bool limitAdTracking = false;
};

// The accessibility module's side of IHostBridge (java_bridge.h): posts one motion event to
// the proxy on the Java thread, as the module would; a null proxy is ignored.
void SendMotionEvent(const JavaProxyPtr& hostBridge, std::string eventCode, float x, float y);

// Registers (or replaces) every class above.
void RegisterDesktopJavaClasses(const DesktopJavaOptions& options = {});
// The ad bridge and the push bridge alone (part of RegisterDesktopJavaClasses).
void RegisterDesktopAdBridgeClasses();

// Makes "<class>.<method>" (static or instance) of the desktop classes throw
// java.lang.RuntimeException until cleared; "<class>.*" fails every call of the class.
// Thread-safe.
void SetJavaCallFailure(std::string_view classAndMethod, bool fail = true);
void ClearJavaCallFailures();
// Throws when the call is set to fail (the desktop classes call it first).
void FailIfAsked(std::string_view className, std::string_view method);
// The console command "java_fail <class>.<method|*> [off]" (development builds).
void RegisterJavaFailureCommand();

}  // namespace platform
