#pragma once
// The rectangle of a UI object, placed relative to its parent's rectangle.
//
// Size: the parent's size times (anchorMax - anchorMin) plus sizeDelta. Position: the
// pivot sits at the anchor reference point (the anchors' box, lerped by the pivot) plus
// anchoredPosition. The object's Transform carries the result as its local position, so
// rotation, scale and world positions come from the Transform as for any object, and
// moving the Transform directly (a tween, SetPosition) moves the rectangle with it.
//
// UI space is y up, in canvas units (the canvas scaler's reference pixels). A root
// canvas sits with its bottom-left corner at world (0, 0); see Canvas.

#include <array>
#include <cstdint>

#include "engine/base/layout_epoch.h"
#include "engine/base/redraw.h"

#include "engine/base/math.h"
#include "engine/object/component.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
public:
    RectTransform() { AddRole(kRoleRectTransform); }
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    // Moves the rectangle around the pivot; the pivot point stays where it is.
    void SetPivot(Vec2 v);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v) { Reshape(sizeDelta_, v); }
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    Vec3 AnchoredPosition3D() const;

    // The lower-left and upper-right corners relative to the anchors' corners.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // Fills the parent (anchors 0..1, no offsets).
    void Stretch();
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge at `inset` from it with the given size (what layout groups do).
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in local space (relative to the pivot).
    engine::Rect Rect() const;
    Vec2 Size() const;
    // World corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    void GetWorldCorners(Vec3 corners[4]) const;
    std::array<Vec3, 4> LocalCorners() const;
    // Whether a world point (canvas units) falls inside the rectangle, rotation included.
    bool ContainsWorldPoint(Vec2 world) const;

    // The nearest ancestor RectTransform; null at the canvas root.
    RectTransform* ParentRect() const;
    // The root canvas this rectangle is drawn on; null when there is none.
    Canvas* RootCanvas() const;

    // Writes the rectangle's position into its Transform (and its ancestors' first, up
    // the unbroken chain of RectTransforms). Reads of positions and corners do this themselves.
    void SyncTransform() const;

protected:
    void Awake() override;
    // Switching an object on or off changes what its parent's group places.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Canvas;
    void SyncSelf() const;
    Vec2 AnchorReference() const;
    RectTransform* FindParentRect() const;
    // Assigns a value the size depends on; a change marks the frame and the layout epoch.
    void Reshape(Vec2& field, Vec2 value) {
        if (field == value) return;
        field = value;
        MarkChanged();
        LayoutEpoch::Advance();
    }

    Canvas* ownCanvas_ = nullptr;  // the Canvas on this object, set by it while it lives
    mutable Ref<RectTransform> parentRect_;
    mutable ObjectId parentRectOf_{};
    // The size and the parent's rectangle as of a layout epoch; every query reads them.
    mutable Vec2 size_{};
    mutable uint64_t sizeEpoch_ = 0;
    mutable RectTransform* parentRectNow_ = nullptr;
    mutable uint64_t parentEpoch_ = 0;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.f, 100.f};
    // The anchored position is kept here; the Transform's local position follows it.
    // A local position that differs from the one last written was set from outside and
    // is adopted.
    mutable Vec2 anchoredPosition_{};
    mutable Vec2 lastLocal_{};
    mutable Vec2 lastReference_{};
    mutable ObjectId lastParent_{};
    mutable bool synced_ = false;
    // What the chain's positions and the corners were last worked out from: with no
    // transform, layout or mark since, they still hold.
    struct Stamp {
        uint64_t transforms = 0, layout = 0, marks = 0;
        bool operator==(const Stamp&) const = default;
        static Stamp Now();
    };
    mutable Stamp syncedAt_;
    mutable Stamp cornersAt_;
    mutable std::array<Vec3, 4> corners_{};
    bool queued_ = false;  // waiting in the canvas layout's queue
};

// The RectTransform of an object, added when missing (UI objects always have one).
RectTransform& EnsureRect(GameObject& object);

// Conversions between window pixels (origin top-left, y down) and rectangles.
class RectTransformUtility {
public:
    // The point in the rectangle's local space (relative to its pivot); false when the
    // rectangle is on no canvas or is collapsed.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 windowPixels, Vec2& local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 windowPixels);
    // A world point of a UI object (canvas units) to window pixels on the given rect's canvas.
    static Vec2 WorldToScreenPoint(const RectTransform& onCanvas, Vec3 world);
};

}  // namespace engine
