#pragma once
// Smooth scrolling of a scroll view to one of its content's children.

#include "engine/task/task.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"

namespace Extensions {

class ScrollRectExtensions {
public:
    // Each displayed frame advances the scroll by this much, whatever the frame took.
    static constexpr float kFixedStep = 0.02f;

    // Eases the normalised position to item itemIndex over duration seconds; dies with the
    // scroll view. A content of fewer than two children scrolls to the start.
    static engine::Task<> ScrollToItem(engine::ScrollRect& scrollRect, int itemIndex, float duration);
    // The normalised position ScrollToItem ends at.
    static engine::Vec2 TargetPosition(const engine::ScrollRect& scrollRect, int itemIndex);

    static engine::RectOffset padding(const engine::ScrollRect& scrollRect);
    static float spacing(const engine::ScrollRect& scrollRect);
};

}  // namespace Extensions
