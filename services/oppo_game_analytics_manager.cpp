/*
 * Obtains the device's advertising id through the Java bridge and reports ad revenue and level
 * events with it. StartManager reads the package name, then Update steps a small state machine: a
 * wait for a later frame, an attempt, and timed retries until an id or the fallback is cached. The
 * tracking calls only log an error until isInitialized is set; after that they send the package
 * name and the id that ReportedGAID allows. Writes to the package name, id and limit flag go
 * through lock_, while the state machine has no lock, so StartManager and Update belong on one
 * thread.
 */
#include "services/oppo_game_analytics_manager.h"

#include <cctype>
#include <exception>

#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"

using platform::JavaBridge;
using platform::JavaObjectPtr;

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Creates the object when no live instance exists. Awake, not this method, stores _instance, so a
// component added in another way is found here as well.
OppoGameAnalyticsManager& OppoGameAnalyticsManager::Instance() {
    if (_instance.Live()) return *_instance.Get();
    engine::GameObject& object = engine::GameObject::Create("OppoGameAnalyticsManager");
    engine::DontDestroyOnLoad(object);
    return object.AddComponent<OppoGameAnalyticsManager>();
}

bool OppoGameAnalyticsManager::Exists() { return _instance.Live(); }

void OppoGameAnalyticsManager::ResetForTests() {
    if (OppoGameAnalyticsManager* live = _instance.Get()) engine::DestroyImmediate(live->GetGameObject());
    // Clears the handle so that the next Instance call builds a fresh object.
    _instance = {};
}

void OppoGameAnalyticsManager::Awake() {
    // A second component gives way to the first: it destroys its own object and returns before it
    // can start another id lookup.
    if (_instance.Live() && _instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    _instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
    StartManager();
}

void OppoGameAnalyticsManager::Debug(std::string_view message) const {
    if (enableDebugLogs) engine::Log::Info(std::string(kLogPrefix) + std::string(message));
}

void OppoGameAnalyticsManager::Error(std::string_view message) const {
    engine::Log::Error(std::string(kLogPrefix) + std::string(message));
}

// Log text for an id: just its length, so a 36-character id becomes "<hidden, 36 characters>".
// Empty and fallback values are shown as they are, which keeps those cases recognisable in the
// log.
std::string OppoGameAnalyticsManager::MaskId(std::string_view id) {
    if (id.empty() || id == kFallbackGAID) return std::string(id);
    return "<hidden, " + std::to_string(id.size()) + " characters>";
}

void OppoGameAnalyticsManager::StartManager() {
    try {
        Debug("Oppo Inits");
        // The Java call is made before lock_ is taken, so readers of the package name are not held
        // up by it.
        std::string name = JavaBridge::CallAs<std::string>(JavaBridge::CurrentActivity(), "getPackageName");
        {
            std::lock_guard lock(lock_);
            packageName = std::move(name);
        }
        // Reached only once the package name was read. After a throw state_ keeps its value, so
        // this call starts no routine and the tracking calls go on refusing.
        state_ = RoutineState::WaitFrame;
        startFrame_ = engine::Time::FrameCount();
        Debug("OPPO Analytics initialization started");
    } catch (const std::exception& e) {
        Error(std::string("Failed to initialize OPPO Analytics: ") + e.what());
    }
}

void OppoGameAnalyticsManager::Update() {
    switch (state_) {
        case RoutineState::NotStarted:
        case RoutineState::Done:
            return;
        // When started in frame 100, an Update in frame 100 returns and one in frame 101 makes the
        // first attempt.
        case RoutineState::WaitFrame:
            // The routine waits one frame: it resumes in a later frame than the one it started in.
            if (engine::Time::FrameCount() <= startFrame_) return;
            state_ = RoutineState::Attempt;
            attempt_ = 0;
            RunAttempt();
            return;
        case RoutineState::Wait:
            // Counts down by frame time: with 2 seconds left and frames of 0.5 seconds, the fourth
            // Update reaches 0 and tries again.
            waitLeft_ -= engine::Time::DeltaTime();
            if (waitLeft_ > 0.f) return;
            state_ = RoutineState::Attempt;
            RunAttempt();
            return;
        case RoutineState::Attempt:
            RunAttempt();
            return;
    }
}

// Makes one try and returns with state_ at Done or Wait. Success means that cachedGAID is
// non-empty afterwards, whatever it holds. GetGAID stores the fallback when it finds nothing, so a
// non-empty fallback also ends the routine; the retries serve a lookup that throws or leaves the
// id empty.
void OppoGameAnalyticsManager::RunAttempt() {
    if (isInitialized) {
        state_ = RoutineState::Done;
        return;
    }
    ++attempt_;
    Debug("Attempting to get GAID (attempt " + std::to_string(attempt_) + "/" + std::to_string(kMaxAttempts) + ")");
    try {
        if (lookup_)
            lookup_();
        else
            GetGAID();
        if (!cachedGAID.empty()) {
            Debug("OPPO Analytics initialized successfully");
            isInitialized = true;
            state_ = RoutineState::Done;
            return;
        }
    } catch (const std::exception& e) {
        Error("GAID initialization attempt " + std::to_string(attempt_) + " failed: " + e.what());
    }
    // attempt_ was raised before the try, so with a limit of 3 the first two failures wait and the
    // third falls through to the fallback.
    if (attempt_ < kMaxAttempts) {
        Debug("Retrying GAID initialization in 2 seconds...");
        waitLeft_ = kRetrySeconds;
        state_ = RoutineState::Wait;
        return;
    }
    Error("Failed to initialize GAID after all retries");
    Error("OPPO Analytics will use invalid GAID which may affect tracking accuracy");
    // Giving up still counts as initialized: tracking goes on with the fallback id, and the limit
    // flag keeps its last value.
    SetCachedGAID(std::string(kFallbackGAID), limitAdTracking);
    isInitialized = true;
    state_ = RoutineState::Done;
}

void OppoGameAnalyticsManager::GetGAID() {
    Debug("GetGAID:" + MaskId(cachedGAID));
    // The placeholder counts as no id and is looked up again; any other non-empty value ends the
    // call without asking Java.
    if (!cachedGAID.empty() && cachedGAID != kPlaceholderGAID) {
        Debug("Using cached GAID: " + MaskId(cachedGAID));
        return;
    }
    if (!TryGetRealGoogleAdID()) {
        Error("Failed to obtain Google Advertising ID. This may affect ad tracking accuracy.");
        Error("Please ensure:");
        Error("1. Google Play Services is installed and up to date");
        Error("2. Device has internet connection");
        Error("3. App has necessary permissions");
        SetCachedGAID(std::string(kFallbackGAID), limitAdTracking);
    }
    Debug("Final GAID: " + MaskId(cachedGAID));
}

// Passes three gates in turn: Play Services, the AD_ID permission, then the id itself. A
// std::exception from the bridge does not reach the caller, and the cache is written only after
// the id has been accepted.
bool OppoGameAnalyticsManager::TryGetRealGoogleAdID() {
    try {
        Debug("Attempting to get Google Advertising ID...");
        JavaObjectPtr activity = JavaBridge::CurrentActivity();

        bool available = false;
        try {
            JavaObjectPtr api =
                JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kGoogleApiAvailabilityClass, "getInstance");
            int result = JavaBridge::CallAs<int32_t>(api, "isGooglePlayServicesAvailable", activity);
            Debug("Google Play Services availability result: " + std::to_string(result));
            // 0 is ConnectionResult.SUCCESS. Any other code, or an exception from the check,
            // leaves available false and ends the search.
            if (result == 0) {
                Debug("Google Play Services is available");
                available = true;
            } else {
                Error("Google Play Services not available, error code: " + std::to_string(result));
            }
        } catch (const std::exception& e) {
            Error(std::string("Error checking Google Play Services availability: ") + e.what());
        }
        if (!available) {
            Error("Google Play Services is not available on this device");
            return false;
        }

        // Unlike the gate above, a check that throws counts as granted: the id request below can
        // still fail by itself, whereas a definite denial stops here.
        bool granted = true;
        try {
            int result = JavaBridge::CallStaticAs<int32_t>(platform::kContextCompatClass, "checkSelfPermission",
                                                           activity, "com.google.android.gms.permission.AD_ID");
            // Android's PERMISSION_GRANTED is 0.
            granted = result == 0;
            Debug(std::string("AD_ID permission check result: ") + TrueFalse(granted));
        } catch (const std::exception& e) {
            Error(std::string("Could not check AD_ID permission, assuming granted: ") + e.what());
            granted = true;
        }
        if (!granted) {
            Error("Missing AD_ID permission for accessing Google Advertising ID");
            return false;
        }

        try {
            Debug("Calling Google Play Services to get Advertising ID...");
            JavaObjectPtr info = JavaBridge::CallStaticAs<JavaObjectPtr>(platform::kAdvertisingIdClientClass,
                                                                         "getAdvertisingIdInfo", activity);
            if (!info) {
                Error("AdvertisingIdInfo object is null");
                return false;
            }
            std::string id = JavaBridge::CallAs<std::string>(info, "getId");
            // Both values are read before anything is stored, so a throw here leaves the previous
            // id and flag in place together.
            bool limited = JavaBridge::CallAs<bool>(info, "isLimitAdTrackingEnabled");
            Debug("Advertising ID: " + MaskId(id));
            Debug(std::string("Limit Ad Tracking Enabled: ") + TrueFalse(limited));
            if (id.empty() || id == kFallbackGAID) {
                Error("Received invalid or null Advertising ID");
                return false;
            }
            SetCachedGAID(id, limited);
            Debug("Successfully obtained Google Advertising ID: " + MaskId(id));
            if (limited) Debug("Note: User has enabled 'Limit Ad Tracking'");
            return true;
        } catch (const std::exception& e) {
            std::string message = e.what();
            Error("Exception while getting Advertising ID: " + message);
            // The network hints depend on finding these words in the exception's text; the result
            // is false either way.
            if (message.find("IOException") != std::string::npos ||
                message.find("Connection failure") != std::string::npos) {
                Error("Network connection issue detected. Please check:");
                Error("1. Device has internet connection");
                Error("2. Google Play Services is up to date");
                Error("3. Device time and date are correct");
            }
            return false;
        }
    } catch (const std::exception& e) {
        Error(std::string("Failed to get Google Advertising ID: ") + e.what());
        Error("Stack trace: (not available)");
        return false;
    }
}

// The id and its flag change under one lock, so ReportedGAID cannot pair a new id with the old
// flag.
void OppoGameAnalyticsManager::SetCachedGAID(std::string id, bool limited) {
    std::lock_guard lock(lock_);
    cachedGAID = std::move(id);
    limitAdTracking = limited;
}

// Returns a copy, since a reference would outlast the lock and could be read while SetCachedGAID
// moves a new value in.
std::string OppoGameAnalyticsManager::GAID() const {
    std::lock_guard lock(lock_);
    return cachedGAID;
}

std::string OppoGameAnalyticsManager::PackageName() const {
    std::lock_guard lock(lock_);
    return packageName;
}

bool OppoGameAnalyticsManager::IsLimitAdTracking() const {
    std::lock_guard lock(lock_);
    return limitAdTracking;
}

// Chooses the id that the tracking calls send: the cached one only when consent is stored as 1 and
// tracking is not limited. A missing "Consent" key reads as 0, so the fallback goes out until
// consent is recorded. GAID applies no such filter.
std::string OppoGameAnalyticsManager::ReportedGAID() const {
    bool consent = engine::KeyValueStore::GetInt("Consent", 0) == 1;
    std::lock_guard lock(lock_);
    if (!consent || limitAdTracking) return std::string(kFallbackGAID);
    return cachedGAID;
}

// A value without a case becomes its decimal number rather than a name.
std::string OppoGameAnalyticsManager::SdkText(AdSDK sdk) {
    switch (sdk) {
        case AdSDK::Max: return "Max";
        case AdSDK::Admob: return "Admob";
        case AdSDK::OPPO: return "OPPO";
        case AdSDK::Other: return "Other";
    }
    return std::to_string(static_cast<int>(sdk));
}

// The default serves every value without a case, so a new format is reported as "Interstitial"
// until it gets one.
std::string OppoGameAnalyticsManager::FormatText(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::Banner: return "Banner";
        case AdFormat::AppOpen: return "App Open";
        case AdFormat::Native: return "Native";
        default: return "Interstitial";
    }
}

// A new unit needs its own case: without one its amounts would be labelled "USD", which changes
// what the number means.
std::string OppoGameAnalyticsManager::CurrencyText(Currency currency) {
    switch (currency) {
        case Currency::USD_Cent: return "USD_Cent";
        case Currency::Micro_USD: return "Micro_USD";
        default: return "USD";
    }
}

// revenue goes out unscaled, and the currency text alone tells its unit, so the caller must pass a
// matching pair. A failed bridge call is logged and not passed on, so the caller gets no sign of
// it.
void OppoGameAnalyticsManager::TrackAdExposeRevenue(AdSDK adSdk, AdFormat adFormat, std::string_view adPlacement,
                                                    int revenue, Currency currency) {
    if (!isInitialized) {
        Error("OPPO Analytics not initialized");
        return;
    }
    const std::string sdk = SdkText(adSdk);
    const std::string format = FormatText(adFormat);
    const std::string money = CurrencyText(currency);
    try {
        Debug("Tracking Ad Expose Revenue - SDK: " + sdk + ", Format: " + format + ", Placement: " +
              std::string(adPlacement) + ", Revenue: " + std::to_string(revenue) + ", Currency: " + money);
        // The Java arguments are positional and ordered differently from this method's: the
        // currency precedes the format and the SDK comes last. PackageName and ReportedGAID each
        // release lock_ before returning, so it is not held during the call.
        JavaBridge::CallStaticAs(platform::kTrackUtilsClass, "trackAdExposeRevenue", PackageName(), ReportedGAID(),
                                 int32_t{revenue}, money, format, std::string(adPlacement), sdk);
        Debug("Ad expose revenue tracked successfully");
    } catch (const std::exception& e) {
        Error(std::string("Failed to track ad expose revenue: ") + e.what());
    }
}

// Shared body of the three level events: method is the name called on the Java class, while what
// appears only in log text.
void OppoGameAnalyticsManager::TrackLevel(std::string_view method, std::string_view what, std::string_view level) {
    if (!isInitialized) {
        Error("OPPO Analytics not initialized");
        return;
    }
    std::string lower(what);
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    try {
        Debug("Tracking Game Level " + std::string(what) + " - Level: " + std::string(level));
        JavaBridge::CallStaticAs(platform::kTrackUtilsClass, method, PackageName(), ReportedGAID(), std::string(level));
        Debug("Game level " + lower + " tracked successfully");
    } catch (const std::exception& e) {
        Error("Failed to track game level " + lower + ": " + e.what());
    }
}

void OppoGameAnalyticsManager::TrackGameLevelStart(std::string_view level) {
    TrackLevel("trackGameLevelStart", "Start", level);
}

void OppoGameAnalyticsManager::TrackGameLevelSuccessful(std::string_view level) {
    TrackLevel("trackGameLevelSuccessful", "Successful", level);
}

void OppoGameAnalyticsManager::TrackGameLevelFailed(std::string_view level) {
    TrackLevel("trackGameLevelFailed", "Failed", level);
}

// The amount is in millionths of a dollar: 2500 means 0.0025 USD and is sent as 2500 with
// "Micro_USD".
void OppoGameAnalyticsManager::TrackAdmobAdRevenue(AdFormat adFormat, std::string_view adPlacement,
                                                   int microUsdRevenue) {
    TrackAdExposeRevenue(AdSDK::Admob, adFormat, adPlacement, microUsdRevenue, Currency::Micro_USD);
}

void OppoGameAnalyticsManager::SetPackageName(std::string name) {
    {
        std::lock_guard lock(lock_);
        // Copied rather than moved, because the log line after the locked block still needs name.
        packageName = name;
    }
    Debug("Package name updated to: " + name);
}
