#pragma once
// Tween shortcuts for UI values, named like the transform shortcuts. Each tween targets
// the object that carries the component, so TweenManager::Kill(object) and
// DOKill(transform) stop it, and is linked to the component itself, so it dies with either.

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

Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration);
Tween DOAnchorPosX(RectTransform& rt, float end, float duration);
Tween DOAnchorPosY(RectTransform& rt, float end, float duration);
Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration);

Tween DOFillAmount(ui::Image& image, float end, float duration);
// A named material float of an image ("_WaterDeep").
Tween DOMaterialFloat(ui::Image& image, std::string name, float end, float duration);

// Alpha and colour of an image, a text or any graphic.
Tween DOFade(Graphic& graphic, float endAlpha, float duration);
Tween DOColor(Graphic& graphic, Color end, float duration);
Tween DOFade(CanvasGroup& group, float endAlpha, float duration);

Tween DOValue(Slider& slider, float end, float duration);
Tween DONormalizedPos(ScrollRect& scroll, Vec2 end, float duration);
Tween DOVerticalNormalizedPos(ScrollRect& scroll, float end, float duration);
Tween DOHorizontalNormalizedPos(ScrollRect& scroll, float end, float duration);

}  // namespace engine
