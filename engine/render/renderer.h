#pragma once
// The drawing interface every visible thing goes through.
//
// Coordinates are output pixels: origin at the top-left corner, x to the right, y down
// (the SDL convention). A draw in Space::World is given in world units instead and is
// mapped through the current world view (SetWorldView: y up, camera at the centre).
//
// Call order per frame: BeginFrame, Clear, any draws, EndFrame. ReadPixels and SavePng
// read the last finished frame. Draw calls outside a frame are ignored.
//
// Backends: SdlRenderer (engine/render/sdl_renderer.h: a window with the accelerated
// renderer, or an offscreen software surface, same code path) and NullRenderer
// (engine/render/null_renderer.h: records calls for tests, draws nothing).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class SpriteAtlas;
struct Sprite;

// A texture owned by a renderer. 0 is no texture.
struct TextureHandle {
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
    friend bool operator==(TextureHandle, TextureHandle) = default;
};

enum class Space : uint8_t { Screen, World };

// Four corners of a drawn sprite, in the order bottom-left, top-left, top-right,
// bottom-right of the sprite image (so a quad may be rotated, mirrored or skewed).
struct Quad {
    Vec2 corners[4];

    // An upright rectangle in the given space. For Space::Screen, rect.y is the top edge;
    // for Space::World, rect.y is the bottom edge (y up).
    static Quad FromRect(const Rect& rect, Space space = Space::Screen);
    // A rectangle of `size` whose pivot (0..1 from the image's bottom-left) sits at
    // `position`, rotated counter-clockwise on screen by `degrees` about the pivot.
    static Quad FromCenter(Vec2 position, Vec2 size, float degrees = 0.f, Vec2 pivot = {0.5f, 0.5f},
                           Space space = Space::Screen);
};

// How much of a sprite a fill shows (an image's fill amount).
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
// Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
// Radial360: the start edge, 0 bottom, 1 right, 2 top, 3 left.
struct Fill {
    FillMethod method = FillMethod::None;
    float amount = 1.f;  // 0..1
    int origin = 0;
    bool clockwise = true;  // radial only
};

// A named float that a sprite recipe may read ("_WaterDeep" on the energy bar).
struct MaterialFloat {
    std::string_view name;
    float value = 0.f;
};

struct SpriteDraw {
    // The sprite by atlas name; used when `texture` is not valid.
    std::string_view sprite;
    // The sprite `sprite` names in the renderer's atlas, when the drawer already holds it
    // (a draw without material floats); spares the lookup by name.
    const Sprite* resolved = nullptr;
    // Or a raw texture with an optional source rectangle in its pixels (empty: the whole texture).
    TextureHandle texture;
    Rect source;

    Quad quad;
    Space space = Space::Screen;
    Color color = Color::White();  // multiplies the image, alpha included
    bool flipX = false;
    bool flipY = false;
    // Nine-slice: stretch the middle and keep the sprite's border pixels at this scale
    // (output pixels per sprite pixel). Needs an upright quad and a sprite with a border.
    bool sliced = false;
    float sliceScale = 1.f;
    Fill fill;
    std::span<const MaterialFloat> materialFloats;
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

struct TextDraw {
    std::string_view text;  // UTF-8
    // The box the text is laid out in (Space::Screen: rect.y is the top edge).
    Rect rect;
    Space space = Space::Screen;
    float fontSize = 32.f;  // pixels
    Color color = Color::White();
    bool bold = false;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    bool wrap = true;        // break lines at spaces to fit rect.width
    bool richText = true;    // parse <color=#rrggbb>, <size=N>, <b>
    float lineSpacing = 1.f; // multiple of the font's line height
};

// Size of laid-out text in pixels, for layout and best-fit.
struct TextMetrics {
    float width = 0.f;
    float height = 0.f;
    int lines = 0;
};

// Maps world units to output pixels: the camera centre sits at the output centre and
// `orthographicSize` world units span half the output height.
struct WorldView {
    Vec2 center;
    float orthographicSize = 5.f;
};

// Base of the backends. All calls on the main thread.
class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Output size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    Vec2 Size() const { return {static_cast<float>(Width()), static_cast<float>(Height())}; }

    // Starts a frame: resets the clip stack and the world view.
    virtual void BeginFrame() = 0;
    // Finishes the frame: presents it (window) and keeps it for ReadPixels/SavePng.
    virtual void EndFrame() = 0;
    virtual void Clear(Color color) = 0;

    void SetWorldView(const WorldView& view) { worldView_ = view; }
    const WorldView& GetWorldView() const { return worldView_; }
    // World units to output pixels through the current world view, and back.
    Vec2 WorldToPixels(Vec2 world) const;
    Vec2 PixelsToWorld(Vec2 pixels) const;

    // Clipping to a pixel rectangle (rect.y is the top edge). Nested pushes intersect.
    virtual void PushClipRect(const Rect& rect) = 0;
    virtual void PopClipRect() = 0;

    virtual void DrawSprite(const SpriteDraw& draw) = 0;
    // Rounded rectangles; radius 0 gives square corners. For Space::Screen, rect.y is the top edge.
    virtual void FillRoundedRect(const Rect& rect, float radius, Color color, Space space = Space::Screen) = 0;
    virtual void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color,
                                   Space space = Space::Screen) = 0;
    virtual void FillCircle(Vec2 center, float radius, Color color, Space space = Space::Screen) = 0;
    virtual void StrokeCircle(Vec2 center, float radius, float width, Color color, Space space = Space::Screen) = 0;
    // A polyline of the given width (in the space's units) with round joins.
    virtual void DrawPolyline(std::span<const Vec2> points, float width, Color color, Space space = Space::Screen) = 0;
    void DrawLine(Vec2 a, Vec2 b, float width, Color color, Space space = Space::Screen) {
        Vec2 pts[2] = {a, b};
        DrawPolyline(pts, width, color, space);
    }
    virtual void DrawText(const TextDraw& draw) = 0;
    virtual TextMetrics MeasureText(const TextDraw& draw) = 0;

    // Textures from RGBA8 pixels (row-major, top row first, 4 bytes per pixel in R,G,B,A order).
    virtual TextureHandle CreateTexture(int width, int height, std::span<const uint8_t> rgba) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // {0, 0} for an unknown texture.
    virtual Vec2 TextureSize(TextureHandle texture) const = 0;

    // The last finished frame as RGBA8 (top row first); empty before the first frame.
    virtual std::vector<uint8_t> ReadPixels() const = 0;
    // One pixel of the last frame; Color::Clear() outside it.
    virtual Color PixelAt(int x, int y) const;
    // Asks the next EndFrame to keep its pixels for ReadPixels/SavePng, for a backend that
    // cannot keep every frame (an SDL window without render targets); others ignore it.
    virtual void RequestCapture() {}
    // Writes the last frame as PNG; false (and a logged error) when it cannot.
    virtual bool SavePng(const std::filesystem::path& path) const = 0;

    // While a frame is recorded (RenderPipeline), a walk over the scene may take an
    // object's draws from the frame before instead of drawing them again: the draws kept so
    // far, the tick of this recording (0: positions are not kept), the tick of the frame
    // whose draws may be taken (0: none may), and taking its draws [begin, end) in place of
    // drawing them (false: they cannot be, so draw). Other outputs take nothing.
    virtual uint32_t DrawsSoFar() const { return 0; }
    virtual uint64_t RecordingTick() const { return 0; }
    virtual uint64_t ReusableTick() const { return 0; }
    virtual bool ReuseDraws(uint32_t begin, uint32_t end) { return false; }

    // Sprites drawn by name come from this atlas (default: SpriteAtlas::Shared()).
    void SetAtlas(SpriteAtlas* atlas) { atlas_ = atlas; }
    SpriteAtlas& Atlas() const;

protected:
    Renderer() = default;

    WorldView worldView_;

private:
    SpriteAtlas* atlas_ = nullptr;
};

}  // namespace engine
