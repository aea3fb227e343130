#pragma once
// Tween shortcuts for UI values, named like the transform shortcuts. Each tween targets
// the object that carries the component, so TweenManager::Kill(object) and
// KillTweens(transform) stop it, and is linked to the component itself, so it dies with either.

#include <string>

#include "engine/base/math.h"
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class ScrollRect;
class Slider;
namespace ui {
class Image;
}

Tween TweenAnchorPos(RectTransform& rt, Vec2 end, float duration);
Tween TweenAnchorPosX(RectTransform& rt, float end, float duration);
Tween TweenAnchorPosY(RectTransform& rt, float end, float duration);
Tween TweenSizeDelta(RectTransform& rt, Vec2 end, float duration);

Tween TweenFillAmount(ui::Image& image, float end, float duration);
// A named material float of an image ("_WaterDeep").
Tween TweenMaterialFloat(ui::Image& image, std::string name, float end, float duration);

// Alpha and colour of an image, a text or any graphic.
Tween TweenFade(Graphic& graphic, float endAlpha, float duration);
Tween TweenColor(Graphic& graphic, Color end, float duration);
Tween TweenFade(CanvasGroup& group, float endAlpha, float duration);

Tween TweenSliderValue(Slider& slider, float end, float duration);
Tween TweenNormalizedPos(ScrollRect& scroll, Vec2 end, float duration);
Tween TweenVerticalNormalizedPos(ScrollRect& scroll, float end, float duration);
Tween TweenHorizontalNormalizedPos(ScrollRect& scroll, float end, float duration);

}  // namespace engine
