/*
 * Turns a sprite name and its object's transform into one world-space quad for the renderer. Draw
 * resolves the name in the renderer's atlas, while Size and WorldQuad use the shared one; all go
 * through one kept reference, which searches by name again only when its atlas or generation
 * changes.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/sprite_atlas.h"

namespace engine {

Vec2 SpriteRenderer::Size() const {
    if (size_) return *size_;
    const Sprite* s = found_.Get(SpriteAtlas::Shared(), sprite_);
    return s ? s->WorldSize() : Vec2{};
}

Quad SpriteRenderer::WorldQuad() const {
    const Transform& t = GetTransform();
    const Sprite* s = sprite_.empty() ? nullptr : found_.Get(SpriteAtlas::Shared(), sprite_);
    // An explicit size wins; with neither a size nor a sprite the quad collapses to a point.
    Vec2 size = size_ ? *size_ : (s ? s->WorldSize() : Vec2{});
    Vec2 pivot = s ? s->pivot : Vec2{0.5f, 0.5f};
    // Offsets are measured from the pivot, so the transform rotates and scales about it. The order
    // is bottom-left, top-left, top-right, bottom-right.
    Vec2 local[4] = {{-pivot.x * size.x, -pivot.y * size.y},
                     {-pivot.x * size.x, (1 - pivot.y) * size.y},
                     {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y},
                     {(1 - pivot.x) * size.x, -pivot.y * size.y}};
    Quad q;
    for (int i = 0; i < 4; ++i) q.corners[i] = t.TransformPoint(Vec3(local[i])).XY();
    return q;
}

void SpriteRenderer::Draw(Renderer& renderer) {
    if (sprite_.empty() || color_.a <= 0.f) return;
    SpriteDraw d;
    d.sprite = sprite_;
    d.resolved = found_.Get(renderer.Atlas(), sprite_);
    d.quad = WorldQuad();
    d.space = Space::World;
    d.color = color_;
    d.flipX = flipX_;
    d.flipY = flipY_;
    renderer.DrawSprite(d);
}

}  // namespace engine
