#pragma once
// The SDL2 backend: SDL_Renderer geometry, SDL2_ttf text, SDL2_image PNGs.
//
// Create opens a window when a display is there, else (or when asked) draws on an
// offscreen surface of the given size. A window is drawn at its own pixel size (the
// layout above maps its reference units to it): with the OpenGL renderer when a graphics
// card is behind it, else with the game's software path straight into the window's
// surface. Which it is gets asked of OpenGL in a short-lived child process, so this one
// never loads an OpenGL driver that would only rasterise on the CPU.
//
// On software targets (offscreen or window) the upright copies, fills and text (most of
// a frame) are blended by the engine's own SSE2 loops (soft_blit.h), since SDL's software
// blitter is several times slower; sprites drawn at one size frame after frame get a
// resampled copy of that size, and images of one flat colour are drawn as fills. An
// accelerated window frame is drawn into a texture and copied to the window, so
// ReadPixels and SavePng work there too.
//
// Both keep their frame between frames, so a partial frame redraws only its rectangles:
// in software those alone are uploaded to the window; with OpenGL they are drawn under a
// scissor into the frame texture, which is then shown whole.

#include <memory>
#include <string>

#include "engine/render/partial_output.h"
#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

enum class WindowBackend {
    Auto,         // OpenGL when a graphics card draws it, else software
    Software,     // the game's software path into the window surface; no OpenGL loaded
    Accelerated,  // SDL's accelerated renderer whatever is behind it
};

struct SdlRendererOptions {
    // Offscreen: the output size. Window: the size whose aspect the window keeps.
    int width = 1080;
    int height = 1920;
    bool offscreen = false;   // force the software surface even with a display
    // Overridden by the environment variable BUBBLE_RENDERER ("software", "gl").
    WindowBackend backend = WindowBackend::Auto;
    std::string title = "Bubble";
    bool resizable = true;    // window only; the output keeps its logical size
    bool vsync = true;
    // Window size on the desktop; 0 picks a size that fits the display and keeps the aspect.
    int windowWidth = 0;
    int windowHeight = 0;
    size_t textCacheEntries = 512;  // LRU bound of rendered text textures
};

class SdlRenderer final : public Renderer, public PartialOutput {
public:
    // Null (with a logged error) when SDL video or the renderer cannot start. Falls back to
    // offscreen when no window can be opened.
    static std::unique_ptr<SdlRenderer> Create(const SdlRendererOptions& options = {});
    ~SdlRenderer() override;

    bool IsOffscreen() const;
    // A window drawn by the software path (no OpenGL).
    bool IsSoftwareWindow() const;
    // Whether presenting waits for the display's refresh (vertical sync).
    bool PresentWaitsForDisplay() const;
    // The display's refresh rate in frames a second; 60 when it is not known.
    int DisplayRefreshRate() const;
    // After the window's size changed: follows its new pixel size. No-op offscreen.
    void SyncWindowSize();
    SDL_Window* Window() const;
    SDL_Renderer* Native() const;

    int Width() const override;
    int Height() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void Clear(Color color) override;
    bool KeepsFrame() const override;
    void BeginPartialFrame(std::span<const PixelRect> rects) override;
    void PrepareSprite(const SpriteDraw& draw, std::optional<uint64_t>& again) override;
    bool PrepareAgain(uint64_t token) override;
    uint64_t CopiesMade() const override;
    bool ChangedLook(uint64_t token) const override;
    bool PixelQuad(const SpriteDraw& draw, Vec2 (&q)[4]) const;
    uint64_t TextureStamp(TextureHandle texture) const override;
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

    // After the window was resized by the user: adjusts its width so the window keeps the
    // layout's aspect, and follows the new size. No-op offscreen.
    void FitWindowToAspect();

    // Text textures currently cached (tests).
    size_t TextCacheSize() const;

    struct Impl;

private:
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
