#include "battle/battle_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "battle/board.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/shooter.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/render/sprite_recipes.h"
#include "engine/render/sprite_renderer.h"

namespace Battle {

namespace {

using engine::Color;
using engine::Image;
using engine::Recipe;
using engine::RecipeParams;
namespace rc = engine::recipes;

Recipe Painted(int w, int h, void (*paint)(Image&, const RecipeParams&)) {
    Recipe r;
    r.width = w;
    r.height = h;
    r.paint = paint;
    return r;
}

// A soft dot: the stamp of a shot's aim line.
void PaintLineDot(Image& img, const RecipeParams&) {
    const float c = img.width * 0.5f;
    rc::FillShape(img, [c](float x, float y) { return rc::CircleSdf(x, y, c, c, c * 0.55f); }, Color{1.f, 1.f, 1.f, 0.9f});
}

// The armed item's line: a dot of rainbow rings, unlike any colour's line.
void PaintRainbowDot(Image& img, const RecipeParams&) {
    const float c = img.width * 0.5f;
    const std::array<Color, 4> rings{Color::FromHex(0xFF4B4B), Color::FromHex(0xFFD23A), Color::FromHex(0x3CC84A),
                                     Color::FromHex(0x2E86FF)};
    for (size_t k = 0; k < rings.size(); ++k) {
        const float r = c * (0.8f - 0.17f * static_cast<float>(k));
        rc::FillShape(img, [c, r](float x, float y) { return rc::CircleSdf(x, y, c, c, r); }, rings[k]);
    }
}

void PaintRocketTarget(Image& img, const RecipeParams&) {
    const float c = img.width * 0.5f;
    const Color red = Color::FromHex(0xFF3B30);
    const Color dark{0.2f, 0.f, 0.f, 0.8f};
    const auto ring = [c](float x, float y) { return rc::CircleSdf(x, y, c, c, c * 0.62f); };
    rc::StrokeShape(img, ring, 11.f, dark);
    rc::StrokeShape(img, ring, 7.f, red);
    for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(k) * 1.570796f;
        const float dx = std::cos(a), dy = std::sin(a);
        const auto tick = [=](float x, float y) {
            return rc::SegmentSdf(x, y, c + dx * c * 0.42f, c + dy * c * 0.42f, c + dx * c * 0.95f, c + dy * c * 0.95f, 4.f);
        };
        rc::FillShape(img, tick, red);
    }
    rc::FillShape(img, [c](float x, float y) { return rc::CircleSdf(x, y, c, c, 7.f); }, red);
}

void PaintLightningStrike(Image& img, const RecipeParams&) {
    const float c = img.width * 0.5f;
    rc::FillShape(img, [c](float x, float y) { return rc::CircleSdf(x, y, c, c, c * 0.9f); }, [c](float x, float y) {
        const float d = std::hypot(x - c, y - c) / (c * 0.9f);
        return Color{1.f, 0.95f, 0.5f, std::clamp(1.f - d, 0.f, 1.f) * 0.8f};
    });
    const std::array<float, 14> bolt{70.f, 8.f, 40.f, 70.f, 62.f, 70.f, 50.f, 120.f, 92.f, 52.f, 68.f, 52.f, 86.f, 8.f};
    const auto sdf = [bolt](float x, float y) { return rc::PolygonSdf(x, y, bolt); };
    rc::FillShape(img, sdf, Color::FromHex(0xFFF27A));
    rc::StrokeShape(img, sdf, 3.f, Color::FromHex(0xC77800));
}

void PaintLaserBeam(Image& img, const RecipeParams&) {
    const float c = img.width * 0.5f;
    rc::FillShape(img, [](float, float) { return -1.f; }, [&img, c](float x, float) {
        const float d = std::fabs(x - c) / c;
        const Color core{1.f, 1.f, 1.f, 1.f};
        const Color glow = Color::FromHex(0xFF3BD4);
        const float k = std::clamp(d * 1.6f, 0.f, 1.f);
        Color out{core.r + (glow.r - core.r) * k, core.g + (glow.g - core.g) * k, core.b + (glow.b - core.b) * k,
                  std::clamp(1.f - d, 0.f, 1.f)};
        (void)img;
        return out;
    });
}

// Zaze in its ship: a grey saucer with a glass dome and a green face inside.
void PaintMascot(Image& img, const RecipeParams&) {
    const float w = static_cast<float>(img.width);
    const auto dome = [w](float x, float y) { return rc::CircleSdf(x, y, w * 0.5f, w * 0.45f, w * 0.26f); };
    const auto face = [w](float x, float y) { return rc::CircleSdf(x, y, w * 0.5f, w * 0.47f, w * 0.17f); };
    const auto saucer = [w](float x, float y) {
        return rc::RoundedBoxSdf(x, y, w * 0.5f, w * 0.66f, w * 0.46f, w * 0.11f, w * 0.11f);
    };
    rc::FillShape(img, dome, Color{0.7f, 0.9f, 1.f, 0.55f});
    rc::FillShape(img, face, Color::FromHex(0x6BD45A));
    for (float ex : {0.44f, 0.56f}) {
        rc::FillShape(img, [w, ex](float x, float y) { return rc::CircleSdf(x, y, w * ex, w * 0.44f, w * 0.035f); },
                      Color::FromHex(0x1B1B2A));
    }
    rc::StrokeShape(img, dome, 3.f, Color{1.f, 1.f, 1.f, 0.9f});
    rc::FillShape(img, saucer, [w](float, float y) {
        const float k = std::clamp((y - w * 0.55f) / (w * 0.22f), 0.f, 1.f);
        return Color{0.85f - 0.35f * k, 0.87f - 0.35f * k, 0.92f - 0.3f * k, 1.f};
    });
    rc::StrokeShape(img, saucer, 3.f, Color::FromHex(0x3A3F55));
    for (float lx : {0.22f, 0.38f, 0.5f, 0.62f, 0.78f}) {
        rc::FillShape(img, [w, lx](float x, float y) { return rc::CircleSdf(x, y, w * lx, w * 0.68f, w * 0.03f); },
                      Color::FromHex(0xFFD23A));
    }
    const std::array<float, 6> flame{w * 0.42f, w * 0.77f, w * 0.58f, w * 0.77f, w * 0.5f, w * 0.97f};
    rc::FillShape(img, [flame](float x, float y) { return rc::PolygonSdf(x, y, flame); }, Color::FromHex(0xFF8A1F));
}

// Deep space over the board: a dark gradient with scattered stars.
void PaintBackdrop(Image& img, const RecipeParams&) {
    const float h = static_cast<float>(img.height);
    rc::FillShape(img, [](float, float) { return -1.f; }, [h](float, float y) {
        const float k = std::clamp(y / h, 0.f, 1.f);
        return Color{0.05f + 0.12f * k, 0.04f + 0.06f * k, 0.16f + 0.2f * k, 1.f - 0.6f * k * k};
    });
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int k = 0; k < 60; ++k) {
        const float sx = next() * static_cast<float>(img.width), sy = next() * h * 0.85f, sr = 0.8f + next() * 1.8f;
        rc::FillShape(img, [sx, sy, sr](float x, float y) { return rc::CircleSdf(x, y, sx, sy, sr); },
                      Color{1.f, 1.f, 0.9f, 0.6f + 0.4f * next()});
    }
}

// Hides its object a moment after it is shown (a one-off effect).
class ShowBriefly final : public engine::Component {
public:
    explicit ShowBriefly(float seconds) : seconds_(seconds) {}

protected:
    void OnEnable() override { left_ = seconds_; }
    void Update() override {
        left_ -= engine::Time::DeltaTime();
        if (left_ <= 0.f) GetGameObject().SetActive(false);
    }

private:
    float seconds_;
    float left_ = 0.f;
};

engine::GameObject& Picture(const char* name, engine::GameObject* parent, const char* sprite, engine::Vec2 size,
                            std::string_view layer, int order) {
    auto& go = engine::GameObject::Create(name, parent);
    auto& r = go.AddComponent<engine::SpriteRenderer>(std::string(sprite));
    r.SetSize(size);
    r.SetSortingLayerName(std::string(layer));
    r.SetSortingOrder(order);
    return go;
}

}  // namespace

void AddBattleArt(engine::SpriteAtlas& atlas) {
    atlas.AddRecipe(kAimLineSprite, Painted(32, 32, PaintLineDot));
    atlas.AddRecipe(kAimLineRainbowSprite, Painted(32, 32, PaintRainbowDot));
    atlas.AddRecipe(kRocketTargetSprite, Painted(128, 128, PaintRocketTarget));
    atlas.AddRecipe(kLightningStrikeSprite, Painted(128, 128, PaintLightningStrike));
    atlas.AddRecipe(kLaserBeamSprite, Painted(16, 64, PaintLaserBeam));
    atlas.AddRecipe(kMascotSprite, Painted(128, 128, PaintMascot));
    atlas.AddRecipe(kMascotBackdropSprite, Painted(256, 128, PaintBackdrop));
}

void ProvideItemMarks(Shooter& shooter) {
    AddBattleArt(engine::SpriteAtlas::Shared());
    const std::string_view layer = Bubble::kEffectLayer;
    if (!shooter.rocketFx.Get()) {
        auto& marker = Picture("RocketTarget", nullptr, kRocketTargetSprite, {0.75f, 0.75f}, layer, 100);
        marker.SetActive(false);
        shooter.rocketFx = marker;
    }
    if (!shooter.lightningEffect.Get()) {
        auto& strike = engine::GameObject::Create("LightningStrike");
        Picture("Flash", &strike, kLightningStrikeSprite, {1.1f, 1.1f}, layer, 100);
        strike.AddComponent<ShowBriefly>(0.5f);
        strike.SetActive(false);
        shooter.lightningEffect = strike;
    }
    if (!shooter.itemFx.Get()) {
        // A glow behind the armed item, at the launcher's front place.
        auto& glow = Picture("ItemGlow", nullptr, "soft_circle", {1.3f, 1.3f}, Bubble::kBubbleLayer, -1);
        if (auto* r = glow.GetComponent<engine::SpriteRenderer>()) r->SetColor(Color{1.f, 0.85f, 0.3f, 0.8f});
        glow.SetActive(false);
        shooter.itemFx = glow;
    }
    if (!shooter.laserEffect.Get()) {
        // The beam starts at the object's origin and runs up its local y, so turning the
        // object aims it.
        auto& laser = engine::GameObject::Create("LaserBeam");
        auto& beam = Picture("Beam", &laser, kLaserBeamSprite, {0.35f, 14.f}, layer, 100);
        beam.GetTransform().SetLocalPosition({0.f, 7.f, 0.f});
        laser.AddComponent<ShowBriefly>(0.4f);
        laser.SetActive(false);
        shooter.laserEffect = laser;
    }
}

void ProvideMascot(Board& board, int mode, int levelRows) {
    if (mode != 2) return;
    AddBattleArt(engine::SpriteAtlas::Shared());
    engine::GameObject* boardGo = &board.GetGameObject();
    const std::string_view layer = Bubble::kBubbleLayer;
    if (!board.mars.Get()) {
        // The ship's picture is the first child, the one the flight animates.
        auto& mars = engine::GameObject::Create("Mars", boardGo);
        Picture("Ship", &mars, kMascotSprite, {0.7f, 0.7f}, layer, 15000);
        board.mars = mars;
    }
    if (!board.topBg.Get()) {
        const float w = 6.6f, h = 3.3f;
        auto& bg = Picture("TopBg", boardGo, kMascotBackdropSprite, {w, h}, layer, -1000);
        bg.GetTransform().SetLocalPosition({0.f, Board::bubbleHeight * static_cast<float>(levelRows) + h * 0.5f, 0.f});
        board.topBg = bg;
    }
}

}  // namespace Battle
