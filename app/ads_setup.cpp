#include "app/ads_setup.h"

#include <cmath>
#include <string_view>

#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/debug_manager.h"
#include "ads/firebase_track.h"
#include "ads/global_properties.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "ads/sdk_switcher.h"
#include "ads/ui_ads.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/ad_screen.h"
#include "platform/desktop_java_classes.h"
#include "platform/mediation_sdk.h"

namespace app {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr float kBannerHeight = 168.f;  // floor(1080 / 6.4)

GameObject& Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    engine::RectTransform& rt = engine::EnsureRect(go);
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

GameObject& Canvas(const std::string& name, int order) {
    engine::EventSystem::EnsureExists();
    GameObject& root = GameObject::Create(name);
    engine::EnsureRect(root);
    root.AddComponent<engine::Canvas>().SetSortingOrder(order);
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::GraphicRaycaster>();
    return root;
}

engine::Text& Label(GameObject& go, const std::string& text, int size) {
    auto& t = go.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(engine::TextAnchor::MiddleCenter);
    t.SetRaycastTarget(false);
    return t;
}

// "name=value,..." over the loaded settings asset; each name must be a field of the asset.
bool ApplyAdsSetting(std::string_view spec, std::string& error) {
    const Rizor::AdsInfoSetting* loaded = Rizor::RizorAdsBase::Setting();
    engine::Json json = (loaded ? *loaded : Rizor::AdsInfoSetting{}).ToJson();
    while (!spec.empty()) {
        const size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        const std::string name(item.substr(0, eq));
        if (eq == std::string_view::npos || !json.contains(name)) {
            error = "--ads-setting: unknown setting \"" + name + "\"";
            return false;
        }
        const std::string value(item.substr(eq + 1));
        engine::Json& field = json[name];
        if (field.is_boolean()) {
            if (value != "true" && value != "false") {
                error = "--ads-setting: " + name + " needs true or false";
                return false;
            }
            field = value == "true";
        } else if (field.is_number()) {
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(number)) {
                error = "--ads-setting: " + name + " needs a number";
                return false;
            }
            if (field.is_number_integer()) field = static_cast<int64_t>(number);
            else field = number;
        } else {
            field = value;
        }
    }
    Rizor::AdsInfoSetting setting;
    setting.FromJson(json);
    Rizor::RizorAdsBase::SetSetting(setting);
    return true;
}

// The banner close button and the forced-interstitial overlay of one scene.
void AddSceneAdsUi() {
    const Rizor::AdsInfoSetting& setting = BaseAdsManager::INSTANCE->AdsInfoSetting;
    GameObject& root = Canvas("UIAds", platform::AdScreen::kBannerOrder + 1);
    UIAds& ui = root.AddComponent<UIAds>();

    const bool top = setting.topBanner;
    GameObject& close = Node("BannerHide", &root, {1.f, top ? 1.f : 0.f},
                             {-60.f, top ? -(kBannerHeight + 45.f) : kBannerHeight + 45.f}, {80.f, 80.f});
    close.AddComponent<engine::ui::Image>().SetColor(Color::FromBytes(30, 30, 30, 220));
    Label(Node("Text", &close, {0.5f, 0.5f}, {0.f, 0.f}, {80.f, 80.f}), "X", 44);
    ui.bannerHideBtn = &close.AddComponent<engine::Button>();

    // The overlay: its first child the fill ring, the second child of its second child the number.
    GameObject& holder = Node("CountDown", &root, {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f});
    GameObject& overlay = Node("Overlay", &holder, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f});
    auto& fill = Node("Fill", &overlay, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f}).AddComponent<engine::ui::Image>();
    fill.SetSprite("circle");
    fill.SetColor(Color::FromBytes(255, 200, 40, 220));
    fill.SetType(engine::ui::Image::Type::Filled);
    fill.SetRaycastTarget(false);
    GameObject& texts = Node("Texts", &overlay, {0.5f, 0.5f}, {0.f, 0.f}, {320.f, 320.f});
    Label(Node("Caption", &texts, {0.5f, 0.5f}, {0.f, 90.f}, {600.f, 60.f}), "Ad in", 40);
    Label(Node("Number", &texts, {0.5f, 0.5f}, {0.f, -10.f}, {300.f, 150.f}), "5", 120);
    overlay.SetActive(false);
    ui.countDown = &holder;
}

// The battle's power-bubble ad button is clickable only while a rewarded ad is ready.
void CheckPowerAdButton() {
    GameObject* power = GameObject::Find("PowerAd");
    if (!power || power->GetComponent<RewardedAdsButtonSelfCheck>()) return;
    auto& check = power->AddComponent<RewardedAdsButtonSelfCheck>();
    check._adButton = power->GetComponent<engine::Button>();
}

void AddBannerBackdrop(bool top) {
    GameObject& root = Canvas("BannerBackdrop", platform::AdScreen::kBannerOrder - 1);
    engine::DontDestroyOnLoad(root);
    GameObject& backdrop = Node("Backdrop", &root, {0.5f, top ? 1.f : 0.f}, {0.f, 0.f}, {1080.f, kBannerHeight});
    engine::EnsureRect(backdrop).SetPivot({0.5f, top ? 1.f : 0.f});
    auto& image = backdrop.AddComponent<engine::ui::Image>();
    image.SetColor(Color::FromBytes(12, 12, 20));
    image.SetRaycastTarget(false);
    image.SetEnabled(false);
    backdrop.AddComponent<Banner>();
}

}  // namespace

bool SetUpAds(const Options& options, std::string& error) {
    if (!options.adsSetting.empty() && !ApplyAdsSetting(options.adsSetting, error)) return false;
    if (!options.adsMode.empty() && !platform::MediationSdk::ApplyBehaviourSpec(options.adsMode, error)) {
        error = "--ads-mode: " + error;
        return false;
    }
    platform::MediationSdk::RegisterConsoleCommand();
    platform::RegisterJavaFailureCommand();

    // The variant is the build's A/B test answer; without one the switch picks the mediation provider.
    const std::string abTestingId = options.adsVariant ? std::string(GlobalProperties::targetId) : std::string();
    SDKSwitcher::Create(abTestingId, options.adsVariant.value_or(""));
    // No loading screen hands over to the game: the start-up app-open chance closes here, and
    // app-open ads show when the game resumes.
    BaseAdsManager::INSTANCE->NotShowOpenAd();
    FirebaseTrack::Init();
    AddBannerBackdrop(BaseAdsManager::INSTANCE->AdsInfoSetting.topBanner);
#if BUBBLE_DEV
    DebugManager::Create();
#endif
    engine::SceneManager::AddSceneLoadedListener([](const std::string& scene) {
        AddSceneAdsUi();
        if (scene == "Battle") CheckPowerAdButton();
    });
    return true;
}

}  // namespace app
