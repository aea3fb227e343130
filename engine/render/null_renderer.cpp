/*
 * Stands in for a real renderer by turning each accepted draw request into a Call that can be
 * inspected afterwards. Requests count between BeginFrame and EndFrame; outside them Accept turns
 * them away and tallies them. The list is emptied when the next frame begins, not when one ends,
 * so a finished frame stays readable. Textures exist as sizes alone, and pixel output is the clear
 * colour at the current size.
 */
#include "engine/render/null_renderer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace engine {

NullRenderer::NullRenderer(int width, int height) : width_(width), height_(height) {}

// Has a side effect, so each request calls it exactly once.
bool NullRenderer::Accept() {
    if (!inFrame_) ++ignored_;
    return inFrame_;
}

// The world view is reset too, so it has to be set after this call. The clear colour and the last
// text and sprite names carry over from earlier frames.
void NullRenderer::BeginFrame() {
    inFrame_ = true;
    calls_.clear();
    clips_.clear();
    worldView_ = WorldView{};
}

void NullRenderer::EndFrame() {
    // An end without a begin counts neither as a frame nor as an ignored call.
    if (!inFrame_) return;
    inFrame_ = false;
    ++frames_;
}

void NullRenderer::Clear(Color color) {
    if (Accept()) clear_ = color;
}

void NullRenderer::PushClipRect(const Rect& rect) {
    if (Accept()) clips_.push_back(rect);
}

void NullRenderer::PopClipRect() {
    // Accept comes first so that a pop outside a frame is tallied even with no clips; a surplus
    // pop inside a frame does nothing.
    if (Accept() && !clips_.empty()) clips_.pop_back();
}

void NullRenderer::DrawSprite(const SpriteDraw& draw) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::Sprite;
    // A valid texture handle wins over the sprite name and is recorded by id, such as "#3".
    if (draw.texture.IsValid()) {
        c.name = "#";
        c.name += std::to_string(draw.texture.id);
    } else {
        c.name = std::string(draw.sprite);
    }
    c.quad = draw.quad;
    c.color = draw.color;
    c.space = draw.space;
    c.fill = draw.fill;
    // Must precede the push, which moves the name out of c.
    lastSprite_ = c.name;
    calls_.push_back(std::move(c));
}

void NullRenderer::FillRoundedRect(const Rect& rect, float, Color color, Space space) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::FillRoundedRect;
    c.rect = rect;
    // Recorded as a quad as well, so rectangles can be checked the same way as sprites; the radius
    // is dropped.
    c.quad = Quad::FromRect(rect, space);
    c.color = color;
    c.space = space;
    calls_.push_back(std::move(c));
}

void NullRenderer::StrokeRoundedRect(const Rect& rect, float, float, Color color, Space space) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::StrokeRoundedRect;
    c.rect = rect;
    c.quad = Quad::FromRect(rect, space);
    c.color = color;
    c.space = space;
    calls_.push_back(std::move(c));
}

void NullRenderer::FillCircle(Vec2 center, float radius, Color color, Space space) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::FillCircle;
    // The bounding square: radius 5 gives a 10 by 10 rect around the centre.
    c.rect = Rect::FromCenter(center, {2 * radius, 2 * radius});
    c.points = {center};
    c.color = color;
    c.space = space;
    calls_.push_back(std::move(c));
}

void NullRenderer::StrokeCircle(Vec2 center, float radius, float, Color color, Space space) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::StrokeCircle;
    // Bounds follow the radius alone, since the stroke width is not recorded.
    c.rect = Rect::FromCenter(center, {2 * radius, 2 * radius});
    c.points = {center};
    c.color = color;
    c.space = space;
    calls_.push_back(std::move(c));
}

void NullRenderer::DrawPolyline(std::span<const Vec2> points, float, Color color, Space space) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::Polyline;
    // Copied because the span merely views the caller's points, while the record outlasts the
    // call.
    c.points.assign(points.begin(), points.end());
    c.color = color;
    c.space = space;
    calls_.push_back(std::move(c));
}

void NullRenderer::DrawText(const TextDraw& draw) {
    if (!Accept()) return;
    Call c;
    c.kind = Kind::Text;
    c.name = std::string(draw.text);
    c.rect = draw.rect;
    c.fontSize = draw.fontSize;
    c.color = draw.color;
    c.space = draw.space;
    lastText_ = c.name;
    calls_.push_back(std::move(c));
}

TextMetrics NullRenderer::MeasureText(const TextDraw& draw) {
    TextMetrics m;
    size_t lineStart = 0;
    std::string_view t = draw.text;
    m.lines = 1;
    size_t longest = 0;
    // Runs one step past the end so the last line is measured too. "ab\nabcd" at size 10 and line
    // spacing 1 gives 2 lines, width 4 * 10 * 0.55 = 22 and height 24; empty text is one line of
    // width 0. Lengths are in bytes, so a multi-byte UTF-8 letter counts more than once.
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == '\n') {
            longest = std::max(longest, i - lineStart);
            if (i < t.size()) ++m.lines;
            lineStart = i + 1;
        }
    }
    m.width = static_cast<float>(longest) * draw.fontSize * 0.55f;
    m.height = static_cast<float>(m.lines) * draw.fontSize * 1.2f * draw.lineSpacing;
    return m;
}

TextureHandle NullRenderer::CreateTexture(int width, int height, std::span<const uint8_t>) {
    textures_.push_back({static_cast<float>(width), static_cast<float>(height)});
    // The id is the count after the push, so ids start at 1 and map to slot id - 1.
    return TextureHandle{static_cast<uint32_t>(textures_.size())};
}

void NullRenderer::DestroyTexture(TextureHandle texture) {
    // The slot is zeroed, not erased, so other handles keep their sizes and the id is not handed
    // out again.
    if (texture.id >= 1 && texture.id <= textures_.size()) textures_[texture.id - 1] = {};
}

Vec2 NullRenderer::TextureSize(TextureHandle texture) const {
    if (texture.id >= 1 && texture.id <= textures_.size()) return textures_[texture.id - 1];
    return {};
}

std::vector<uint8_t> NullRenderer::ReadPixels() const {
    // Empty until a first frame has ended.
    if (frames_ == 0) return {};
    // Widened before multiplying so a large size does not overflow int.
    std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
    uint8_t c[4] = {static_cast<uint8_t>(Color::ToByte(clear_.r)), static_cast<uint8_t>(Color::ToByte(clear_.g)),
                    static_cast<uint8_t>(Color::ToByte(clear_.b)), static_cast<uint8_t>(Color::ToByte(clear_.a))};
    for (size_t i = 0; i < px.size(); i += 4) std::copy(c, c + 4, px.begin() + static_cast<std::ptrdiff_t>(i));
    return px;
}

bool NullRenderer::SavePng(const std::filesystem::path& path) const {
    if (frames_ == 0) {
        Log::Error("[Render] no frame to save to " + path.string());
        return false;
    }
    Image img(width_, height_);
    // ReadPixels uses the same width and height, so the buffer matches the image's width * height
    // * 4 bytes.
    img.rgba = ReadPixels();
    return img.SavePng(path);
}

int NullRenderer::Count(Kind kind) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; }));
}

}  // namespace engine
