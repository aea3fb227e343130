#pragma once
// A screen-space surface that UI objects are drawn on, over the world.
//
// A Canvas on a root UI object defines the UI space for its subtree: it sizes its own
// RectTransform to the screen in canvas units (screen pixels / scale factor) and places
// it so canvas point (0, 0) is the screen's bottom-left corner, y up. Canvases draw in
// ascending sort order (later created on top among equals); within a canvas, children
// draw after (over) their parent and later siblings over earlier ones. Hit tests run in
// the reverse order. A Canvas under another Canvas is part of its parent's drawing,
// unless it overrides sorting: then it draws (and is hit) on its own, by its sort order
// among the root canvases, in its root canvas's space.
// Waking, a canvas installs the UI draw pass (UiRenderer) and makes sure an
// EventSystem exists.

#include <cstdint>
#include <vector>

#include "engine/base/layout_epoch.h"
#include "engine/base/redraw.h"

#include "engine/base/math.h"
#include "engine/object/component.h"

namespace engine {

class CanvasScaler;
class RectTransform;

class Canvas final : public Component {
public:
    Canvas() { AddRole(kRoleCanvasMarker); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { Redraw::Assign(sortingOrder_, order); }
    // Only for a nested canvas: draw by its own sort order instead of its place in the parent.
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { Redraw::Assign(overrideSorting_, v); }
    // Drawn as a unit of its own: a root canvas, or a nested one that overrides sorting.
    bool IsDrawRoot() const { return IsRootCanvas() || overrideSorting_; }
    // The outermost canvas above (or this one).
    Canvas& RootCanvas();

    // Screen pixels per canvas unit: from the root canvas's CanvasScaler, else 1.
    float ScaleFactor() const;
    // The canvas size in canvas units.
    Vec2 Size() const;
    bool IsRootCanvas() const;

    // Window pixels (origin top-left, y down) to canvas units (origin bottom-left, y up) and back.
    Vec2 ScreenToCanvas(Vec2 windowPixels) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // Lays out the subtree: content size fitters, layout groups, and every rect's Transform.
    void UpdateLayout();

    // The active root canvases, lowest sort order first.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // The active draw roots (root canvases and sorting nested ones), in drawing order.
    static std::vector<Canvas*> DrawRootsInOrder();
    // Whether an object starts a separately drawn canvas (drawing and hit walks skip it).
    static bool StartsDrawRoot(const GameObject& object);
    // Lays out every root canvas when a size, the hierarchy or a layout input changed since a
    // pass that moved nothing (or since the last pass in this frame). When only positions,
    // colours or pictures changed, it revisits just the nodes whose rectangles were set and
    // the layout groups whose children moved or changed order, which snap them back.
    static void UpdateAllLayouts();
    // A change the layout reads that no rectangle size shows (a text's preferred size, an
    // object switched on or off): the next pass visits every node.
    static void InvalidateLayout();
    // A rectangle set through its own setters: the next pass visits its subtree.
    static void QueueLayout(RectTransform& rect);
    // DrawRootsInOrder into a buffer the next call reuses (the draw pass, every frame).
    static const std::vector<Canvas*>& DrawRoots();

    // The output size in pixels; the UI draw pass keeps it in step with the renderer.
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class CanvasScaler;
    static void LayoutNode(GameObject& object);
    static void LayoutDirty();
    void FindRoot(uint64_t now) const;

    Ref<CanvasScaler> scaler_;
    // The outermost canvas above (or this one) as of a layout epoch.
    mutable Canvas* root_ = nullptr;
    mutable uint64_t rootEpoch_ = 0;

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// Scales a canvas so a reference resolution fills the screen, matching the screen's
// width, height or a blend of the two (0 width .. 1 height), as the game's layouts expect.
class CanvasScaler final : public Component {
public:
    Vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 r) {
        if (referenceResolution_ == r) return;
        Redraw::Assign(referenceResolution_, r);
        LayoutEpoch::Advance();
    }
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) {
        if (match_ == Clamp01(match)) return;
        Redraw::Assign(match_, Clamp01(match));
        LayoutEpoch::Advance();
    }

    float ScaleFactorFor(Vec2 screen) const;

protected:
    void Awake() override;

private:
    Vec2 referenceResolution_{1080.f, 1920.f};
    float match_ = 0.f;
    // The last answer, as every rect query on the canvas asks again.
    mutable Vec2 cachedScreen_;
    mutable Vec2 cachedReference_;
    mutable float cachedMatch_ = -1.f;
    mutable float cachedFactor_ = 1.f;
};

// Lets the pointer hit the graphics of its subtree. A root canvas needs one for its
// graphics to be hit at all; switching one off (here or on an inner object) makes its
// subtree invisible to the pointer while it still draws.
class GraphicRaycaster final : public Component {
public:
    GraphicRaycaster() { AddRole(kRoleCanvasMarker); }
};

}  // namespace engine
