/*
 * Builds tweens that move one value of a UI component from its present state to a given end. Each
 * shortcut hands a getter and a setter for that value to the local Bind, which wraps both so they
 * look the component up again whenever the tween calls them. The end value and duration pass
 * straight through, except that the fill amount is clamped first.
 */
#include "engine/ui/ui_tweens.h"

#include <utility>

#include "engine/object/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"

namespace engine {

namespace {

// A tween of one value of a component, reached through a weak handle on every step.
template <class C, class V, class Get, class Set>
Tween Bind(C& component, V end, float duration, Get get, Set set) {
    // The callbacks outlive this call, so they capture a handle instead of the reference, which
    // would dangle once the component is destroyed.
    Ref<C> ref(component);
    Tween t = Tween::To(
        [ref, get]() -> V {
            C* c = ref.Get();
            // A getter must return something even when the component is gone; the zero value is
            // harmless because the setter then writes nothing.
            return c ? get(*c) : V{};
        },
        [ref, set](V v) {
            if (C* c = ref.Get()) set(*c, v);
        },
        end, duration);
    t.SetTarget(component.GetGameObject()).SetLink(component);
    return t;
}

}  // namespace

Tween TweenAnchorPos(RectTransform& rt, Vec2 end, float duration) {
    return Bind(rt, end, duration, [](RectTransform& r) { return r.AnchoredPosition(); },
                [](RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); });
}

// The setter rereads y on every step and writes it back, so a TweenAnchorPosY on the same rect can
// run at the same time without either undoing the other.
Tween TweenAnchorPosX(RectTransform& rt, float end, float duration) {
    return Bind(rt, end, duration, [](RectTransform& r) { return r.AnchoredPosition().x; },
                [](RectTransform& r, float v) { r.SetAnchoredPosition({v, r.AnchoredPosition().y}); });
}

Tween TweenAnchorPosY(RectTransform& rt, float end, float duration) {
    return Bind(rt, end, duration, [](RectTransform& r) { return r.AnchoredPosition().y; },
                [](RectTransform& r, float v) { r.SetAnchoredPosition({r.AnchoredPosition().x, v}); });
}

Tween TweenSizeDelta(RectTransform& rt, Vec2 end, float duration) {
    return Bind(rt, end, duration, [](RectTransform& r) { return r.SizeDelta(); },
                [](RectTransform& r, Vec2 v) { r.SetSizeDelta(v); });
}

// The end is clamped so the whole duration is spent on visible change: asking for 1.5 from 0 runs
// to 1.
Tween TweenFillAmount(ui::Image& image, float end, float duration) {
    return Bind(image, Clamp01(end), duration, [](ui::Image& i) { return i.FillAmount(); },
                [](ui::Image& i, float v) { i.SetFillAmount(v); });
}

// Both lambdas keep their own copy of the name, since the parameter is gone by the time the tween
// steps.
Tween TweenMaterialFloat(ui::Image& image, std::string name, float end, float duration) {
    return Bind(image, end, duration, [name](ui::Image& i) { return i.GetMaterialFloat(name); },
                [name](ui::Image& i, float v) { i.SetMaterialFloat(name, v); });
}

Tween TweenFade(Graphic& graphic, float endAlpha, float duration) {
    return Bind(graphic, endAlpha, duration, [](Graphic& g) { return g.GetColor().a; },
                [](Graphic& g, float a) { g.SetAlpha(a); });
}

// Writes the whole colour including alpha, so a TweenFade running on the same graphic competes
// with it for alpha.
Tween TweenColor(Graphic& graphic, Color end, float duration) {
    return Bind(graphic, end, duration, [](Graphic& g) { return g.GetColor(); },
                [](Graphic& g, Color c) { g.SetColor(c); });
}

Tween TweenFade(CanvasGroup& group, float endAlpha, float duration) {
    return Bind(group, endAlpha, duration, [](CanvasGroup& g) { return g.Alpha(); },
                [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

Tween TweenSliderValue(Slider& slider, float end, float duration) {
    return Bind(slider, end, duration, [](Slider& s) { return s.Value(); },
                [](Slider& s, float v) { s.SetValue(v); });
}

Tween TweenNormalizedPos(ScrollRect& scroll, Vec2 end, float duration) {
    return Bind(scroll, end, duration, [](ScrollRect& s) { return s.NormalizedPosition(); },
                [](ScrollRect& s, Vec2 v) { s.SetNormalizedPosition(v); });
}

// Drives one axis only, whereas TweenNormalizedPos writes both and would compete with it.
Tween TweenVerticalNormalizedPos(ScrollRect& scroll, float end, float duration) {
    return Bind(scroll, end, duration, [](ScrollRect& s) { return s.VerticalNormalizedPosition(); },
                [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); });
}

Tween TweenHorizontalNormalizedPos(ScrollRect& scroll, float end, float duration) {
    return Bind(scroll, end, duration, [](ScrollRect& s) { return s.HorizontalNormalizedPosition(); },
                [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); });
}

}  // namespace engine
