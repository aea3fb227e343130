#pragma once
// Draws a named sprite at its object's transform.

#include <optional>
#include <string>

#include "engine/base/redraw.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/world_renderer.h"

namespace engine {

class SpriteRenderer final : public WorldRenderer {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::string sprite) : sprite_(std::move(sprite)) {}

    const std::string& SpriteName() const { return sprite_; }
    void SetSprite(std::string name) {
        if (sprite_ == name) return;
        sprite_ = std::move(name);
        found_.Reset();
        MarkChanged();
    }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { AssignAndMark(color_, c); }
    void SetAlpha(float a) { AssignAndMark(color_.a, a); }
    bool FlipX() const { return flipX_; }
    bool FlipY() const { return flipY_; }
    void SetFlipX(bool f) { AssignAndMark(flipX_, f); }
    void SetFlipY(bool f) { AssignAndMark(flipY_, f); }
    // World size at scale 1: the override, else the sprite's pixel size / pixelsPerUnit.
    void SetSize(std::optional<Vec2> worldSize) { AssignAndMark(size_, worldSize); }
    Vec2 Size() const;
    // The world quad this renderer covers (after transform), for tests and picking.
    Quad WorldQuad() const;

    void Draw(Renderer& renderer) override;

private:
    std::string sprite_;
    mutable SpriteRef found_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    std::optional<Vec2> size_;
};

}  // namespace engine
