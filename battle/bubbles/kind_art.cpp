/*
 * Draws five pictures in code and adds each to the atlas as a recipe. A painter describes its
 * shapes as signed distance functions, negative inside and positive outside, and fills or strokes
 * them in turn, so later shapes cover earlier ones. The windmill and the arrow start from a lit
 * disc; air, net and the random ring leave the rest of the picture unpainted. Colours and sizes
 * are fixed here, and the painters keep no state between calls.
 */
#include "battle/bubbles/kind_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/sprite_recipes.h"

namespace Battle::Bubble {

namespace {

using engine::Color;
using engine::Image;
using engine::Recipe;
using engine::RecipeParams;
namespace rc = engine::recipes;

constexpr int kSize = 128;
constexpr float kCentre = kSize * 0.5f;
// One pixel short of the half size, 63 of 64, so the outline keeps a margin to the picture's edge.
constexpr float kRadius = kSize * 0.5f - 1.f;

// Takes a plain function pointer, so a painter cannot capture anything.
Recipe Painted(void (*paint)(Image&, const RecipeParams&)) {
    Recipe r;
    r.width = kSize;
    r.height = kSize;
    r.paint = paint;
    return r;
}

// A lit disc of one colour, the base of the kinds drawn on a bubble.
void Disc(Image& img, Color base) {
    RecipeParams p;
    p.primary = base;
    rc::PaintBubble(img, p);
}

void PaintAir(Image& img, const RecipeParams&) {
    const auto disc = [](float x, float y) { return rc::CircleSdf(x, y, kCentre, kCentre, kRadius); };
    rc::FillShape(img, disc, Color{0.75f, 0.92f, 1.f, 0.35f});
    rc::StrokeShape(img, disc, 5.f, Color{0.9f, 0.98f, 1.f, 0.95f});
    // Small bubbles rising inside, and a bright glint.
    struct Dot { float x, y, r; };
    // Positions and radii are fractions of the picture size: the first dot lies at (48.64, 79.36)
    // with radius 14.08.
    constexpr std::array<Dot, 4> kDots{{{0.38f, 0.62f, 0.11f}, {0.6f, 0.42f, 0.08f}, {0.55f, 0.72f, 0.06f}, {0.7f, 0.6f, 0.05f}}};
    for (const Dot& d : kDots) {
        const auto sdf = [d](float x, float y) { return rc::CircleSdf(x, y, d.x * kSize, d.y * kSize, d.r * kSize); };
        rc::StrokeShape(img, sdf, 3.f, Color{1.f, 1.f, 1.f, 0.9f});
    }
    rc::FillShape(img, [](float x, float y) { return rc::CircleSdf(x, y, 0.33f * kSize, 0.3f * kSize, 0.07f * kSize); },
                  Color{1.f, 1.f, 1.f, 0.9f});
}

void PaintNet(Image& img, const RecipeParams&) {
    // Dark cords crossing both ways inside the bubble's outline, and a cord rim.
    const Color cord{0.25f, 0.16f, 0.08f, 0.95f};
    // The larger of two distances is negative only where both are, so taking the maximum with this
    // disc clips each cord to radius 60. Without it the cords would run into the picture's
    // corners.
    const auto inside = [](float x, float y) { return rc::CircleSdf(x, y, kCentre, kCentre, kRadius - 3.f); };
    for (int k = -3; k <= 3; ++k) {
        // Seven cords each way, shifted sideways from -66 to 66. Both ends lie 90 pixels from the
        // middle on each axis, which makes the slope 45 degrees and carries the cords past the
        // disc: for k = -3 the first runs from (-92, -26) to (88, 154).
        const float o = static_cast<float>(k) * 22.f;
        const auto a = [o, inside](float x, float y) {
            return std::max(rc::SegmentSdf(x, y, kCentre + o - 90.f, kCentre - 90.f, kCentre + o + 90.f, kCentre + 90.f, 2.6f),
                            inside(x, y));
        };
        const auto b = [o, inside](float x, float y) {
            return std::max(rc::SegmentSdf(x, y, kCentre + o + 90.f, kCentre - 90.f, kCentre + o - 90.f, kCentre + 90.f, 2.6f),
                            inside(x, y));
        };
        rc::FillShape(img, a, cord);
        rc::FillShape(img, b, cord);
    }
    rc::StrokeShape(img, [](float x, float y) { return rc::CircleSdf(x, y, kCentre, kCentre, kRadius - 3.f); }, 6.f, cord);
    // Knots where the cords meet the rim read as a net rather than a hatch.
    for (int k = 0; k < 8; ++k) {
        // Steps of an eighth of a turn; knot 0 sits at (124, 64), on the rim's centre line.
        const float a = static_cast<float>(k) * 0.785398f;
        const float kx = kCentre + std::cos(a) * (kRadius - 3.f), ky = kCentre + std::sin(a) * (kRadius - 3.f);
        rc::FillShape(img, [kx, ky](float x, float y) { return rc::CircleSdf(x, y, kx, ky, 5.f); }, cord);
    }
}

void PaintWindmill(Image& img, const RecipeParams&) {
    Disc(img, Color::FromHex(0x1FA39A));
    const Color blade = Color::FromHex(0xFF8A1F);
    const Color edge = Color::FromHex(0x8A3B00);
    for (int k = 0; k < 4; ++k) {
        // Each blade is the same triangle turned by a quarter: the outer corners (52, 4) and (40,
        // 26) are rotated by the angle and moved to the centre. At k = 0 they land on (116, 68)
        // and (104, 90), at k = 1 on (60, 116) and (38, 104).
        const float a = static_cast<float>(k) * 1.570796f;
        const float c = std::cos(a), s = std::sin(a);
        // A blade: a triangle from the hub out to the rim, leaning with the turn.
        const std::array<float, 6> pts{kCentre, kCentre,
                                       kCentre + (c * 52.f - s * 4.f), kCentre + (s * 52.f + c * 4.f),
                                       kCentre + (c * 40.f - s * 26.f), kCentre + (s * 40.f + c * 26.f)};
        const auto sdf = [pts](float x, float y) { return rc::PolygonSdf(x, y, pts); };
        rc::FillShape(img, sdf, blade);
        rc::StrokeShape(img, sdf, 2.5f, edge);
    }
    // The hub is painted after the blades to cover the point where all four meet.
    rc::FillShape(img, [](float x, float y) { return rc::CircleSdf(x, y, kCentre, kCentre, 9.f); }, Color::FromHex(0xFFE9B0));
    rc::StrokeShape(img, [](float x, float y) { return rc::CircleSdf(x, y, kCentre, kCentre, 9.f); }, 2.5f, edge);
}

void PaintArrow(Image& img, const RecipeParams&) {
    Disc(img, Color::FromHex(0x6A2FB8));
    // Pointing left: a head and a shaft, gold with a dark edge.
    const std::array<float, 14> pts{22.f, 64.f, 62.f, 28.f, 62.f, 50.f, 104.f, 50.f, 104.f, 78.f, 62.f, 78.f, 62.f, 100.f};
    // The list is read as x, y pairs: the tip at (22, 64), the head's back at x = 62 from y 28 to
    // 100, and the shaft from y 50 to 78 out to x = 104. It mirrors about y = 64.
    const auto sdf = [pts](float x, float y) { return rc::PolygonSdf(x, y, pts); };
    rc::FillShape(img, sdf, Color::FromHex(0xFFD23A));
    rc::StrokeShape(img, sdf, 3.f, Color::FromHex(0x5A3300));
}

// The random-colour attachment: a ring of colour dashes, unlike the plain aim rings.
void PaintRandom(Image& img, const RecipeParams&) {
    const std::array<Color, 6> colors{Color::FromHex(0xF0433A), Color::FromHex(0xFFD23A), Color::FromHex(0x3CC84A),
                                      Color::FromHex(0x2E86FF), Color::FromHex(0x5B45D6), Color::FromHex(0xFF8A1F)};
    // The dashes reach 5 pixels either side of this radius of 57, so they span 52 to 62 and stay
    // within the disc radius of 63.
    const float r = kRadius - 6.f;
    for (size_t k = 0; k < colors.size(); ++k) {
        // Dashes start a sixth of a turn apart and are 0.8 radians long, leaving gaps of about
        // 0.25. The last runs from about 5.36 to 6.16, short of a full turn, so no dash crosses
        // the wrap and a plain range test is enough.
        const float a0 = static_cast<float>(k) * 1.047198f + 0.12f, a1 = a0 + 0.8f;
        const auto arc = [r, a0, a1](float x, float y) {
            float a = std::atan2(y - kCentre, x - kCentre);
            // atan2 gives negative angles for half the circle; moving them up by a full turn
            // matches the 0 to 6.28 range of the dash limits.
            if (a < 0.f) a += 6.283185f;
            const float ring = std::fabs(std::hypot(x - kCentre, y - kCentre) - r) - 5.f;
            // This is a mere inside or outside sign, not a distance. Doubled, it forces at least 2
            // outside the dash's angles, while inside them the ring distance decides, with -2 as
            // its floor.
            const float inside = a >= a0 && a <= a1 ? -1.f : 1.f;
            return std::max(ring, inside * 2.f);
        };
        rc::FillShape(img, arc, colors[k]);
    }
}

}  // namespace

void AddKindArt(engine::SpriteAtlas& atlas) {
    atlas.AddRecipe("bubble_kind_air", Painted(PaintAir));
    atlas.AddRecipe("bubble_kind_net", Painted(PaintNet));
    atlas.AddRecipe("bubble_kind_windmill", Painted(PaintWindmill));
    atlas.AddRecipe("bubble_kind_arrow", Painted(PaintArrow));
    atlas.AddRecipe("attachment_random", Painted(PaintRandom));
}

}  // namespace Battle::Bubble
