#include "core/global.h"

#include "engine/base/log.h"

namespace Common {

Global::Hooks& Global::GetHooks() {
    static Hooks hooks;
    return hooks;
}

void Global::ResetBattleData() {
    BattleData::GameMode = 0;
    BattleData::freeBomb = false;
    BattleData::twoRocket = false;
    BattleData::addSlot = false;
    BattleData::addBall = false;
}

void Global::ResetBattleResult() {
    BattleResult::starCount = 0;
    BattleResult::levelId = 0;
}

void Global::RewardAdsCommonMethod(std::function<void()> callback, engine::Ref<engine::GameObject> parent) {
    Hooks& hooks = GetHooks();
    bool ready = hooks.rewardedAdsIsReady && hooks.rewardedAdsIsReady() && hooks.showGetMoneyAd;
    if (!ready) {
        constexpr std::string_view kLoading = "The Ad is loading. Please try again later.";
        if (hooks.showTip)
            hooks.showTip(kLoading, parent);
        else
            engine::Log::Info(std::string("[Global] ") + std::string(kLoading));
        return;
    }
    hooks.showGetMoneyAd([callback = std::move(callback)] {
        if (callback) callback();
    });
}

}  // namespace Common
