#include "ui/tip_manager.h"

#include <exception>

#include "core/global.h"
#include "core/services.h"
#include "core/toast_service.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/util.h"

namespace Common {

namespace {
engine::GameObject* MainMenuObject() {
    auto* main = dynamic_cast<engine::Component*>(engine::ObjectRegistry::Resolve(Global::Object::main.Id()));
    return main && !main->IsMarkedForDestroy() ? &main->GetGameObject() : nullptr;
}
}  // namespace

void TipManager::RegisterDefaultTemplates() {
    using engine::Vec2;
    if (!engine::Templates::Has(kTipNormalTemplate)) {
        engine::Templates::Register(kTipNormalTemplate, [](engine::GameObject* parent) -> engine::GameObject& {
            engine::GameObject& go = UiKit::Rect("TipNormal", parent, {0.5f, 0.5f}, {0.f, 0.f}, {760.f, 120.f});
            UiKit::AddImage(go, "panel_dark").SetRaycastTarget(false);
            UiKit::AddText(UiKit::Stretch("Text", &go), "", 44);
            return go;
        });
    }
    if (!engine::Templates::Has(kTipPanelTemplate)) {
        engine::Templates::Register(kTipPanelTemplate, [](engine::GameObject* parent) -> engine::GameObject& {
            engine::GameObject& go = UiKit::Stretch("TipPanel", parent);
            auto& panel = go.AddComponent<UI::Panel::TipPanel>();
            engine::GameObject& dim = UiKit::Stretch("Dim", &go);
            UiKit::AddImage(dim, "white", engine::Color{0.f, 0.f, 0.f, 0.6f});
            engine::GameObject& popup = UiKit::Rect("Popup", &go, {0.5f, 0.5f}, {0.f, 0.f}, {860.f, 640.f});
            UiKit::AddImage(popup, "panel");
            engine::GameObject& icon = UiKit::Rect("Icon", &popup, {0.5f, 1.f}, {0.f, -130.f}, {160.f, 160.f});
            engine::GameObject& text = UiKit::Rect("Text", &popup, {0.5f, 0.5f}, {0.f, 10.f}, {760.f, 200.f});
            panel.icon = &UiKit::AddImage(icon, "icon_check");
            panel.tipText = &UiKit::AddText(text, "", 44, engine::Color::FromBytes(90, 60, 30));
            panel.confirmBtn = &UiKit::MakeButton("Confirm", &popup, {0.5f, 0.f}, {180.f, 110.f}, {300.f, 120.f},
                                                  "button_green", "OK");
            panel.cancelBtn = &UiKit::MakeButton("Cancel", &popup, {0.5f, 0.f}, {-180.f, 110.f}, {300.f, 120.f},
                                                 "button_gray", "Cancel");
            panel.popup = &popup;
            panel.dim = &dim;
            return go;
        });
    }
}

namespace {
class Toasts final : public IToastService {
public:
    void ShowTip(std::string_view text, engine::Ref<engine::GameObject> parent) override {
        TipManager::Instance().ShowTip(std::string(text), parent);
    }
};
}  // namespace

void TipManager::ProvideToasts() {
    if (!Services::IsProvided<IToastService>()) Services::Provide<IToastService, Toasts>();
}

void TipManager::Awake() {
    GameMain::Singleton<TipManager>::Awake();
    if (!IsInstance()) return;
    RegisterDefaultTemplates();
}

bool TipManager::MakeToast(const std::string& text, engine::GameObject* parent) {
    engine::GameObject* toast = engine::Templates::Instantiate(tipNormalPrefab, parent);
    if (!toast) return false;
    if (toast->GetTransform().ChildCount() > 0) {
        if (auto* label = toast->GetTransform().GetChild(0).GetGameObject().GetComponent<engine::Text>()) {
            label->SetText(text);
        }
    }
    tipTextDic[text] = toast;
    return true;
}

void TipManager::RemoveToast(const std::string& text) {
    auto it = tipTextDic.find(text);
    if (it == tipTextDic.end()) return;
    engine::Ref<engine::GameObject> toast = it->second;
    tipTextDic.erase(it);
    if (engine::GameObject* go = toast.Get(); go && !go->IsMarkedForDestroy()) engine::Destroy(*go);
}

void TipManager::ShowTip(const std::string& text, engine::Ref<engine::GameObject> parent) {
    if (IsShowing(text)) return;
    if (!MakeToast(text, parent.Get())) return;
    engine::Spawn(*this, ToastTimer(text)).Forget();
}

engine::Task<> TipManager::ToastTimer(std::string text) {
    co_await engine::Delay(static_cast<int>(duration * 1000.f));
    RemoveToast(text);
}

engine::Task<> TipManager::ShowWaitTip(std::string text, engine::Ref<engine::GameObject> parent, engine::Task<> task) {
    if (IsShowing(text)) co_return;
    MakeToast(text, parent.Get());
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    // The toast goes whatever the task did, so its text is not blocked for good.
    RemoveToast(text);
    if (failure) std::rethrow_exception(failure);
}

void TipManager::LoadPrefab() {
    if (!tipPanel.IsLive()) {
        engine::GameObject* go = engine::Templates::Instantiate(tipPanelPrefab, MainMenuObject());
        if (!go) return;
        tipPanel = go->GetComponent<UI::Panel::TipPanel>();
        if (!tipPanel.IsLive()) {
            engine::Log::Error(tipPanelPrefab + " has no TipPanel");
            engine::Destroy(*go);
            return;
        }
    }
    tipPanel->Hide();
}

void TipManager::ShowSecondaryConfirm(const ::Config::TipsParam& p) {
    ShowSecondaryConfirm(p.text, p.parent, p.sprite, p.callback);
}

void TipManager::ShowSecondaryConfirm(const std::string& text, engine::Ref<engine::GameObject> parent,
                                      std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback) {
    LoadPrefab();
    if (UI::Panel::TipPanel* panel = tipPanel.IsLive() ? tipPanel.Get() : nullptr) {
        panel->Show(text, parent, std::move(sprite), std::move(callback));
    }
}

}  // namespace Common
