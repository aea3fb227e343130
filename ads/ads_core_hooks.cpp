/*
 * Fills the core's hook slots with lambdas that capture nothing and look up INSTANCE when called,
 * so installing again just assigns equal hooks and a later change of provider needs none.
 */
#include "ads/ads_core_hooks.h"

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "core/save.h"

namespace ads {

void InstallCoreHooks() {
    Common::Save::GetHooks().currentLevelChanged = [](int level) { BaseAdsManager::INSTANCE->SetCurrentLevel(level); };
    auto& hooks = Common::Global::GetHooks();
    hooks.rewardedAdsIsReady = [] { return BaseAdsManager::INSTANCE->RewardedAdsIsReady(); };
    hooks.showGetMoneyAd = [](std::function<void()> onPaid) {
        BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::GetMoney, std::move(onPaid));
    };
}

}  // namespace ads
