#pragma once
// One pass over an object's components for the canvas walks (drawing, hit tests), which
// visit every UI object every frame: cheap type checks first, a dynamic_cast only for
// components of unknown type.

#include <typeinfo>

#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::detail {

struct UiNode {
    static constexpr int kMaxGraphics = 4;

    Graphic* graphics[kMaxGraphics] = {};
    int graphicCount = 0;
    RectTransform* rect = nullptr;
    bool groupPassesThrough = false;   // an enabled group that does not block raycasts
    bool groupBlocksInteraction = false;
    bool raycasterOff = false;         // a switched-off GraphicRaycaster
    bool hasRaycaster = false;
    bool clips = false;                // an enabled RectMask2D
    bool startsDrawRoot = false;       // a nested canvas that sorts on its own
    float alpha = 1.f;                 // product of enabled groups' alphas
    bool resetsAlpha = false;          // a group ignores its parents

    explicit UiNode(const GameObject& object) {
        for (const auto& owned : object.Components()) {
            Component* c = owned.get();
            if (c->IsMarkedForDestroy()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(RectTransform)) {
                rect = static_cast<RectTransform*>(c);
            } else if (type == typeid(ui::Image) || type == typeid(Text)) {
                AddGraphic(static_cast<Graphic*>(c));
            } else if (type == typeid(CanvasGroup)) {
                auto* g = static_cast<CanvasGroup*>(c);
                if (!g->IsEnabled()) continue;
                alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
                resetsAlpha = resetsAlpha || g->IgnoreParentGroups();
                groupPassesThrough = groupPassesThrough || !g->BlocksRaycasts();
                groupBlocksInteraction = groupBlocksInteraction || !g->Interactable();
            } else if (type == typeid(GraphicRaycaster)) {
                hasRaycaster = true;
                raycasterOff = raycasterOff || !c->IsEnabled();
            } else if (type == typeid(RectMask2D)) {
                clips = clips || c->IsEnabled();
            } else if (type == typeid(Canvas)) {
                auto* canvas = static_cast<Canvas*>(c);
                startsDrawRoot = startsDrawRoot || (canvas->IsEnabled() && canvas->OverrideSorting() &&
                                                    !canvas->IsRootCanvas());
            } else if (auto* g = dynamic_cast<Graphic*>(c)) {
                AddGraphic(g);
            }
        }
    }

private:
    void AddGraphic(Graphic* g) {
        if (graphicCount < kMaxGraphics) graphics[graphicCount++] = g;
    }
};

}  // namespace engine::detail
