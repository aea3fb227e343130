/*
 * Finds or makes the tip manager and opens a level's tip panel under it. ShowLevelStartTip takes
 * the manager from Instance, or creates one over a canvas, and passes on the level id;
 * ShowNewbiePanel then builds the panel from its template and starts it. InstallLevelStartTips has
 * to run before that, since a level without a registered template opens nothing.
 */
#include "battle/presentation/newbie_tips_manager.h"

#include <string>

#include "battle/battle_services.h"
#include "battle/presentation/newbie_guide_base_panel.h"
#include "battle/presentation/newbie_tip_templates.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "ui/util.h"

namespace Battle {

NewbieTipsManager* NewbieTipsManager::Instance() {
    if (mInstance.Live()) return mInstance.Get();
    NewbieTipsManager* found = engine::FindObjectOfType<NewbieTipsManager>(true);
    // A failed search stores null, so the next call searches again.
    mInstance = found;
    return found;
}

NewbieTipsManager& NewbieTipsManager::Create(engine::GameObject& parent) {
    engine::GameObject* look = engine::ui::InstantiateLook("UI/NewbieTipsManager", &parent);
    engine::GameObject& root = look ? *look : engine::GameObject::Create("NewbieTipsManager", &parent);
    auto& manager = root.AddComponent<NewbieTipsManager>();
    engine::Ref<engine::GameObject> mask;
    // Without the look or its Mask node, the new manager's mask is not set here.
    if (look && engine::ui::Bind(mask, root, "Mask")) manager.mask = mask;
    return manager;
}

NewbieGuideBasePanel* NewbieTipsManager::ShowNewbiePanel(int levelId) {
    const std::string path = kTemplatePrefix + std::to_string(levelId);
    if (!engine::Templates::Has(path)) return nullptr;
    engine::GameObject* go = engine::Templates::Instantiate(path, &GetGameObject());
    if (!go) return nullptr;
    go->SetActive(true);
    auto* panel = go->GetComponent<NewbieGuideBasePanel>();
    if (!panel) {
        engine::Log::Error("Tip template " + path + " has no NewbieGuideBasePanel at its root");
        // Removes the useless copy from under the manager. The bare object that BuildTip returns
        // for a missing look ends here too.
        engine::Destroy(*go);
        return nullptr;
    }
    // Create runs before Show, on each new copy.
    panel->Create();
    panel->Show();
    return panel;
}

void NewbieTipsManager::ShowMask() {
    engine::SetActive(mask, true);
}

void NewbieTipsManager::HideMask() {
    engine::SetActive(mask, false);
}

void InstallLevelStartTips() { RegisterLevelStartTipTemplates(); }

void ShowLevelStartTip(int levelId) {
    NewbieTipsManager* m = NewbieTipsManager::Instance();
    // A scene without its own manager gets one over its first canvas.
    if (!m) {
        if (auto* canvas = engine::FindObjectOfType<engine::Canvas>()) m = &NewbieTipsManager::Create(canvas->GetGameObject());
    }
    if (m) m->ShowNewbiePanel(levelId);
}

}  // namespace Battle
