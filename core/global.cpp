/*
 * Resets part of the shared battle state between battles and offers rewarded ads through the ad
 * and toast services.
 */
#include "core/global.h"

#include "core/ad_service.h"
#include "core/services.h"
#include "core/toast_service.h"

namespace Common {

void Global::ResetBattleData() {
    BattleData::GameMode = GameMode::Normal;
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
    IAdService& ads = Services::Get<IAdService>();
    // When no ad is ready the callback is dropped, neither run nor queued, so the player has to
    // ask again.
    if (!ads.RewardedAdsIsReady()) {
        Services::Get<IToastService>().ShowTip("The Ad is loading. Please try again later.", parent);
        return;
    }
    // The callback moves into the closure because the ad finishes after this method has returned.
    ads.ShowRewardAds(AdRewardType::GetMoney, [callback = std::move(callback)] {
        if (callback) callback();
    });
}

}  // namespace Common
