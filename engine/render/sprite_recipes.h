#pragma once
// Painters for sprite recipes, and the built-in recipe table.
//
// A painter fills an Image from RecipeParams. Shapes are signed-distance based, so edges
// are anti-aliased at any size. Game code registers more sprites with
// SpriteAtlas::AddRecipe(name, Recipe{w, h, painter, params, ...}).

#include <functional>
#include <span>
#include <string_view>

#include "engine/render/image.h"
#include "engine/render/sprite_atlas.h"

namespace engine::recipes {

struct NamedColor {
    std::string_view name;
    Color color;
};
// The bubble colours by BubbleColor order (Blue 1 ... Violet 7).
std::span<const NamedColor> BubbleColors();

// Signed distance in pixels (negative inside) of a shape at pixel centre (x, y).
using Sdf = std::function<float(float x, float y)>;

// Source-over fill of a shape with one colour, anti-aliased.
void FillShape(Image& image, const Sdf& sdf, Color color);
// Same, with a colour per pixel (gradients, shading).
void FillShape(Image& image, const Sdf& sdf, const std::function<Color(float x, float y)>& shade);
// The outline of a shape, `width` pixels wide, centred on its edge.
void StrokeShape(Image& image, const Sdf& sdf, float width, Color color);

// Distance helpers.
float CircleSdf(float x, float y, float cx, float cy, float r);
float RoundedBoxSdf(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float SegmentSdf(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
// Polygon of points (x0, y0, x1, y1, ...), any winding.
float PolygonSdf(float x, float y, std::span<const float> points);

// The painters the built-in table uses (params as noted in sprite_recipes.cpp).
void PaintBubble(Image& image, const RecipeParams& p);       // primary; kind 1 = left half
void PaintCircle(Image& image, const RecipeParams& p);       // primary; a = edge softness
void PaintRing(Image& image, const RecipeParams& p);         // primary; a = thickness (fraction of radius)
void PaintStar(Image& image, const RecipeParams& p);         // primary fill, secondary outline; kind 1 = empty
void PaintPanel(Image& image, const RecipeParams& p);        // primary fill, secondary border; a = radius, b = border
void PaintButton(Image& image, const RecipeParams& p);       // primary; a = radius
void PaintIcon(Image& image, const RecipeParams& p);         // kind = IconKind
void PaintEnergyBar(Image& image, const RecipeParams& p);    // reads "_WaterDeep"

enum IconKind {
    kIconCoin, kIconHeart, kIconLightning, kIconBomb, kIconRocket, kIconLaser, kIconBrush, kIconGem,
    kIconDrop, kIconPadlock, kIconPause, kIconPlus, kIconArrow, kIconHand, kIconClose, kIconCheck, kIconGear,
};

// Adds every built-in recipe to the atlas.
void AddBuiltInRecipes(SpriteAtlas& atlas);

}  // namespace engine::recipes
