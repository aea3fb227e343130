/*
 * Attaches readiness components to two kinds of rewarded-ad button in the Battle scene and leaves
 * other scenes alone.
 */
#include "ads/rewarded_ad_buttons.h"

#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"

void WatchRewardedAdButtons(std::string_view scene) {
    if (scene != "Battle") return;
    if (engine::GameObject* power = engine::GameObject::Find("PowerAd");
        power && !power->GetComponent<RewardedAdsButtonSelfCheck>()) {
        // The handle is set after AddComponent; Start looks the button up itself if it is still
        // not live.
        auto& check = power->AddComponent<RewardedAdsButtonSelfCheck>();
        check._adButton = power->GetComponent<engine::Button>();
    }
    // Found while hidden too: it shows only once the shots run low.
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>(true)) {
        engine::GameObject& more = button->GetGameObject();
        // Several buttons may share this name; each gets its own check.
        if (more.Name() == "AddBubblesAd" && !more.GetComponent<RewardReady>()) more.AddComponent<RewardReady>();
    }
}
