#pragma once
// Where content sits in a box: text alignment and layout groups' child alignment.

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// 0 left / upper, 0.5 centre / middle, 1 right / lower.
constexpr float AnchorFractionX(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
constexpr float AnchorFractionY(TextAnchor a) { return static_cast<int>(a) / 3 * 0.5f; }

}  // namespace engine
