#pragma once
// Automatic placement of children: horizontal and vertical rows, grids, and size
// fitters that grow a rectangle to what its layout needs (scroll view content).
//
// Groups place their active direct children (not those whose LayoutElement ignores
// layout) from the top-left corner inside the padding; they anchor each child to the
// parent's top-left corner. They run in the canvas layout pass (see layout_controller.h).

#include <vector>

#include "engine/object/component.h"
#include "engine/ui/layout_controller.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct RectOffset {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

// Per-child layout overrides. Negative sizes mean "not set".
class LayoutElement final : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.f;
    float preferredHeight = -1.f;
};

// Base of the groups: padding, alignment and the children they place.
class LayoutGroup : public Component, public ILayoutGroupController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The size the group needs for its children, padding included.
    virtual Vec2 PreferredSize() const = 0;
    // The children the group places, in order.
    std::vector<RectTransform*> LayoutChildren() const;

    // The size a child asks for: its LayoutElement, a nested group, a text, else its own size.
    static Vec2 ChildPreferredSize(RectTransform& child);

protected:
    LayoutGroup() { AddRole(kRoleLayoutGroup); }
    RectTransform& Self() const { return EnsureRect(GetGameObject()); }
    // Runs the size fitters of the children first, so their sizes are current.
    void FitChildren() const;
    // Puts a child with its top-left corner at (x, y) from the top-left of this rect.
    static void Place(RectTransform& child, float x, float y, float width, float height);
};

// A single row or column; the two leaf classes only pick the axis.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.f;
    // Control: the group sets the child's size from its preferred size.
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Expand: spare room is shared out between the children.
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    Vec2 PreferredSize() const override;
    void ApplyGroupLayout() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    Vec2 PreferredSize() const override;
    void ApplyGroupLayout() override;

    // Columns and rows for `count` children in the current rect.
    void CellCounts(int count, int& columns, int& rows) const;
};

// Sets its own rect's size to what its layout group (or text) prefers, per axis.
class ContentSizeFitter final : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    ContentSizeFitter() { AddRole(kRoleLayoutSelf); }
    void ApplySelfLayout() override;
};

}  // namespace engine
