#include "ads/ui_ads.h"

#include "ads/base_ads_manager.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"

void UIAds::Start() {
    // A banner already on screen (shown as this scene loaded) keeps its close button.
    const BaseAdsManager& ads = *BaseAdsManager::INSTANCE;
    OpenBtn(ads.AdsInfoSetting.preinstalledSp && ads.IsBannerShown());
    BaseAdsManager::INSTANCE->uiAds = this;
    if (engine::Button* button = bannerHideBtn.Get()) button->onClick.SetListener([this] { OnClickBannerHide(); });
}

void UIAds::OpenBtn(bool active) {
    if (engine::Button* button = bannerHideBtn.Get()) button->GetGameObject().SetActive(active);
}

void UIAds::OnClickBannerHide() {
    BaseAdsManager::INSTANCE->HideBanner(true);
    OpenBtn(false);
    StartRoutine(ReopenBanner());
}

engine::Task<> UIAds::ReopenBanner() {
    co_await engine::Delay(static_cast<int>(BaseAdsManager::BANNER_ADS * 1000.f));
    BaseAdsManager::INSTANCE->ShowBanner(true);
    OpenBtn(true);
}
