/*
 * Computes sizes and positions for children in rows, columns and grids, and resizes rectangles to
 * fit their content. Each group offers two paths that must agree: PreferredSize measures what the
 * children need, and ApplyGroupLayout places them through Place. ChildPreferredSize ties nested
 * groups together by asking an enabled child group for its own PreferredSize, so measuring
 * recurses down the tree. Size fitters use the same measurements to set their own rectangle.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/object/game_object.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Lets row and column code share one path: axis 0 is x, anything else is y. It returns a
// reference, so it also serves for writing.
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : GetGameObject().Children()) {
        if (!child->IsActiveSelf() || child->IsMarkedForDestroy()) continue;
        if (auto* e = child->GetComponent<LayoutElement>(); e && e->IsEnabled() && e->ignoreLayout) continue;
        // EnsureRect adds a RectTransform to a child that has none, so even a measuring call can
        // change the hierarchy's components.
        out.push_back(&EnsureRect(*child));
    }
    return out;
}

Vec2 LayoutGroup::ChildPreferredSize(RectTransform& child) {
    GameObject& o = child.GetGameObject();
    Vec2 size = child.Size();
    // An enabled group wins over an enabled text, and the child's current size is the fallback.
    // LayoutElement then overrides each axis separately: a 120x20 text with preferredWidth 80 and
    // preferredHeight -1 asks for 80x20. Zero is a valid override, since only negatives mean
    // unset.
    if (auto* group = o.GetComponent<LayoutGroup>(); group && group->IsEnabled()) {
        size = group->PreferredSize();
    } else if (auto* text = o.GetComponent<Text>(); text && text->IsEnabled()) {
        size = text->PreferredSize();
    }
    if (auto* e = o.GetComponent<LayoutElement>(); e && e->IsEnabled()) {
        if (e->preferredWidth >= 0.f) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0.f) size.y = e->preferredHeight;
    }
    return size;
}

// The layout walk reaches a parent before its children, so without this the row would be built
// from the sizes the children had before their fitters ran.
void LayoutGroup::FitChildren() const {
    for (RectTransform* child : LayoutChildren()) {
        for (ContentSizeFitter* f : child->GetGameObject().GetComponents<ContentSizeFitter>()) {
            if (f->IsEnabled()) f->ApplySelfLayout();
        }
    }
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float width, float height) {
    // Each call rewrites the anchors, size delta and anchored position of one axis, so values set
    // by hand on a placed child are replaced.
    child.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, x, width);
    child.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, y, height);
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    // The main axis runs along the row or column, the cross axis over it. Sizes add up on the main
    // axis while the largest counts on the cross axis: three children 50 wide with spacing 10 and
    // padding 5 on both sides give 150 + 20 + 10 = 180.
    int main = vertical_ ? 1 : 0, cross = 1 - main;
    bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    std::vector<RectTransform*> children = LayoutChildren();
    float total = 0.f, widest = 0.f;
    for (RectTransform* c : children) {
        Vec2 pref = ChildPreferredSize(*c);
        Vec2 own = c->Size();
        total += controlMain ? At(pref, main) : At(own, main);
        widest = std::max(widest, controlCross ? At(pref, cross) : At(own, cross));
    }
    if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    Vec2 out;
    At(out, main) = total + (vertical_ ? padding.Vertical() : padding.Horizontal());
    At(out, cross) = widest + (vertical_ ? padding.Horizontal() : padding.Vertical());
    return out;
}

void HorizontalOrVerticalLayoutGroup::ApplyGroupLayout() {
    FitChildren();
    std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    int main = vertical_ ? 1 : 0, cross = 1 - main;
    bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    // Fractions are measured from the left (x) and from the top (y).
    float alignMain = vertical_ ? AnchorFractionY(childAlignment) : AnchorFractionX(childAlignment);
    float alignCross = vertical_ ? AnchorFractionX(childAlignment) : AnchorFractionY(childAlignment);

    Vec2 size = Self().Size();
    float padMainStart = vertical_ ? padding.top : padding.left;
    float padCrossStart = vertical_ ? padding.left : padding.top;
    float innerMain = At(size, main) - (vertical_ ? padding.Vertical() : padding.Horizontal());
    float innerCross = At(size, cross) - (vertical_ ? padding.Horizontal() : padding.Vertical());

    size_t n = children.size();
    std::vector<float> mainSizes(n), crossSizes(n);
    // The early return for no children guarantees n >= 1, so the unsigned n - 1 cannot wrap.
    float total = spacing * static_cast<float>(n - 1);
    for (size_t i = 0; i < n; ++i) {
        Vec2 pref = ChildPreferredSize(*children[i]);
        Vec2 own = children[i]->Size();
        mainSizes[i] = controlMain ? At(pref, main) : At(own, main);
        // Cross expansion stretches a child only when the group also controls that axis; otherwise
        // the child keeps its size and is just aligned.
        crossSizes[i] = controlCross ? (expandCross ? innerCross : At(pref, cross)) : At(own, cross);
        total += mainSizes[i];
    }
    // With 300 inside, two children of 100 and spacing 20, total is 220 and spare 80. Expanding
    // gives each slot 40 more, so slots start at 0 and 160 past the padding. Without expansion, an
    // alignment fraction of 0.5 starts the row at 40. A negative spare is never shared out; it
    // shifts the start back by the same fraction, so a centred row overflows equally at both ends.
    float spare = innerMain - total;
    float slotExtra = (expandMain && spare > 0.f) ? spare / static_cast<float>(n) : 0.f;
    float position = padMainStart + (slotExtra > 0.f ? 0.f : spare * alignMain);
    for (size_t i = 0; i < n; ++i) {
        float slot = mainSizes[i] + slotExtra;
        // A controlled child fills its slot, which makes the alignment offset below zero; an
        // uncontrolled one keeps its size and is aligned inside the slot.
        if (controlMain) mainSizes[i] = slot;
        float mainPos = position + (slot - mainSizes[i]) * alignMain;
        float crossPos = padCrossStart + (innerCross - crossSizes[i]) * alignCross;
        if (vertical_) {
            Place(*children[i], crossPos, mainPos, crossSizes[i], mainSizes[i]);
        } else {
            Place(*children[i], mainPos, crossPos, mainSizes[i], crossSizes[i]);
        }
        position += slot + spacing;
    }
}

void GridLayoutGroup::CellCounts(int count, int& columns, int& rows) const {
    Vec2 size = Self().Size();
    // A count below 1 is raised to 1, which also keeps the divisions below from dividing by zero.
    // They round up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int fixed = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = fixed;
        rows = std::max(1, (count + columns - 1) / columns);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = fixed;
        columns = std::max(1, (count + rows - 1) / rows);
    } else {
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        // One spacing is added to the room because the last cell has no gap after it: 320 wide
        // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. The small 0.001 keeps
        // float error from losing a column that fits exactly. A step of zero or less falls back to
        // 1.
        columns = stepX > 0.f ? std::max(1, static_cast<int>(std::floor((size.x - padding.Horizontal() + spacing.x + 0.001f) / stepX))) : 1;
        rows = stepY > 0.f ? std::max(1, static_cast<int>(std::floor((size.y - padding.Vertical() + spacing.y + 0.001f) / stepY))) : 1;
        // Only the count along the start axis comes from the rectangle; the other follows from the
        // number of children and may exceed the available room.
        if (startAxis == Axis::Horizontal) {
            rows = std::max(1, (count + columns - 1) / columns);
        } else {
            columns = std::max(1, (count + rows - 1) / rows);
        }
    }
}

Vec2 GridLayoutGroup::PreferredSize() const {
    int n = static_cast<int>(LayoutChildren().size());
    int columns = 1, rows = 1;
    // With Flexible, the counts depend on the current rectangle, so the preferred size changes
    // with it. An empty grid is measured as one child and then reset to zero cells, leaving just
    // the padding.
    CellCounts(std::max(n, 1), columns, rows);
    if (n == 0) columns = rows = 0;
    auto span = [](int count, float cell, float gap) { return count > 0 ? count * cell + (count - 1) * gap : 0.f; };
    return {padding.Horizontal() + span(columns, cellSize.x, spacing.x),
            padding.Vertical() + span(rows, cellSize.y, spacing.y)};
}

void GridLayoutGroup::ApplyGroupLayout() {
    std::vector<RectTransform*> children = LayoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int columns = 1, rows = 1;
    CellCounts(n, columns, rows);
    int perMain = startAxis == Axis::Horizontal ? columns : rows;
    // Alignment uses the cells really occupied, so 2 children in a 4-column grid are centred as a
    // block of 2. When filling downwards, 5 children in 3 rows occupy (5 + 2) / 3 = 2 columns.
    int usedColumns = startAxis == Axis::Horizontal ? std::min(columns, n) : std::min(columns, (n + rows - 1) / rows);
    int usedRows = startAxis == Axis::Horizontal ? std::min(rows, (n + columns - 1) / columns) : std::min(rows, n);
    Vec2 required{usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                  usedRows * cellSize.y + (usedRows - 1) * spacing.y};
    Vec2 size = Self().Size();
    Vec2 inner{size.x - padding.Horizontal(), size.y - padding.Vertical()};
    Vec2 start{padding.left + (inner.x - required.x) * AnchorFractionX(childAlignment),
               padding.top + (inner.y - required.y) * AnchorFractionY(childAlignment)};
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // Filling rows of 3, child 4 gets x = 4 % 3 = 1 and y = 4 / 3 = 1.
        int x = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
        int y = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
        // Mirrors within the occupied block, not the full grid, so the indices stay between 0 and
        // the used count minus 1.
        if (fromRight) x = usedColumns - 1 - x;
        if (fromBottom) y = usedRows - 1 - y;
        Place(*children[i], start.x + (cellSize.x + spacing.x) * x, start.y + (cellSize.y + spacing.y) * y,
              cellSize.x, cellSize.y);
    }
}

void ContentSizeFitter::ApplySelfLayout() {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
    RectTransform& rt = EnsureRect(GetGameObject());
    // The current size is the starting value, so a fitter with no enabled group or text asks for
    // the size it already has.
    Vec2 preferred = rt.Size();
    if (auto* group = GetComponent<LayoutGroup>(); group && group->IsEnabled()) {
        preferred = group->PreferredSize();
    } else if (auto* text = GetComponent<Text>(); text && text->IsEnabled()) {
        preferred = text->PreferredSize();
    }
    if (horizontalFit == FitMode::PreferredSize) {
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferred.x);
    }
    if (verticalFit == FitMode::PreferredSize) {
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferred.y);
    }
}

}  // namespace engine
