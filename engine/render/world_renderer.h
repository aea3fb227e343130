#pragma once
// Base of components drawn in the world pass (sprites, lines, particles, skeletons).
//
// The render pipeline collects the active-and-enabled ones each frame, sorts them by
// sorting layer, order in layer and hierarchy order, and calls Draw once each.

#include "engine/base/redraw.h"
#include <string>

#include "engine/object/component.h"
#include "engine/render/renderer.h"

namespace engine {

class WorldRenderer : public Component {
public:
    const std::string& SortingLayerName() const { return sortingLayer_; }
    void SetSortingLayerName(std::string name) { AssignAndMark(sortingLayer_, std::move(name)); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { AssignAndMark(sortingOrder_, order); }

    // Draws in world space (renderer.GetWorldView() is the camera). Called between
    // BeginFrame and EndFrame, once per frame; must not create or destroy objects.
    virtual void Draw(Renderer& renderer) = 0;

protected:
    WorldRenderer() { AddRole(kRoleWorldRenderer); }

private:
    std::string sortingLayer_ = "Default";
    int sortingOrder_ = 0;
};

}  // namespace engine
