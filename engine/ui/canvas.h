#pragma once
// A screen-space surface that UI objects are drawn on, over the world.
//
// A Canvas on a root UI object defines the UI space for its subtree: it sizes its own
// RectTransform to the screen in canvas units (screen pixels / scale factor) and places
// it so canvas point (0, 0) is the screen's bottom-left corner, y up. Canvases draw in
// ascending sort order (later created on top among equals); within a canvas, children
// draw after (over) their parent and later siblings over earlier ones. Hit tests run in
// the reverse order. A Canvas under another Canvas is part of its parent's drawing.
// Waking, a canvas installs the UI draw pass (UiRenderer) and makes sure an
// EventSystem exists.

#include <functional>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/component.h"

namespace engine {

class RectTransform;

class Canvas final : public Component {
public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Canvas units per screen pixel is 1 / ScaleFactor; from the CanvasScaler, else 1.
    float ScaleFactor() const;
    // The canvas size in canvas units.
    Vec2 Size() const;
    bool IsRootCanvas() const;

    // Window pixels (origin top-left, y down) to canvas units (origin bottom-left, y up) and back.
    Vec2 ScreenToCanvas(Vec2 windowPixels) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // Lays out the subtree: content size fitters, layout groups, and every rect's Transform.
    void UpdateLayout();

    // The root canvases that are active, in drawing order (lowest sort order first).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // Lays out every root canvas.
    static void UpdateAllLayouts();

    // The output size in pixels; the UI draw pass keeps it in step with the renderer.
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

protected:
    void Awake() override;

private:
    static void LayoutNode(GameObject& object);

    int sortingOrder_ = 0;
};

// Scales a canvas so a reference resolution fills the screen, matching the screen's
// width, height or a blend of the two (0 width .. 1 height), as the game's layouts expect.
class CanvasScaler final : public Component {
public:
    Vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 r) { referenceResolution_ = r; }
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = Clamp01(match); }

    float ScaleFactorFor(Vec2 screen) const;

private:
    Vec2 referenceResolution_{1080.f, 1920.f};
    float match_ = 0.f;
};

// Lets the pointer hit the graphics of its subtree. A root canvas needs one for its
// graphics to be hit at all; switching one off (here or on an inner object) makes its
// subtree invisible to the pointer while it still draws.
class GraphicRaycaster final : public Component {};

}  // namespace engine
