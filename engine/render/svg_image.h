#pragma once
// SVG art: the root element's size and sprite hints, and rasterising through SDL2_image.
//
// A sprite's SVG gives its size in design pixels (the root's width and height, the same
// units as a 1080 x 1920 screen) and may carry sprite hints on the root element:
//   data-border="left bottom right top"   nine-slice insets in design pixels
//   data-pivot="x y"                       0..1 from the bottom-left
//   data-ppu="100"                         design pixels per world unit
// The rasteriser draws paths, basic shapes, fills, strokes and linear/radial gradients;
// no text, filters or masks.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/image.h"

namespace engine {

struct SvgHeader {
    float width = 0.f;   // design pixels
    float height = 0.f;
    std::optional<std::array<float, 4>> border;  // left bottom right top
    std::optional<std::array<float, 2>> pivot;
    std::optional<float> pixelsPerUnit;
};

// Reads the root <svg> element; nullopt when there is none or its size is missing or
// not positive (a viewBox alone gives the size).
std::optional<SvgHeader> ReadSvgHeader(std::string_view text);

// The document drawn into an image of exactly width x height (straight alpha), scaled
// to fit and centred; nullopt (logged, naming `what`) when it cannot be drawn.
std::optional<Image> RasterizeSvg(std::string_view text, int width, int height, std::string_view what);

}  // namespace engine
