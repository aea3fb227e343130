#include "engine/render/renderer.h"

#include <cmath>

#include "engine/render/sprite_atlas.h"

namespace engine {

Renderer::~Renderer() = default;

Quad Quad::FromRect(const Rect& rect, Space space) {
    Quad q;
    if (space == Space::Screen) {
        // y down: the bottom edge is y + height.
        q.corners[0] = {rect.x, rect.y + rect.height};
        q.corners[1] = {rect.x, rect.y};
        q.corners[2] = {rect.x + rect.width, rect.y};
        q.corners[3] = {rect.x + rect.width, rect.y + rect.height};
    } else {
        q.corners[0] = {rect.x, rect.y};
        q.corners[1] = {rect.x, rect.y + rect.height};
        q.corners[2] = {rect.x + rect.width, rect.y + rect.height};
        q.corners[3] = {rect.x + rect.width, rect.y};
    }
    return q;
}

Quad Quad::FromCenter(Vec2 position, Vec2 size, float degrees, Vec2 pivot, Space space) {
    // Local corners relative to the pivot, y up in the image.
    float left = -pivot.x * size.x;
    float right = (1.f - pivot.x) * size.x;
    float bottom = -pivot.y * size.y;
    float top = (1.f - pivot.y) * size.y;
    Vec2 local[4] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    float rad = degrees * kDeg2Rad;
    float c = std::cos(rad);
    float s = std::sin(rad);
    // Counter-clockwise on screen: in a y-down space the image's "up" is -y.
    float ySign = space == Space::Screen ? -1.f : 1.f;
    Quad q;
    for (int i = 0; i < 4; ++i) {
        Vec2 r{local[i].x * c - local[i].y * s, local[i].x * s + local[i].y * c};
        q.corners[i] = {position.x + r.x, position.y + ySign * r.y};
    }
    return q;
}

Vec2 Renderer::WorldToPixels(Vec2 world) const {
    float h = static_cast<float>(Height());
    float w = static_cast<float>(Width());
    float ppu = h / (2.f * worldView_.orthographicSize);
    return {w * 0.5f + (world.x - worldView_.center.x) * ppu, h * 0.5f - (world.y - worldView_.center.y) * ppu};
}

Vec2 Renderer::PixelsToWorld(Vec2 pixels) const {
    float h = static_cast<float>(Height());
    float w = static_cast<float>(Width());
    float ppu = h / (2.f * worldView_.orthographicSize);
    return {worldView_.center.x + (pixels.x - w * 0.5f) / ppu, worldView_.center.y - (pixels.y - h * 0.5f) / ppu};
}

Color Renderer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return Color::Clear();
    std::vector<uint8_t> px = ReadPixels();
    size_t i = (static_cast<size_t>(y) * Width() + x) * 4;
    if (i + 3 >= px.size()) return Color::Clear();
    return Color::FromBytes(px[i], px[i + 1], px[i + 2], px[i + 3]);
}

SpriteAtlas& Renderer::Atlas() const { return atlas_ ? *atlas_ : SpriteAtlas::Shared(); }

}  // namespace engine
