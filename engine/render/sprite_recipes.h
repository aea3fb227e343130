#pragma once
// Painters for the sprites computed from numbers, and the built-in recipe table.
//
// Drawn art is SVG under resources/sprites/; a recipe is only for a sprite that depends on
// numbers (a plain fill, a bar filled to a level). A painter fills an Image from
// RecipeParams. Shapes are signed-distance based, so edges are anti-aliased at any size.
// Game code registers more with SpriteAtlas::AddRecipe(name, Recipe{w, h, painter, ...}).

#include <functional>
#include <span>

#include "engine/render/image.h"
#include "engine/render/sprite_atlas.h"

namespace engine::recipes {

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

// A white disc (the renderer's circle primitive); primary colour, a = edge softness
// (0 hard), kind 1 = the left half only.
void PaintCircle(Image& image, const RecipeParams& p);
// A rounded bar filled from the left to 1 - "_WaterDeep" of its width.
void PaintEnergyBar(Image& image, const RecipeParams& p);

// Adds the built-in recipes: "white", "square" and "energy_bar".
void AddBuiltInRecipes(SpriteAtlas& atlas);

}  // namespace engine::recipes
