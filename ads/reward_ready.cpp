/*
 * Counts frames and periodically copies the provider's rewarded-ad readiness onto the button.
 */
#include "ads/reward_ready.h"

#include "engine/object/game_object.h"
#include "engine/ui/button.h"

void RewardReady::Start() {
    if (auto* button = GetGameObject().GetComponent<engine::Button>()) button->SetInteractable(false);
}

void RewardReady::Update() {
    // Ninety calls raise count from 0 to 90; the next resets it.
    if (count >= 90) {
        count = 0;
        if (auto* button = GetGameObject().GetComponent<engine::Button>())
            button->SetInteractable(BaseAdsManager::INSTANCE->RewardedAdsIsReady());
        return;
    }
    ++count;
}
