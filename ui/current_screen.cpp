#include "core/services.h"
#include "engine/object/world.h"
#include "engine/ui/canvas.h"
#include "ui/reward_services.h"

namespace UI {

engine::GameObject* CurrentScreenCanvas() {
    if (engine::GameObject* screen = Common::Services::Get<IPopupHost>().PopupParent();
        screen && !screen->IsMarkedForDestroy()) {
        // The outermost canvas above the screen draws it; a screen off every canvas is its own parent.
        engine::GameObject* canvas = nullptr;
        for (engine::Transform* t = &screen->GetTransform(); t; t = t->Parent())
            if (t->GetGameObject().GetComponent<engine::Canvas>()) canvas = &t->GetGameObject();
        return canvas ? canvas : screen;
    }
    // Overlays that outlive the scene (debug tools, ads) are no screen of it.
    for (engine::Canvas* canvas : engine::Canvas::RootCanvasesInDrawOrder()) {
        engine::GameObject& go = canvas->GetGameObject();
        if (!go.IsMarkedForDestroy() && go.GetScene() == &engine::World::ActiveScene()) return &go;
    }
    return nullptr;
}

}  // namespace UI
