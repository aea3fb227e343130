/*
 * Adapts the calls of Common::IAdService to BaseAdsManager::INSTANCE, which is looked up again on
 * each call, so the one registered adapter need not be replaced when the provider changes.
 * AbDifficulty alone goes elsewhere, to the core's switches.
 */
#include "ads/ad_service_provider.h"

#include "ads/base_ads_manager.h"
#include "core/ad_service.h"
#include "core/services.h"

namespace ads {

namespace {

class GameAdService final : public Common::IAdService {
public:
    bool RewardedAdsIsReady() override { return BaseAdsManager::INSTANCE->RewardedAdsIsReady(); }
    void ShowRewardAds(Common::AdRewardType type, std::function<void()> onPaid) override {
        BaseAdsManager::INSTANCE->ShowRewardAds(type, std::move(onPaid));
    }
    void SetCurrentLevel(int curLevelId) override { BaseAdsManager::INSTANCE->SetCurrentLevel(curLevelId); }
    int AdStartLevel() override { return BaseAdsManager::INSTANCE->ReturnADStartLvl(); }
    void ShowNormalInterstitial() override { BaseAdsManager::INSTANCE->ShowNormalInterstitial(); }
    int AbDifficulty() override { return Common::Global::abSwitches.abDifficulty; }
};

}  // namespace

void ProvideAdService() {
    // A service already provided, of whatever class, is kept, so repeated creation steps register
    // nothing twice.
    if (!Common::Services::IsProvided<Common::IAdService>())
        Common::Services::Provide<Common::IAdService, GameAdService>();
}

}  // namespace ads
