/*
 * Scrolls by writing the content's anchored position, driven by drags, the wheel and a per-frame
 * spring or glide. UpdateBounds measures view and content in the viewport's local space, and
 * CalculateOffset turns those cached boxes into the shift that brings the content back to an edge,
 * so the bounds must be fresh before it is called. A drag works from the positions stored when it
 * began; LateUpdate meanwhile tracks the velocity that carries on after release, and raises
 * onValueChanged once the frame's motion is settled.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// A critically damped spring towards target; `velocity` carries over between frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). With smoothTime 0.1 and dt 1/60, x is 0.333 and decay 0.717; starting
    // at rest 100 units away, about 95.6 remain after this step.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        velocity = 0.f;
    }
    return output;
}

}  // namespace

void ScrollRect::Awake() { EnsureRect(GetGameObject()); }

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return GetComponent<RectTransform>();
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    float sign = overStretching < 0.f ? -1.f : 1.f;
    // The result nears viewSize but doesn't reach it, and keeps the sign: a pull of 200 in a view
    // of 400 gives about 86.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize * sign;
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = Viewport();
    RectTransform* content = content_.Get();
    if (!view) return;
    engine::Rect vr = view->Rect();
    viewBounds_ = {vr.Min(), vr.Max()};
    if (!content) {
        contentBounds_ = {};
        return;
    }
    view->SyncTransform();
    const Transform& vt = view->GetTransform();
    auto corners = content->WorldCorners();
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const Vec3& c : corners) {
        Vec2 p = vt.InverseTransformPoint(c).XY();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled it, kept at its pivot side.
    Vec2 size = hi - lo;
    Vec2 centre = (lo + hi) * 0.5f;
    Vec2 excess = viewBounds_.Size() - size;
    Vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (At(excess, axis) > 0.f) {
            // In a view spanning 0 to 400, content of 300 hung from the top (pivot 1) spans 100 to
            // 400. The excess of 100 moves the centre from 250 to 200, and the box becomes 0 to
            // 400, so no correction arises.
            At(centre, axis) -= At(excess, axis) * (At(pivot, axis) - 0.5f);
            At(size, axis) = At(viewBounds_.Size(), axis);
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType_ == MovementType::Unrestricted) return offset;
    Vec2 min = contentBounds_.min + delta;
    Vec2 max = contentBounds_.max + delta;
    if (horizontal_) {
        // A negative minOffset is a gap on the left, a positive maxOffset one on the right:
        // content starting at 30 in a view starting at 0 yields -30. Both can't occur at once,
        // since UpdateBounds makes the content box at least as large as the view.
        float minOffset = viewBounds_.min.x - min.x;
        float maxOffset = viewBounds_.max.x - max.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical_) {
        float minOffset = viewBounds_.min.y - min.y;
        float maxOffset = viewBounds_.max.y - max.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

bool ScrollRect::LocalCursor(const PointerEventData& data, Vec2& out) const {
    RectTransform* view = Viewport();
    Canvas* canvas = view ? view->RootCanvas() : nullptr;
    if (!canvas) return false;
    Vec2 world = canvas->ScreenToCanvas(data.position);
    view->SyncTransform();
    // Taken in the viewport's space, since the content's own space moves along with the drag.
    out = view->GetTransform().InverseTransformPoint(Vec3{world.x, world.y, 0.f}).XY();
    return std::isfinite(out.x) && std::isfinite(out.y);
}

Vec2 ScrollRect::ContentPosition() const {
    RectTransform* content = content_.Get();
    return content ? content->AnchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* content = content_.Get();
    if (!content) return;
    Vec2 current = content->AnchoredPosition();
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (!(position == current)) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    // From the press, so the content stays under the finger past the drag threshold.
    PointerEventData start = data;
    start.position = data.pressPosition;
    if (!LocalCursor(start, pointerStartLocal_)) return;
    contentStartPosition_ = ContentPosition();
    dragging_ = true;
    onBeginDrag.Invoke(data);
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !IsActiveAndEnabled() || !content_.Get()) return;
    Vec2 cursor;
    if (!LocalCursor(data, cursor)) return;
    UpdateBounds();
    // Worked out from the drag's start and not from the last step, so the damping below doesn't
    // build up from one event to the next.
    Vec2 position = contentStartPosition_ + (cursor - pointerStartLocal_);
    Vec2 offset = CalculateOffset(position - ContentPosition());
    // This lands on the edge; elastic movement then adds back a damped part of the pull. 200 past
    // the left edge of a 400 wide view, offset.x is -200 and the content ends about 86 past it.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        // Pulled past an edge, the content follows ever less.
        if (offset.x != 0.f) position.x -= RubberDelta(offset.x, viewBounds_.Size().x);
        if (offset.y != 0.f) position.y -= RubberDelta(offset.y, viewBounds_.Size().y);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (!dragging_) return;
    // velocity_ is left as LateUpdate tracked it, which starts the glide.
    dragging_ = false;
    onEndDrag.Invoke(data);
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    // Wheel up shows what lies above (content moves down); a single-axis view takes
    // either wheel axis, whichever is larger.
    Vec2 wheel = data.scrollDelta;
    Vec2 move{-wheel.x, -wheel.y};
    if (vertical_ && !horizontal_) {
        move = {0.f, std::fabs(wheel.x) > std::fabs(wheel.y) ? -wheel.x : -wheel.y};
    } else if (horizontal_ && !vertical_) {
        move = {std::fabs(wheel.y) > std::fabs(wheel.x) ? wheel.y : -wheel.x, 0.f};
    }
    Vec2 position = ContentPosition() + move * scrollSensitivity_;
    if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - ContentPosition());
    SetContentPosition(position);
}

void ScrollRect::OnDisable() {
    // An OnEndDrag arriving later then returns early, so onEndDrag isn't raised for a drag cut off
    // this way.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* content = content_.Get();
    if (!content) return;
    float dt = Time::UnscaledDeltaTime();
    // A zero step would divide by zero in the velocity below.
    if (dt <= 0.f) return;
    UpdateBounds();
    Vec2 offset = CalculateOffset({});
    if (!dragging_ && (!(offset == Vec2{}) || !(velocity_ == Vec2{}))) {
        Vec2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity_, axis);
            if (movementType_ == MovementType::Elastic && At(offset, axis) != 0.f) {
                float current = At(position, axis);
                At(position, axis) = SmoothDamp(current, current + At(offset, axis), v, elasticity_, dt);
                if (std::fabs(v) < 1.f) v = 0.f;
            } else if (inertia_) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after a second, however many frames it took.
                v *= std::pow(decelerationRate_, dt);
                if (std::fabs(v) < 1.f) v = 0.f;
                At(position, axis) += v * dt;
            } else {
                v = 0.f;
            }
        }
        if (movementType_ == MovementType::Clamped) {
            // Trimmed before it is written, so a clamped glide doesn't show a gap past the edge.
            offset = CalculateOffset(position - content->AnchoredPosition());
            position += offset;
        }
        SetContentPosition(position);
    }
    Vec2 now = content->AnchoredPosition();
    if (dragging_ && inertia_) {
        Vec2 newVelocity = (now - prevPosition_) / dt;
        // Blending evens out jerky pointer steps; at 60 frames per second a sixth of the new
        // velocity is taken in.
        velocity_ = Vec2::Lerp(velocity_, newVelocity, std::min(1.f, dt * 10.f));
    }
    if (!horizontal_) velocity_.x = 0.f;
    if (!vertical_) velocity_.y = 0.f;
    UpdateBounds();
    // The bounds are compared as well, so resizing the view or the content also raises the event.
    // The first pass just records the state.
    if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        !(now == prevPosition_)) {
        bool first = !hasPrev_;
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        prevPosition_ = now;
        hasPrev_ = true;
        if (!first) onValueChanged.Invoke(NormalizedPosition());
    }
}

float ScrollRect::HorizontalNormalizedPosition() const {
    UpdateBounds();
    float hidden = contentBounds_.Size().x - viewBounds_.Size().x;
    if (hidden <= 0.001f) return viewBounds_.min.x > contentBounds_.min.x ? 1.f : 0.f;
    return (viewBounds_.min.x - contentBounds_.min.x) / hidden;
}

float ScrollRect::VerticalNormalizedPosition() const {
    UpdateBounds();
    float hidden = contentBounds_.Size().y - viewBounds_.Size().y;
    if (hidden <= 0.001f) return viewBounds_.min.y > contentBounds_.min.y ? 1.f : 0.f;
    // With the view at 0 to 400 and the content at -600 to 400, hidden is 600 and the result is 1,
    // the top.
    return (viewBounds_.min.y - contentBounds_.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
    SetNormalizedAxis(v.x, 0);
    SetNormalizedAxis(v.y, 1);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* content = content_.Get();
    if (!content) return;
    UpdateBounds();
    float hidden = At(contentBounds_.Size(), axis) - At(viewBounds_.Size(), axis);
    // The inverse of the getters: with a view minimum of 0 and 600 hidden, 0.5 asks for a content
    // minimum of -300, so content now at -600 moves up by 300.
    float contentMin = At(viewBounds_.min, axis) - value * hidden;
    Vec2 position = content->AnchoredPosition();
    float target = At(position, axis) + contentMin - At(contentBounds_.min, axis);
    if (std::fabs(At(position, axis) - target) > 0.01f) {
        At(position, axis) = target;
        // Written directly, as SetContentPosition would hold back an axis whose scrolling is
        // disabled.
        content->SetAnchoredPosition(position);
        At(velocity_, axis) = 0.f;
        UpdateBounds();
    }
}

}  // namespace engine
