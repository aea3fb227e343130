/*
 * Paints computed sprites pixel by pixel from signed distances. A distance function tells how far
 * a pixel centre lies from a shape's edge; FillShape turns that into coverage and blends a colour,
 * and strokes, the disc and the bar all go through it. Painters cut one shape by another by taking
 * the larger of two distances. AddBuiltInRecipes wraps painters in Recipe entries and hands them
 * to the atlas, which runs them later with its own image and parameters.
 */
#include "engine/render/sprite_recipes.h"

#include <algorithm>
#include <cmath>

namespace engine::recipes {
namespace {

// The ramp is one pixel wide: a distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. Distances
// must therefore be in pixels; a scaled one would blur or harden the edge.
float Coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.f, 1.f)); }

float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

}  // namespace

void FillShape(Image& image, const Sdf& sdf, Color color) {
    FillShape(image, sdf, [color](float, float) { return color; });
}

// The distance is evaluated at every pixel, but the shade only where coverage is above zero, so it
// need not give a sensible colour far outside the shape.
void FillShape(Image& image, const Sdf& sdf, const std::function<Color(float, float)>& shade) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float cov = Coverage(sdf(px, py));
            if (cov > 0.f) image.BlendPixel(x, y, shade(px, py), cov);
        }
    }
}

// The absolute distance less half the width is itself a distance to the outline: with width 4, a
// point 1 pixel from the edge on either side gives -1, which is inside the stroke.
void StrokeShape(Image& image, const Sdf& sdf, float width, Color color) {
    FillShape(image, [&](float x, float y) { return std::fabs(sdf(x, y)) - width * 0.5f; }, color);
}

float CircleSdf(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// The box is shrunk by the radius, measured, and grown back by it, which rounds the corners. With
// half sides 10 and 5 and radius 5, the centre has qx -5 and qy 0 and gives -5, the distance to
// the nearest long side.
float RoundedBoxSdf(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    // A radius beyond the shorter half side would make the inner box negative, so it is capped
    // there and the ends become semicircles.
    radius = std::min({radius, halfW, halfH});
    float qx = std::fabs(x - cx) - (halfW - radius);
    float qy = std::fabs(y - cy) - (halfH - radius);
    float ox = Max(qx, 0.f), oy = Max(qy, 0.f);
    return std::hypot(ox, oy) + Min(Max(qx, qy), 0.f) - radius;
}

float SegmentSdf(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    // The nearest point on the segment, as a fraction of its length. Clamping gives round caps,
    // and a segment of zero length becomes a disc around its one point.
    float h = len2 > 0.f ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
    return std::hypot(pax - bax * h, pay - bay * h) - halfWidth;
}

float PolygonSdf(float x, float y, std::span<const float> pts) {
    size_t n = pts.size() / 2;
    // Fewer than three points enclose nothing, so the distance is large enough to cover no pixel.
    if (n < 3) return 1e9f;
    float d = 1e30f;
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is included. Squared distances
    // are compared and one root is taken at the end.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
        float len2 = ex * ex + ey * ey;
        float h = len2 > 0.f ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
        float dx = wx - ex * h, dy = wy - ey * h;
        d = Min(d, dx * dx + dy * dy);
        // Each edge crossed by a ray to one side flips the state, which makes winding irrelevant.
        // Comparing with > on both ends counts a shared corner once and skips horizontal edges, so
        // the division never has a zero divisor.
        if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    float dist = std::sqrt(d);
    return inside ? -dist : dist;
}

void PaintCircle(Image& img, const RecipeParams& p) {
    float cx = img.width * 0.5f, cy = img.height * 0.5f;
    // The half pixel leaves room for the edge ramp: in a 128 pixel image the radius is 63.5 and
    // coverage reaches zero at 64, the border.
    float r = Min(cx, cy) - 0.5f;
    float soft = p.a;
    if (soft > 0.f) {
        FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, r); },
                  [=](float x, float y) {
                      float t = std::hypot(x - cx, y - cy) / r;
                      // Alpha is full up to 1 - soft of the radius and falls linearly to zero at
                      // the rim: with soft 0.25, a point at 0.9 of the radius keeps 0.1 / 0.25 =
                      // 0.4 of it.
                      return p.primary.WithAlpha(p.primary.a * std::clamp((1.f - t) / soft, 0.f, 1.f));
                  });
        return;
    }
    bool half = p.kind == 1;
    FillShape(img, [=](float x, float y) {
        float d = CircleSdf(x, y, cx, cy, r);
        // The larger distance intersects the disc with the half plane left of the centre.
        return half ? Max(d, x - cx) : d;
    }, p.primary);
}

void PaintEnergyBar(Image& img, const RecipeParams& p) {
    float hw = img.width * 0.5f, hh = img.height * 0.5f;
    // A draw without this float reads as 1, an empty bar.
    float deep = std::clamp(p.MaterialFloatOr("_WaterDeep", 1.f), 0.f, 1.f);
    // At 0.25 and a width of 256 the fill ends at x = 192.
    float level = (1.f - deep) * img.width;
    auto box = [=](float x, float y) { return RoundedBoxSdf(x, y, hw, hh, hw - 0.5f, hh - 0.5f, hh); };
    FillShape(img, box, Color::FromBytes(30, 40, 70, 230));
    // The fill is inset 3 pixels so the dark box stays visible as a rim, and x - level cuts it off
    // straight at the level. Its colour runs over the rows of the whole image.
    FillShape(img, [=](float x, float y) { return Max(RoundedBoxSdf(x, y, hw, hh, hw - 3.f, hh - 3.f, hh - 3.f), x - level); },
              [=](float, float y) { return Mix(Color::FromHex(0x7FE8FF), Color::FromHex(0x1E88E5), y / img.height); });
}

namespace {

Recipe Make(int w, int h, RecipePainter paint, RecipeParams params = {}, SpriteBorder border = {}) {
    Recipe r;
    r.width = w;
    r.height = h;
    r.paint = std::move(paint);
    r.params = params;
    r.border = border;
    return r;
}

}  // namespace

void AddBuiltInRecipes(SpriteAtlas& atlas) {
    atlas.AddRecipe("white", Make(4, 4, [](Image& img, const RecipeParams&) {
        std::fill(img.rgba.begin(), img.rgba.end(), uint8_t{255});
    }));
    atlas.AddRecipe("square", Make(64, 64, [](Image& img, const RecipeParams&) {
        std::fill(img.rgba.begin(), img.rgba.end(), uint8_t{255});
    }, {}, {8, 8, 8, 8}));
    Recipe bar = Make(256, 48, PaintEnergyBar);
    // Without this entry the atlas would hand out the plain sprite whatever level a draw asks for.
    bar.readsMaterialFloats = {"_WaterDeep"};
    // 24 is half of the 48 pixel height, so the rounded ends stay outside the stretched middle.
    bar.border = {24, 0, 24, 0};
    atlas.AddRecipe("energy_bar", std::move(bar));
}

}  // namespace engine::recipes
