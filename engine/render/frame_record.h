#pragma once
// A frame kept as a list of draws, so the next frame can be compared with it and only the
// pixels that changed drawn again.
//
// Every draw is kept with a hash of everything that decides its pixels (its parameters,
// the clip and world view it was given under, which sprite or texture it shows) and a box
// that holds every pixel it may touch. Two recordings are matched in order; a draw of
// either left unmatched damages its box. Outside the damaged boxes both frames run the
// same draws in the same order, so their pixels are equal there and need no drawing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/partial_output.h"
#include "engine/render/renderer.h"

namespace engine {

class FrameRecorder final : public Renderer {
public:
    FrameRecorder() = default;

    // Starts recording a frame for `target`: sizes, measures, textures and the atlas are
    // the target's; draws are kept here until Replay. `partial` is the target's partial
    // frames, when it has them. `tick` is the change clock's (Redraw::Tick) at the start of
    // this recording, 0 when draw positions need not be kept; `before`, when given, is the
    // target's last recording, whose draws may be taken again if nothing that shows
    // everywhere changed since.
    void Start(Renderer& target, PartialOutput* partial, uint64_t tick = 0, const FrameRecorder* before = nullptr);

    // The boxes of the draws in which this recording and `before` differ (old and new
    // boxes both), clipped to the output; `whole` when the two cannot be compared or the
    // background changed.
    void Damage(const FrameRecorder& before, std::vector<PixelRect>& out, bool& whole) const;
    // Draws the recording into `out`, which is inside a frame: all of it, or only the draws
    // whose box meets `area` (the caller has pushed that area's clip).
    void Replay(Renderer& out, const PixelRect* area) const;
    // Draw calls kept (tests), and how many of them were taken from the frame before.
    size_t DrawCount() const;
    size_t ReusedCount() const { return reused_; }

    uint32_t DrawsSoFar() const override { return static_cast<uint32_t>(cmds_.size()); }
    uint64_t RecordingTick() const override { return tick_; }
    uint64_t ReusableTick() const override { return before_ ? before_->tick_ : 0; }
    bool ReuseDraws(uint32_t begin, uint32_t end) override;

    int Width() const override;
    int Height() const override;
    void BeginFrame() override;
    // Ends the recording: draws whose look the output's readying changed count as changed.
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
    TextMetrics MeasureText(const TextDraw& draw) override;
    TextureHandle CreateTexture(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    Vec2 TextureSize(TextureHandle texture) const override;
    std::vector<uint8_t> ReadPixels() const override;
    Color PixelAt(int x, int y) const override;
    void RequestCapture() override;
    bool SavePng(const std::filesystem::path& path) const override;

private:
    enum class Op : uint8_t { Clear, PushClip, PopClip, Sprite, FillRect, StrokeRect, FillCircle, StrokeCircle, Polyline, Text };
    struct Cmd {
        Op op = Op::Clear;
        Space space = Space::Screen;
        uint64_t hash = 0;
        PixelRect box;
        WorldView view;
        Rect rect;
        Vec2 center;
        float radius = 0.f;
        float width = 0.f;
        Color color;
        // Strings live in `text_`, points and material floats in `points_` / `floats_`.
        uint32_t strAt = 0, strLen = 0;
        uint32_t listAt = 0, listLen = 0;
        uint32_t drawAt = 0;  // in sprites_ or texts_
        std::optional<uint64_t> again;  // the output's token to ready this sprite in a later frame
    };

    Cmd& Add(Op op, Space space);
    // Pushes the clip a draw seals under: `rect` within the one below it.
    void StackClip(const Rect& rect);
    // Finishes a draw: its box (clipped) and its hash with the clip and view it depends on.
    void Seal(Cmd& c, const Rect& pixels, uint64_t hash);
    Rect ToPixels(const Rect& r, Space space) const;
    float Scale(Space space) const;
    uint32_t Keep(std::string_view s);

    Renderer* target_ = nullptr;
    PartialOutput* partial_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    uint64_t salt_ = 0;  // makes a draw that must be redrawn match nothing
    uint64_t tick_ = 0;
    uint64_t atlasGeneration_ = 0;
    uint64_t copiesAtStart_ = 0;  // the output's CopiesMade when this recording began
    const FrameRecorder* before_ = nullptr;
    size_t reused_ = 0;
    std::vector<Cmd> cmds_;
    std::vector<SpriteDraw> sprites_;
    std::vector<TextDraw> texts_;
    std::vector<Rect> clips_;
    std::string text_;
    std::vector<Vec2> points_;
    std::vector<MaterialFloat> floats_;
    std::vector<uint32_t> floatNames_;  // offsets in text_ of floats_' names
};

// Rectangles that cover every box, at most `maxRects` of them: boxes that overlap or lie
// close are joined into their common bounds.
std::vector<PixelRect> MergeDamage(std::vector<PixelRect> boxes, int maxRects);

}  // namespace engine
