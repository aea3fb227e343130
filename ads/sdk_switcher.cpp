/*
 * Chooses the ad provider as the switch wakes and adds it as a component beside itself. Create
 * passes the ids through function-local statics, which Awake copies into the component before
 * comparing them. Awake then makes the object persistent, adds at most one provider and starts a
 * delayed log of the ids.
 */
#include "ads/sdk_switcher.h"

#include "ads/global_properties.h"
#include "ads/max_ads_manager.h"
#include "ads/overseas_ads_manager.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"

namespace {
// The ids a switch made by Create wakes with (Awake runs inside AddComponent).
std::string& PendingId() {
    static std::string id;
    return id;
}
std::string& PendingVariant() {
    static std::string variant;
    return variant;
}
bool& HasPending() {
    static bool pending = false;
    return pending;
}
}  // namespace

SDKSwitcher& SDKSwitcher::Create(std::string abTestingId, std::string abTestingVariantId) {
    // The switch acts as it wakes, so its ids must be there before AddComponent returns.
    engine::GameObject& object = engine::GameObject::Create("SDKSwitcher");
    PendingId() = std::move(abTestingId);
    PendingVariant() = std::move(abTestingVariantId);
    // Raised only around AddComponent, so a switch that wakes by another route keeps the ids
    // already in its own fields.
    HasPending() = true;
    SDKSwitcher& switcher = object.AddComponent<SDKSwitcher>();
    HasPending() = false;
    return switcher;
}

// Removes either provider found on this object, so the variant choice that follows starts without
// one; absent components are skipped.
void SDKSwitcher::CheckAdsManagerAndCleanAll() {
    if (auto* max = GetGameObject().GetComponent<MAXAdsManager>()) {
        max->SetEnabled(false);
        engine::Destroy(*max);
    }
    if (auto* bridge = GetGameObject().GetComponent<OverseasAdsManager>()) {
        bridge->SetEnabled(false);
        engine::Destroy(*bridge);
    }
}

void SDKSwitcher::Awake() {
    if (HasPending()) {
        _abTestingId = PendingId();
        _abTestingVariantId = PendingVariant();
    }
    engine::DontDestroyOnLoad(GetGameObject());
    // The variant counts only when the test id matches. A matching id with an unknown variant
    // still removes existing providers and adds none.
    if (_abTestingId == GlobalProperties::targetId) {
        CheckAdsManagerAndCleanAll();
        if (_abTestingVariantId == GlobalProperties::oppo) {
            GetGameObject().AddComponent<OverseasAdsManager>().SetEnabled(true);
            engine::Log::Info("test Oppo");
        }
        if (_abTestingVariantId == GlobalProperties::max) {
            GetGameObject().AddComponent<MAXAdsManager>().SetEnabled(true);
            engine::Log::Info("test MAX");
        }
    } else {
        // An empty id and a set id that differs from the target both end here, whatever the
        // variant says.
        engine::Log::Info("Remote Dont Have TargetId");
        if (engine::GameObject* i = icon.Get()) i->SetActive(false);
        engine::Log::Info("test MAX");
        GetGameObject().AddComponent<MAXAdsManager>().SetEnabled(true);
    }
    StartRoutine(LogIdsLater());
}

engine::Task<> SDKSwitcher::LogIdsLater() {
    co_await engine::Delay(1000);
    // The ids are read after the delay, so the line shows their values at that moment.
    engine::Log::Info("abTestingId " + _abTestingId + "abTestingVariantId " + _abTestingVariantId);
}
