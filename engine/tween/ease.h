#pragma once
// Easing curves by their common names (Robert Penner's set, plus the flash family).
//
// An ease maps the elapsed share of a tween (0..1) to the share of the change applied.
// Back uses the overshoot (default 1.70158); Elastic the amplitude (same parameter,
// default 1.70158) and period (0: 0.3, or 0.45 for InOutElastic); Flash the number of
// flashes (overshoot) and the power (period, 0 = even).

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

// The ease of tweens that set none.
constexpr Ease kDefaultEase = Ease::OutQuad;
// Sequences run their timeline linearly unless given an ease.
constexpr Ease kDefaultSequenceEase = Ease::Linear;
constexpr float kDefaultEaseOvershoot = 1.70158f;
constexpr float kDefaultEasePeriod = 0.f;

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultEaseOvershoot,
                   float period = kDefaultEasePeriod);

// "OutQuad" for Ease::OutQuad.
const char* EaseName(Ease ease);

}  // namespace engine
