#include "ui/reward_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_recipes.h"

namespace UI {

namespace {

// A shaded ball whose colour runs round the seven bubble colours.
void PaintRainbowBall(engine::Image& img, const engine::RecipeParams&) {
    using engine::Color;
    const float cx = static_cast<float>(img.width) * 0.5f, cy = static_cast<float>(img.height) * 0.5f;
    const float r = std::min(cx, cy) - 1.f;
    const auto colors = engine::recipes::BubbleColors();
    engine::recipes::FillShape(
        img, [=](float x, float y) { return engine::recipes::CircleSdf(x, y, cx, cy, r); },
        [=](float x, float y) {
            const float nx = (x - cx) / r, ny = (y - cy) / r;
            const float turn = (std::atan2(ny, nx) + std::numbers::pi_v<float>) / (2.f * std::numbers::pi_v<float>);
            const float at = turn * static_cast<float>(colors.size());
            const size_t i = static_cast<size_t>(at) % colors.size();
            const Color a = colors[i].color, b = colors[(i + 1) % colors.size()].color;
            const float t = at - std::floor(at);
            Color c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f};
            // Light from the upper left, a white highlight.
            const float rr = std::min(nx * nx + ny * ny, 1.f);
            const float lit = 0.7f + 0.3f * std::max(0.f, -0.5f * nx - 0.5f * ny + 0.7f * std::sqrt(1.f - rr));
            c = Color{c.r * lit, c.g * lit, c.b * lit, 1.f};
            const float hx = nx + 0.36f, hy = ny + 0.42f;
            const float spot = std::clamp(1.f - std::sqrt(hx * hx * 1.6f + hy * hy * 2.6f) / 0.36f, 0.f, 1.f) * 0.85f;
            return Color{c.r + (1.f - c.r) * spot, c.g + (1.f - c.g) * spot, c.b + (1.f - c.b) * spot, 1.f};
        });
}

}  // namespace

const std::string& RewardSpriteMap::GetSpriteByIndex(int id) const {
    if (id > 1000) return seed;
    switch (id) {
        case 101: return rocketPropSprite;
        case 102: return lightingPropSprite;
        case 103: return laserPropSprite;
        case 104: return universalBallSprite;
        case 105: return bombBoosterSprite;
        case 106: return rocketBoosterSprite;
        case 107: return addSlotBoosterSprite;
        case 999: return ferSprite;
        default: return coinSprite;
    }
}

const RewardSpriteMap& RewardSprites() {
    static const RewardSpriteMap sprites;
    return sprites;
}

void RegisterRewardArt() {
    engine::SpriteAtlas& atlas = engine::SpriteAtlas::Shared();
    const std::string& ball = RewardSprites().universalBallSprite;
    if (atlas.HasRecipe(ball)) return;
    engine::Recipe recipe;
    recipe.width = 128;
    recipe.height = 128;
    recipe.paint = PaintRainbowBall;
    atlas.AddRecipe(ball, std::move(recipe));
}

}  // namespace UI
