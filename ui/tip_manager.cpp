/*
 * Shows short toasts and one shared confirm dialog. tipTextDic holds each showing toast under its
 * text, and an entry blocks the same text until RemoveToast takes it out, after a timer for
 * ShowTip or at the end of a task for ShowWaitTip. The dialog is made by LoadPrefab when no live
 * one exists, then filled and opened by the panel itself.
 */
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
#include "engine/ui/ui_look.h"
#include "ui/reward_services.h"
#include "ui/util.h"

namespace Common {

namespace {
// A toast without a parent of its own shows over the current screen.
engine::GameObject* ToastParent(const engine::Ref<engine::GameObject>& parent) {
    // A parent already marked for destruction counts as none, so the toast goes to the current
    // screen instead.
    engine::GameObject* go = parent.Get();
    return go && !go->IsMarkedForDestroy() ? go : UI::CurrentScreenCanvas();
}
}  // namespace

void TipManager::RegisterDefaultTemplates() {
    for (const char* look : {kTipNormalTemplate, kTipPanelTemplate}) {
        // A look registered earlier under the same path is kept.
        if (!engine::Templates::Has(look)) engine::ui::RegisterLook(look);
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
    // A toast service that is already provided stays in place.
    if (!Services::IsProvided<IToastService>()) Services::Provide<IToastService, Toasts>();
}

void TipManager::Awake() {
    GameMain::Singleton<TipManager>::Awake();
    // A second copy that did not become the singleton's instance stops here.
    if (!IsInstance()) return;
    RegisterDefaultTemplates();
}

// False means that no toast was built and the map is unchanged. The label is looked for on the
// first child only; a look without one still shows and is still tracked.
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
    // Copied out because erase invalidates the iterator. The toast may have gone already with its
    // parent, yet its entry must still leave the map or the text would stay blocked.
    engine::Ref<engine::GameObject> toast = it->second;
    tipTextDic.erase(it);
    if (engine::GameObject* go = toast.Get(); go && !go->IsMarkedForDestroy()) engine::Destroy(*go);
}

void TipManager::ShowTip(const std::string& text, engine::Ref<engine::GameObject> parent) {
    if (IsShowing(text)) return;
    if (!MakeToast(text, ToastParent(parent))) return;
    // The timer starts only for a toast that was made, so each entry added here has a timer to
    // remove it.
    engine::Spawn(*this, ToastTimer(text)).Forget();
}

// The text is taken by value because the coroutine outlives the caller's string. With the default
// duration of 2 the wait is 2000 ms.
engine::Task<> TipManager::ToastTimer(std::string text) {
    co_await engine::Delay(static_cast<int>(duration * 1000.f));
    RemoveToast(text);
}

engine::Task<> TipManager::ShowWaitTip(std::string text, engine::Ref<engine::GameObject> parent, engine::Task<> task) {
    if (IsShowing(text)) co_return;
    // The result is not checked: the task is awaited even if no toast could be made, and
    // RemoveToast then finds nothing to remove.
    MakeToast(text, ToastParent(parent));
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        // Held back so that the toast is removed before the failure reaches the caller.
        failure = std::current_exception();
    }
    // The toast goes whatever the task did, so its text is not blocked for good.
    RemoveToast(text);
    if (failure) std::rethrow_exception(failure);
}

void TipManager::LoadPrefab() {
    // The handle is also not live after the panel was destroyed, for example together with the
    // canvas it was made under; a new one is then built.
    if (!tipPanel.Live()) {
        tipPanel = CreatePanel<UI::Panel::TipPanel>(UI::CurrentScreenCanvas());
        if (!tipPanel.Live()) return;
    }
    tipPanel->Hide();
}

void TipManager::ShowSecondaryConfirm(const ::Config::TipsParam& p) {
    ShowSecondaryConfirm(p.text, p.parent, p.sprite, p.callback);
}

void TipManager::ShowSecondaryConfirm(const std::string& text, engine::Ref<engine::GameObject> parent,
                                      std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback) {
    LoadPrefab();
    // Without a panel the request is dropped and the callback does not run.
    if (UI::Panel::TipPanel* panel = tipPanel.Live() ? tipPanel.Get() : nullptr) {
        panel->Show(text, parent, std::move(sprite), std::move(callback));
    }
}

}  // namespace Common
