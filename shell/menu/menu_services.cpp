/*
 * Holds the code behind the menu's services: names for the features, the start of a level through
 * the shared battle data, and a local sign-in flag with listeners. GoogleLogin and Logout change
 * the flag first and call Notify after, so a listener runs when the new state is already set.
 */
#include "shell/menu/menu_services.h"

#include <algorithm>

#include "core/global.h"
#include "engine/base/log.h"
#include "ui/util.h"

namespace Shell {

const char* MenuFeatureName(MenuFeature feature) {
    switch (feature) {
        case MenuFeature::DailyBonus: return "DailyBonus";
        case MenuFeature::LuckyWheel: return "LuckyWheel";
        case MenuFeature::StageRewards: return "StageRewards";
        case MenuFeature::DailyTask: return "DailyTask";
        case MenuFeature::Shop: return "Shop";
        case MenuFeature::DailyChallenge: return "DailyChallenge";
        case MenuFeature::Plant: return "Plant";
        case MenuFeature::WowChallenge: return "WowChallenge";
        case MenuFeature::CollectBubbles: return "CollectBubbles";
        case MenuFeature::PenguinComeHome: return "PenguinComeHome";
        case MenuFeature::PenguinComeHomeRacing: return "PenguinComeHomeRacing";
        case MenuFeature::GuardBubblePlanet: return "GuardBubblePlanet";
        case MenuFeature::Garden: return "Garden";
        case MenuFeature::Health: return "Health";
        case MenuFeature::CloudSave: return "CloudSave";
    }
    // Reached only by a value with no case above, such as an integer cast to the enum.
    return "Unknown";
}

void IMenuFeatures::OpenLevel(int levelId) {
    // Level and mode go into the shared battle data before the load, because LoadBattle is given
    // neither.
    Common::Global::BattleData::levelId = levelId;
    Common::Global::BattleData::GameMode = 0;
    Common::Util::LoadBattle(false);
}

void IAccount::GoogleLogin() {
    // A repeated sign-in ends here, so listeners hear changes only: two calls in a row give one
    // Notify(true).
    if (signedIn_) return;
    signedIn_ = true;
    engine::Log::Info("[Account] signed in as the local player");
    Notify(true);
}

void IAccount::Logout() {
    if (!signedIn_) return;
    signedIn_ = false;
    Notify(false);
}

int IAccount::AddListener(std::function<void(bool)> listener) {
    const int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void IAccount::RemoveListener(int token) {
    // An unknown token removes nothing. Tokens count upward, so a removed one is not handed to a
    // later listener.
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void IAccount::Notify(bool signedIn) {
    // The copy lets a listener add or remove entries during the loop without invalidating it. One
    // removed midway is still called this round, and one added waits for the next.
    const auto snapshot = listeners_;
    for (const auto& [token, listener] : snapshot)
        if (listener) listener(signedIn);
}

}  // namespace Shell
