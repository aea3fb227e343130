#include "features/daily_common/daily_panel_kit.h"

#include "core/services.h"
#include "engine/render/camera.h"
#include "engine/render/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "ui/reward_services.h"

namespace Daily {

engine::GameObject& CopyView(const engine::GameObject& view, engine::GameObject* parent) {
    engine::GameObject& copy = engine::GameObject::Create(view.Name(), parent);
    copy.SetActive(view.IsActiveSelf());
    const engine::Transform& from = view.GetTransform();
    if (const auto* rect = view.GetComponent<engine::RectTransform>()) {
        engine::RectTransform& to = engine::EnsureRect(copy);
        to.SetAnchors(rect->AnchorMin(), rect->AnchorMax());
        to.SetPivot(rect->Pivot());
        to.SetSizeDelta(rect->SizeDelta());
        to.SetAnchoredPosition(rect->AnchoredPosition());
    } else {
        copy.GetTransform().SetLocalPosition(from.LocalPosition());
    }
    copy.GetTransform().SetLocalScale(from.LocalScale());
    copy.GetTransform().SetLocalEulerZ(from.LocalEulerZ());
    if (const auto* image = view.GetComponent<engine::ui::Image>()) {
        auto& to = copy.AddComponent<engine::ui::Image>();
        to.SetSprite(image->Sprite());
        to.SetColor(image->GetColor());
        to.SetType(image->GetType());
        to.SetFillAmount(image->FillAmount());
        to.SetPreserveAspect(image->PreserveAspect());
        to.SetRaycastTarget(false);
    }
    if (const auto* text = view.GetComponent<engine::Text>()) {
        auto& to = copy.AddComponent<engine::Text>();
        to.SetText(text->GetText());
        to.SetFontSize(text->FontSize());
        to.SetFontStyle(text->GetFontStyle());
        to.SetAlignment(text->Alignment());
        to.SetColor(text->GetColor());
        to.SetHorizontalOverflow(text->HorizontalOverflow());
        to.SetRaycastTarget(false);
    }
    for (int i = 0; i < from.ChildCount(); ++i) CopyView(from.GetChild(i).GetGameObject(), &copy);
    return copy;
}

void ShowRewardSlot(engine::GameObject* slot, engine::ui::Image* icon, engine::Text* amount, int code, int number,
                    std::string_view format) {
    if (slot) slot->SetActive(code > 0);
    if (code <= 0) return;
    if (icon) {
        const std::string sprite = Common::Services::Get<UI::IRewardArt>().RewardSprite(code);
        icon->SetSprite(sprite.empty() ? (code == 1 ? "icon_coin" : "star") : sprite);
    }
    if (amount) amount->SetText(engine::Localization::Format(format, {std::to_string(number)}));
}

std::string Tr(std::string_view key) { return engine::Localization::Get(key); }
std::string Tr(std::string_view key, std::initializer_list<std::string_view> args) {
    return engine::Localization::Get(key, args);
}

void LabelCountdown::Start(engine::Component& owner, engine::Ref<engine::Text> label, int seconds,
                           std::function<std::string(int)> text, std::function<void()> onEnd) {
    Stop();
    routine_ = owner.StartRoutine([label, seconds, text = std::move(text), onEnd = std::move(onEnd)]() -> engine::Task<> {
        for (int left = seconds; left >= 0; --left) {
            if (engine::Text* t = label.Get()) t->SetText(text(left));
            co_await engine::Delay(1000);
        }
        if (onEnd) onEnd();
    });
}

void LabelCountdown::Stop() {
    if (routine_.IsRunning()) engine::StopRoutine(routine_);
    routine_ = {};
}

bool OfferRewardedAd(Common::AdRewardType type, std::function<void()> onPaid) {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) return false;
    ads.ShowRewardAds(type, std::move(onPaid));
    return true;
}

void BuildPanelScene(const std::function<void()>& show) {
    engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.SetBackgroundColor(engine::Color::FromBytes(46, 92, 150));
    engine::EventSystem::EnsureExists();
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<engine::GraphicRaycaster>();
    Common::PanelManager::Instance().Init(canvas);
    show();
}

}  // namespace Daily
