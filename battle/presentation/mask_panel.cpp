#include "battle/presentation/mask_panel.h"

#include "battle/bubbles/prefab_map.h"
#include "ui/util.h"
#include "engine/object/templates.h"
#include "engine/task/task.h"
#include "engine/ui/image.h"

namespace Battle {

void MaskPanel::RegisterTemplate() {
    if (engine::Templates::Has(kTemplate)) return;
    engine::Templates::Register(kTemplate, [](engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject& go = Common::UiKit::Stretch("MaskPanel", parent);
        Common::UiKit::AddImage(go, "white", engine::Color{0.f, 0.f, 0.f, 0.f});
        go.AddComponent<MaskPanel>();
        return go;
    });
}

MaskPanel* MaskPanel::Show(float duration, engine::GameObject* parent) {
    const PrefabMap* map = PrefabMap::Current();
    const std::string path = map && !map->maskPanel.empty() ? map->maskPanel : std::string(kTemplate);
    engine::GameObject* go = engine::Templates::Instantiate(path, parent);
    if (!go) return nullptr;
    MaskPanel* mask = go->GetComponent<MaskPanel>();
    if (!mask) mask = &go->AddComponent<MaskPanel>();
    engine::Spawn(*mask, [mask, ms = static_cast<int>(duration * 1000.f)]() -> engine::Task<> {
        co_await engine::Delay(ms);
        mask->Init();
    }).Forget();
    return mask;
}

void MaskPanel::Init() { engine::Destroy(GetGameObject()); }

}  // namespace Battle
