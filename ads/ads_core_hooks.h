#pragma once
// Points the core's advertising hooks at BaseAdsManager::INSTANCE:
// - Save::Hooks::currentLevelChanged -> INSTANCE->SetCurrentLevel (a first win),
// - Global::Hooks::rewardedAdsIsReady / showGetMoneyAd -> RewardedAdsIsReady and
//   ShowRewardAds(GetMoney, ...) for Global::RewardAdsCommonMethod.
// Every ad manager's creation step installs them; the program also calls this at start-up
// so a first win before any ad call still reaches the ad service.

namespace ads {

void InstallCoreHooks();

}  // namespace ads
