#pragma once
// A renderer that draws nothing and records what it was asked to draw (tests).

#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    enum class Kind { Sprite, FillRoundedRect, StrokeRoundedRect, FillCircle, StrokeCircle, Polyline, Text };
    struct Call {
        Kind kind = Kind::Sprite;
        std::string name;  // sprite name or text
        Quad quad;         // sprites; rects as a quad too
        Rect rect;         // text, rounded rects
        float fontSize = 0.f;  // text, in pixels
        Color color;
        Space space = Space::Screen;
        Fill fill;
        std::vector<Vec2> points;  // polylines; circles: {center}
    };

    explicit NullRenderer(int width = 1080, int height = 1920);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetSize(int width, int height) { width_ = width; height_ = height; }

    void BeginFrame() override;
    void EndFrame() override;
    void Clear(Color color) override;
    void PushClipRect(const Rect& rect) override;
    void PopClipRect() override;
    void DrawSprite(const SpriteDraw& draw) override;
    void FillRoundedRect(const Rect& rect, float radius, Color color, Space space = Space::Screen) override;
    void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color, Space space = Space::Screen) override;
    void FillCircle(Vec2 center, float radius, Color color, Space space = Space::Screen) override;
    void StrokeCircle(Vec2 center, float radius, float width, Color color, Space space = Space::Screen) override;
    void DrawPolyline(std::span<const Vec2> points, float width, Color color, Space space = Space::Screen) override;
    void DrawText(const TextDraw& draw) override;
    // Approximates: 0.55 x size per character, one line per '\n' (no wrapping).
    TextMetrics MeasureText(const TextDraw& draw) override;
    TextureHandle CreateTexture(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    Vec2 TextureSize(TextureHandle texture) const override;
    std::vector<uint8_t> ReadPixels() const override;  // the clear colour, everywhere
    bool SavePng(const std::filesystem::path& path) const override;

    // Calls of the current (or last) frame.
    const std::vector<Call>& Calls() const { return calls_; }
    int CallCount() const { return static_cast<int>(calls_.size()); }
    int Count(Kind kind) const;
    int FrameCount() const { return frames_; }
    const std::string& LastText() const { return lastText_; }
    const std::string& LastSprite() const { return lastSprite_; }
    Color LastClearColor() const { return clear_; }
    int ClipDepth() const { return static_cast<int>(clips_.size()); }
    // Calls that were made outside BeginFrame/EndFrame and ignored.
    int IgnoredCalls() const { return ignored_; }

private:
    bool Accept();
    int width_;
    int height_;
    bool inFrame_ = false;
    int frames_ = 0;
    int ignored_ = 0;
    Color clear_ = Color::Black();
    std::vector<Call> calls_;
    std::vector<Rect> clips_;
    std::string lastText_;
    std::string lastSprite_;
    std::vector<Vec2> textures_;  // size per handle id - 1
};

}  // namespace engine
