/*
 * Maps a value to the anchors of a fill and a handle, and a pointer position back to a value. Each
 * value change ends in Set, which clamps, updates the visuals and then notifies. Pointer input
 * gets there through UpdateDrag, SetNormalizedValue and SetValue.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

void SetAxis(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

}  // namespace

void Slider::SetRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    // The ends may be given in falling order, but std::clamp needs the lower bound first.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    float clamped = ClampValue(v);
    // Compared after clamping, so dragging on past an end does not notify again.
    bool changed = clamped != value_;
    value_ = clamped;
    // Runs even for an unchanged value, because the range may have moved: 5 sits at 0.5 in 0..10
    // but at 0.25 in 0..20.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
    if (minValue_ == maxValue_) return 0.f;
    return InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float v) { SetValue(Lerp(minValue_, maxValue_, Clamp01(v))); }

void Slider::SetFillRect(RectTransform* r) {
    fill_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handle_ = r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    int axis = Axis();
    float n = NormalizedValue();
    if (RectTransform* fill = fill_.Get()) {
        // Both anchors are read first so that the other axis keeps its values.
        Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed, with the handle at 0.3 or
        // 0.7.
        SetAxis(lo, axis, Reversed() ? 1.f - n : 0.f);
        SetAxis(hi, axis, Reversed() ? 1.f : n);
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handle_.Get()) {
        Vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        float at = Reversed() ? 1.f - n : n;
        SetAxis(lo, axis, at);
        SetAxis(hi, axis, at);
        handle->SetAnchors(lo, hi);
    }
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsActiveAndEnabled() && IsInteractable()) UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsActiveAndEnabled() && IsInteractable()) UpdateDrag(data);
}

void Slider::UpdateDrag(const PointerEventData& data) {
    // The track is the parent of the handle (or fill), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* h = handle_.Get()) track = h->ParentRect();
    if (!track) {
        if (RectTransform* f = fill_.Get()) track = f->ParentRect();
    }
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Canvas* canvas = track->RootCanvas();
    if (!canvas) return;
    Vec2 world = canvas->ScreenToCanvas(data.position);
    track->SyncTransform();
    Vec2 local = track->GetTransform().InverseTransformPoint(Vec3{world.x, world.y, 0.f}).XY();
    engine::Rect r = track->Rect();
    float n = Axis() == 0 ? InverseLerp(r.x, r.XMax(), local.x) : InverseLerp(r.y, r.YMax(), local.y);
    // A fraction that is NaN or infinite is dropped before it can reach value_.
    if (!std::isfinite(n)) return;
    // With RightToLeft, a press a quarter of the way from the left edge gives 0.75.
    SetNormalizedValue(Reversed() ? 1.f - n : n);
}

}  // namespace engine
