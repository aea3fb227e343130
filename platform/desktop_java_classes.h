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

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

inline constexpr std::string_view kTrackUtilsClass = "com.oplus.track.TrackUtils";
inline constexpr std::string_view kTrackApiHelperClass = "com.oplus.nearx.track.TrackApiHelper";
inline constexpr std::string_view kGoogleApiAvailabilityClass = "com.google.android.gms.common.GoogleApiAvailability";
inline constexpr std::string_view kContextCompatClass = "androidx.core.content.ContextCompat";
inline constexpr std::string_view kCommonToolClass = "com.dodiduv.commontool.CommonTool";
inline constexpr std::string_view kAdvertisingIdClientClass = "com.google.android.gms.ads.identifier.AdvertisingIdClient";

struct DesktopJavaOptions {
    std::string packageName = "com.bubble.shooter";
    // Not one of the native-ads regions, so that stack stays off on desktop.
    std::string region = "SG";
    // GoogleApiAvailability's answer: 0 available, 1 SERVICE_MISSING.
    int playServicesStatus = 1;
    std::string advertisingId = std::string(kZeroAdvertisingId);
    bool limitAdTracking = false;
};

// Registers (or replaces) every class above.
void RegisterDesktopJavaClasses(const DesktopJavaOptions& options = {});

}  // namespace platform
