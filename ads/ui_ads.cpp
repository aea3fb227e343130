/*
 * Builds the ad overlay object of one scene and runs the cycle that takes the banner away and
 * brings it back. Create only prepares the object and binds its parts by name; registration with
 * the ad manager and the click wiring wait for Start.
 */
#include "ads/ui_ads.h"

#include "ads/base_ads_manager.h"
#include "core/button_wiring.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"

UIAds& UIAds::Create(bool topBanner) {
    engine::EventSystem::EnsureExists();
    engine::GameObject* look = engine::ui::InstantiateLook("UI/UIAds");
    engine::GameObject& root = look ? *look : engine::GameObject::Create("UIAds");
    UIAds& ui = root.AddComponent<UIAds>();
    engine::ui::Bind(ui.bannerHideBtn, root, "BannerHide");
    engine::ui::Bind(ui.countDown, root, "CountDown");
    if (topBanner && ui.bannerHideBtn.Live()) {
        // Under a top banner, mirrored from the bottom placement.
        engine::RectTransform& rt = engine::EnsureRect(ui.bannerHideBtn->GetGameObject());
        const engine::Vec2 pos = rt.AnchoredPosition();
        // Both anchors move to the top right corner and y changes sign, so a button 120 units
        // above the bottom edge ends up 120 below the top one, with x unchanged.
        rt.SetAnchors({1.f, 1.f}, {1.f, 1.f});
        rt.SetAnchoredPosition({pos.x, -pos.y});
    }
    return ui;
}

void UIAds::Start() {
    // A banner already on screen (shown as this scene loaded) keeps its close button.
    const BaseAdsManager& ads = *BaseAdsManager::INSTANCE;
    OpenBtn(ads.AdsInfoSetting.preinstalledSp && ads.IsBannerShown());
    BaseAdsManager::INSTANCE->uiAds = this;
    Common::RewireButton(bannerHideBtn, *this, [this] { OnClickBannerHide(); });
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
    // BANNER_ADS is in seconds and Delay takes milliseconds: 2.5 would wait 2500, and the cast
    // drops any fraction left over.
    co_await engine::Delay(static_cast<int>(BaseAdsManager::BANNER_ADS * 1000.f));
    BaseAdsManager::INSTANCE->ShowBanner(true);
    OpenBtn(true);
}
