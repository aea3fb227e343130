#pragma once
// Toasts and the confirm dialog. A toast is a short text under a screen element (by default
// the current screen's canvas) that goes away by itself after `duration` seconds; while a
// text is showing, the same text is not shown again. The confirm dialog is a TipPanel made
// over the current screen on first use.
// A persistent service: its toast timers survive scene switches. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/config_tables.h"
#include "core/singleton.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "ui/tip_panel.h"

namespace Common {

class TipManager final : public GameMain::Singleton<TipManager> {
public:
    static constexpr const char* kTipPanelTemplate = UI::Panel::TipPanel::kLook;
    static constexpr const char* kTipNormalTemplate = "UI/TipNormal";
    static constexpr const char* AssetPath = "UI";
    // Registers the toast and dialog looks under the paths above unless they are registered.
    static void RegisterDefaultTemplates();
    // Provides the toast service (Common::IToastService) the layers below reach.
    static void ProvideToasts();

    void ShowTip(const std::string& text, engine::Ref<engine::GameObject> parent);
    // A toast that stays until task has ended. A failing task's failure passes on to the
    // caller, and its toast goes all the same.
    engine::Task<> ShowWaitTip(std::string text, engine::Ref<engine::GameObject> parent, engine::Task<> task);
    void ShowSecondaryConfirm(const ::Config::TipsParam& tipsParam);
    void ShowSecondaryConfirm(const std::string& text, engine::Ref<engine::GameObject> parent,
                              std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback);
    void LoadPrefab();

    bool IsShowing(const std::string& text) const { return tipTextDic.count(text) != 0; }

    float duration = 2.f;
    std::string tipNormalPrefab = kTipNormalTemplate;
    std::map<std::string, engine::Ref<engine::GameObject>> tipTextDic;
    engine::Ref<UI::Panel::TipPanel> tipPanel;

protected:
    void Awake() override;

private:
    bool MakeToast(const std::string& text, engine::GameObject* parent);
    void RemoveToast(const std::string& text);
    engine::Task<> ToastTimer(std::string text);
};

}  // namespace Common
