#include "ads/ui_ads.h"

#include "ads/base_ads_manager.h"
#include "core/util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/ad_screen.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"

UIAds& UIAds::Create(bool topBanner) {
    using Common::UiKit::AddImage;
    using Common::UiKit::AddText;
    using Common::UiKit::Rect;
    using engine::Color;
    constexpr float kBannerHeight = 168.f;  // floor(1080 / 6.4)
    engine::EventSystem::EnsureExists();
    engine::GameObject& root = engine::GameObject::Create("UIAds");
    engine::EnsureRect(root);
    root.AddComponent<engine::Canvas>().SetSortingOrder(platform::AdScreen::kBannerOrder + 1);
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::GraphicRaycaster>();
    UIAds& ui = root.AddComponent<UIAds>();

    const float y = kBannerHeight + 45.f;
    engine::Button& close = Common::UiKit::MakeButton("BannerHide", &root, {1.f, topBanner ? 1.f : 0.f},
                                                      {-60.f, topBanner ? -y : y}, {80.f, 80.f}, "", "X", 44);
    close.GetGameObject().GetComponent<engine::ui::Image>()->SetColor(Color::FromBytes(30, 30, 30, 220));
    ui.bannerHideBtn = &close;

    // The overlay: its first child the fill ring, the second child of its second child the number.
    engine::GameObject& holder = Rect("CountDown", &root, {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f});
    engine::GameObject& overlay = Rect("Overlay", &holder, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f});
    auto& fill = AddImage(Rect("Fill", &overlay, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f}), "circle",
                          Color::FromBytes(255, 200, 40, 220));
    fill.SetType(engine::ui::Image::Type::Filled);
    fill.SetRaycastTarget(false);
    engine::GameObject& texts = Rect("Texts", &overlay, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f});
    AddText(Rect("Caption", &texts, {0.5f, 0.5f}, {0.f, 90.f}, {600.f, 60.f}), "Ad in", 40);
    AddText(Rect("Number", &texts, {0.5f, 0.5f}, {0.f, -10.f}, {300.f, 150.f}), "5", 120);
    overlay.SetActive(false);
    ui.countDown = &holder;
    return ui;
}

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
