/*
 * Moves a scroll view's normalised position to one content child and reads the layout group along
 * its scroll axis. ScrollToItem takes its start and its TargetPosition after one frame, then
 * writes an eased position each frame and looks the view up again after each wait. Padding and
 * spacing both go through AxisGroup and fall back to zero values.
 */
#include "ui/scroll_rect_extensions.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Extensions {

namespace {

// A view that scrolls both ways counts as horizontal, the same choice TargetPosition makes.
engine::HorizontalOrVerticalLayoutGroup* AxisGroup(const engine::ScrollRect& scrollRect) {
    engine::RectTransform* content = scrollRect.Content();
    if (!content) return nullptr;
    if (scrollRect.Horizontal()) return content->GetGameObject().GetComponent<engine::HorizontalLayoutGroup>();
    if (scrollRect.Vertical()) return content->GetGameObject().GetComponent<engine::VerticalLayoutGroup>();
    return nullptr;
}

}  // namespace

engine::Vec2 ScrollRectExtensions::TargetPosition(const engine::ScrollRect& scrollRect, int itemIndex) {
    engine::Vec2 target = scrollRect.NormalizedPosition();
    engine::RectTransform* content = scrollRect.Content();
    const int count = content ? content->GetGameObject().GetTransform().ChildCount() : 0;
    // Children are spread evenly over 0 to 1: item 2 of 5 gives 2 / 4 = 0.5. A single child would
    // divide by zero. The index is not clamped here.
    const float axis = count < 2 ? 0.f : static_cast<float>(itemIndex) / static_cast<float>(count - 1);
    if (scrollRect.Horizontal()) {
        target.x = axis;
    } else if (scrollRect.Vertical()) {
        target.y = axis;
    }
    return target;
}

engine::Task<> ScrollRectExtensions::ScrollToItem(engine::ScrollRect& scrollRect, int itemIndex, float duration) {
    // The handle shows after a wait whether the view is gone; the plain reference could not.
    engine::Ref<engine::ScrollRect> view(scrollRect);
    // The layout is built by the next frame.
    co_await engine::NextFrame();
    engine::ScrollRect* sr = view.Get();
    if (!sr) co_return;
    const engine::Vec2 start = sr->NormalizedPosition();
    const engine::Vec2 target = TargetPosition(*sr, itemIndex);
    float elapsed = 0.f;
    while (elapsed < duration) {
        const float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // Slow at both ends: t = 0.25 gives 0.0625 * 2.5, about 0.16.
        const float eased = t * t * (3.f - 2.f * t);
        sr->SetNormalizedPosition({start.x + (target.x - start.x) * eased, start.y + (target.y - start.y) * eased});
        elapsed += kFixedStep;
        co_await engine::NextFrame();
        sr = view.Get();
        if (!sr) co_return;
    }
    // The loop stops short of t = 1, so the exact end is set here; a zero duration jumps straight
    // to it.
    sr->SetNormalizedPosition(target);
}

engine::RectOffset ScrollRectExtensions::padding(const engine::ScrollRect& scrollRect) {
    auto* group = AxisGroup(scrollRect);
    return group ? group->padding : engine::RectOffset{};
}

float ScrollRectExtensions::spacing(const engine::ScrollRect& scrollRect) {
    auto* group = AxisGroup(scrollRect);
    return group ? group->spacing : 0.f;
}

}  // namespace Extensions
