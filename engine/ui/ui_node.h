#pragma once
// One pass over an object's components for the canvas walks (drawing, hit tests), which
// visit every UI object every frame: the components' roles sort them, and a cast runs
// only for the few canvases, raycasters and masks.

#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::detail {

// A nested canvas that sorts on its own: drawn, hit and listed in its own turn.
inline bool SortsApart(const Canvas& canvas) {
    return canvas.IsEnabled() && canvas.OverrideSorting() && !canvas.IsRootCanvas();
}

struct UiNode {
    static constexpr Component::Role kUiRoles = static_cast<Component::Role>(
        Component::kRoleRectTransform | Component::kRoleGraphic | Component::kRoleCanvasGroup |
        Component::kRoleCanvasMarker);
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
            // Game components on UI objects carry no role and cost one test.
            if (c->IsMarkedForDestroy() || !c->HasRole(kUiRoles)) continue;
            if (c->HasRole(Component::kRoleRectTransform)) {
                rect = static_cast<RectTransform*>(c);
            } else if (c->HasRole(Component::kRoleGraphic)) {
                AddGraphic(static_cast<Graphic*>(c));
            } else if (c->HasRole(Component::kRoleCanvasGroup)) {
                auto* g = static_cast<CanvasGroup*>(c);
                if (!g->IsEnabled()) continue;
                alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
                resetsAlpha = resetsAlpha || g->IgnoreParentGroups();
                groupPassesThrough = groupPassesThrough || !g->BlocksRaycasts();
                groupBlocksInteraction = groupBlocksInteraction || !g->Interactable();
            } else if (auto* canvas = dynamic_cast<Canvas*>(c)) {
                startsDrawRoot = startsDrawRoot || SortsApart(*canvas);
            } else if (dynamic_cast<GraphicRaycaster*>(c)) {
                hasRaycaster = true;
                raycasterOff = raycasterOff || !c->IsEnabled();
            } else if (dynamic_cast<RectMask2D*>(c)) {
                clips = clips || c->IsEnabled();
            }
        }
    }

private:
    void AddGraphic(Graphic* g) {
        if (graphicCount < kMaxGraphics) graphics[graphicCount++] = g;
    }
};

}  // namespace engine::detail
