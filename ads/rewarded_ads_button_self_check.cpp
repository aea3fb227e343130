/*
 * Accumulates frame time and, past a threshold, copies the provider's rewarded-ad readiness onto
 * the held button.
 */
#include "ads/rewarded_ads_button_self_check.h"

#include "ads/base_ads_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"

void RewardedAdsButtonSelfCheck::Start() {
    if (!_adButton.Live()) _adButton = GetGameObject().GetComponent<engine::Button>();
    CheckRewardedAds();
}

void RewardedAdsButtonSelfCheck::CheckRewardedAds() {
    if (engine::Button* button = _adButton.Get()) button->SetInteractable(BaseAdsManager::INSTANCE->RewardedAdsIsReady());
}

void RewardedAdsButtonSelfCheck::Update() {
    if (!_adButton.Live()) {
        engine::Log::Warning("_adButton not detected.");
        return;
    }
    _adButtonInteractCheckTime += engine::Time::DeltaTime();
    // The comparison is strict: at 0.5 s a frame, the fourth frame reaches 2.0 and waits, the
    // fifth checks at 2.5, and the surplus is dropped.
    if (_adButtonInteractCheckTime > _adButtonInteractCheckTimeThreshold) {
        _adButtonInteractCheckTime = 0.f;
        CheckRewardedAds();
    }
}
