/*
 * Turns the elapsed share of a tween into the share of change applied, using pure functions that
 * keep no state between calls. EvaluateEase settles both ends first and then picks one formula, so
 * the formulas see t strictly between 0 and 1. Bounce, elastic and flash curves lean on the
 * helpers above it, while the rest are written out in the switch. The parameters s and period
 * change meaning with the family: overshoot, amplitude or flash count for s, wave period or fade
 * power for period. EaseName is separate and depends on the order of the enum.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kHalfPi = kPiF / 2.f;
constexpr float kTwoPi = kPiF * 2.f;

// Four parabolas that meet at height 1. Since 7.5625 is 2.75 squared, the first reaches 1 at t =
// 1/2.75; the second is centred on 1.5/2.75 with half width 0.5/2.75, so it dips to 0.75 and
// climbs back by 0.25. Changing one constant alone breaks the joins.
float OutBounce(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Plays OutBounce backwards and upside down, so the small bounces come first.
float InBounce(float t) { return 1.f - OutBounce(1.f - t); }

// The phase shift of an elastic curve for amplitude a and period p.
float ElasticShift(float& a, float p) {
    // An amplitude below 1 could not span the whole change, and asin(1 / a) would have no answer.
    // It is raised to 1 through the reference, so callers must call this before they use a. For a
    // = 1 the general formula gives the same p / 4.
    if (a < 1.f) {
        a = 1.f;
        return p / 4.f;
    }
    // Chosen so that a * sin(shift * 2 pi / p) is 1, which makes OutElastic start at exactly 0.
    return p / kTwoPi * std::asin(1.f / a);
}

// The flash family: `flashes` half-swings between 0 and 1; power > 0 fades them
// towards the end, < 0 towards the start.
float WeightedFlash(float flashes, float power, int stepIndex, float dir, float res) {
    float easedRes = 0.f;
    float finalDecimals = 0.f;
    // Pairs neighbouring steps under one weight. With 4 flashes, rising step 1 counts as 2 and
    // falling step 2 stays 2, so the fade does not jump at the peak.
    if (dir > 0 && static_cast<int>(flashes) % 2 == 0) ++stepIndex;
    else if (dir < 0 && static_cast<int>(flashes) % 2 != 0) ++stepIndex;
    if (power > 0) {
        float truncated = std::trunc(flashes);
        finalDecimals = flashes - truncated;
        // An odd whole count ends on a rise, so a baseline is added that grows to 1. With 5
        // flashes and power 1, step 1 peaks at 0.8 + 0.2 and step 2 falls from 0.4 + 0.6 to 0.6,
        // so peaks stay at 1 while the troughs rise.
        if (std::fmod(truncated, 2.f) > 0) finalDecimals = 1.f - finalDecimals;
        finalDecimals = finalDecimals * stepIndex / flashes;
        easedRes = res * (flashes - stepIndex) / flashes;
    } else if (power < 0) {
        power = -power;
        easedRes = res * stepIndex / flashes;
    }
    float diff = easedRes - res;
    res += diff * power + finalDecimals;
    return res > 1.f ? 1.f : res;
}

enum class FlashShape { Even, In, Out, InOut };

float FlashEase(FlashShape shape, float t, float flashes, float power) {
    // Keeps the divisions by flashes here and in WeightedFlash away from zero.
    if (flashes <= 0.f) flashes = 1.f;
    if (t <= 0.f) return 0.f;
    // Rounding up puts a boundary in the step that ends there. With 4 flashes, t = 0.3 is step 2:
    // the local time 0.05 becomes -0.2 on a falling step, and res is 0.8.
    int stepIndex = static_cast<int>(std::ceil(t * flashes));
    if (stepIndex < 1) stepIndex = 1;
    float stepDuration = 1.f / flashes;
    t -= stepDuration * (stepIndex - 1);
    float dir = stepIndex % 2 != 0 ? 1.f : -1.f;
    if (dir < 0) t -= stepDuration;
    float res = t * dir / stepDuration;  // 0..1 rising on odd steps, 1..0 falling on even
    // Bends each single step with the InQuad, OutQuad or InOutQuad formula; the fade comes
    // afterwards.
    switch (shape) {
        case FlashShape::Even: break;
        case FlashShape::In: res *= res; break;
        case FlashShape::Out: res = -res * (res - 2.f); break;
        case FlashShape::InOut:
            res *= 2.f;
            res = res < 1.f ? 0.5f * res * res : -0.5f * ((res - 1.f) * (res - 3.f) - 1.f);
            break;
    }
    return WeightedFlash(flashes, power, stepIndex, dir, res);
}

}  // namespace

float EvaluateEase(Ease ease, float t, float s, float period) {
    if (t <= 0.f) {
        switch (ease) {
            case Ease::Flash: case Ease::InFlash: case Ease::OutFlash: case Ease::InOutFlash: return 0.f;
            default: return 0.f;
        }
    }
    // Flash eases need not end at 1: with 4 flashes the last step falls, so the curve finishes at
    // 0 and has to be computed. The others return exactly 1, free of rounding.
    if (t >= 1.f) {
        switch (ease) {
            case Ease::Flash: case Ease::InFlash: case Ease::OutFlash: case Ease::InOutFlash:
                return FlashEase(ease == Ease::Flash     ? FlashShape::Even
                                 : ease == Ease::InFlash ? FlashShape::In
                                 : ease == Ease::OutFlash ? FlashShape::Out
                                                          : FlashShape::InOut,
                                 1.f, s, period);
            default: return 1.f;
        }
    }
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPiF * t) - 1.f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.f);
        // The InOut pattern: double t, run the In curve at half height, then the Out curve above
        // it. Here t = 0.75 becomes 1.5, then 0.5, and gives 0.875.
        case Ease::InOutQuad:
            t *= 2.f;
            if (t < 1.f) return 0.5f * t * t;
            t -= 1.f;
            return -0.5f * (t * (t - 2.f) - 1.f);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: t -= 1.f; return t * t * t + 1.f;
        case Ease::InOutCubic:
            t *= 2.f;
            if (t < 1.f) return 0.5f * t * t * t;
            // Moves the second half to -1..0, where the cube rises from -1 to 0. The even power in
            // InOutQuart is positive there, hence its flipped signs.
            t -= 2.f;
            return 0.5f * (t * t * t + 2.f);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: t -= 1.f; return -(t * t * t * t - 1.f);
        case Ease::InOutQuart:
            t *= 2.f;
            if (t < 1.f) return 0.5f * t * t * t * t;
            t -= 2.f;
            return -0.5f * (t * t * t * t - 2.f);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: t -= 1.f; return t * t * t * t * t + 1.f;
        case Ease::InOutQuint:
            t *= 2.f;
            if (t < 1.f) return 0.5f * t * t * t * t * t;
            t -= 2.f;
            return 0.5f * (t * t * t * t * t + 2.f);
        case Ease::InExpo: return std::pow(2.f, 10.f * (t - 1.f));
        case Ease::OutExpo: return -std::pow(2.f, -10.f * t) + 1.f;
        case Ease::InOutExpo:
            t *= 2.f;
            if (t < 1.f) return 0.5f * std::pow(2.f, 10.f * (t - 1.f));
            return 0.5f * (-std::pow(2.f, -10.f * (t - 1.f)) + 2.f);
        case Ease::InCirc: return -(std::sqrt(1.f - t * t) - 1.f);
        case Ease::OutCirc: t -= 1.f; return std::sqrt(1.f - t * t);
        case Ease::InOutCirc:
            t *= 2.f;
            if (t < 1.f) return -0.5f * (std::sqrt(1.f - t * t) - 1.f);
            t -= 2.f;
            return 0.5f * (std::sqrt(1.f - t * t) + 1.f);
        case Ease::InElastic: {
            float p = period == 0.f ? 0.3f : period;
            float a = s;
            // Must run before a is used below, because it may raise a to 1.
            float shift = ElasticShift(a, p);
            t -= 1.f;
            return -(a * std::pow(2.f, 10.f * t) * std::sin((t - shift) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            float p = period == 0.f ? 0.3f : period;
            float a = s;
            float shift = ElasticShift(a, p);
            return a * std::pow(2.f, -10.f * t) * std::sin((t - shift) * kTwoPi / p) + 1.f;
        }
        case Ease::InOutElastic: {
            float p = period == 0.f ? 0.3f * 1.5f : period;
            float a = s;
            float shift = ElasticShift(a, p);
            // Time now runs -1..1, and both branches give 0.5 at the middle.
            t = t * 2.f - 1.f;
            if (t < 0.f) return -0.5f * (a * std::pow(2.f, 10.f * t) * std::sin((t - shift) * kTwoPi / p));
            return a * std::pow(2.f, -10.f * t) * std::sin((t - shift) * kTwoPi / p) * 0.5f + 1.f;
        }
        // Goes negative while t is below s / (s + 1), about 0.63 for s = 1.70158; at t = 0.4 the
        // result is about -0.1.
        case Ease::InBack: return t * t * ((s + 1.f) * t - s);
        case Ease::OutBack: t -= 1.f; return t * t * ((s + 1.f) * t + s) + 1.f;
        case Ease::InOutBack: {
            float k = s * 1.525f;
            t *= 2.f;
            if (t < 1.f) return 0.5f * (t * t * ((k + 1.f) * t - k));
            t -= 2.f;
            return 0.5f * (t * t * ((k + 1.f) * t + k) + 2.f);
        }
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return InBounce(t * 2.f) * 0.5f;
            return OutBounce(t * 2.f - 1.f) * 0.5f + 0.5f;
        case Ease::Flash: return FlashEase(FlashShape::Even, t, s, period);
        case Ease::InFlash: return FlashEase(FlashShape::In, t, s, period);
        case Ease::OutFlash: return FlashEase(FlashShape::Out, t, s, period);
        case Ease::InOutFlash: return FlashEase(FlashShape::InOut, t, s, period);
    }
    // Reached for a value outside the enum, which then behaves as Linear.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum value, so a new ease must be inserted here at the same position as in
    // the enum.
    static const char* const kNames[] = {
        "Linear",    "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InElastic",  "OutElastic",   "InOutElastic", "InBack",  "OutBack",    "InOutBack",
        "InBounce",  "OutBounce",  "InOutBounce",  "Flash",      "InFlash",   "OutFlash",   "InOutFlash",
    };
    // As unsigned, a negative value turns into a large one, so a single comparison guards both
    // ends of the table.
    auto i = static_cast<unsigned>(ease);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

}  // namespace engine
