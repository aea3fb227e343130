/*
 * Makes a mask object from a template and binds a delayed task to it that destroys the object
 * again, so callers only choose the time.
 */
#include "battle/presentation/mask_panel.h"

#include "battle/bubbles/prefab_map.h"
#include "engine/object/templates.h"
#include "engine/task/task.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"

namespace Battle {

void MaskPanel::RegisterTemplate() {
    if (!engine::Templates::Has(kTemplate)) engine::ui::RegisterLook(kTemplate);
}

MaskPanel* MaskPanel::Show(float duration, engine::GameObject* parent) {
    // A path set in the current map wins; without a map, or with an empty maskPanel, the built-in
    // template is used.
    const PrefabMap* map = PrefabMap::Current();
    const std::string path = map && !map->maskPanel.empty() ? map->maskPanel : std::string(kTemplate);
    engine::GameObject* go = engine::Templates::Instantiate(path, parent);
    if (!go) return nullptr;
    MaskPanel* mask = go->GetComponent<MaskPanel>();
    if (!mask) mask = &go->AddComponent<MaskPanel>();
    // The delay is cut to whole milliseconds: 1.5 becomes 1500.
    engine::Spawn(*mask, [mask, ms = static_cast<int>(duration * 1000.f)]() -> engine::Task<> {
        co_await engine::Delay(ms);
        mask->Init();
    }).Forget();
    return mask;
}

void MaskPanel::Init() { engine::Destroy(GetGameObject()); }

}  // namespace Battle
