#pragma once
// Blending loops for the offscreen software target (internal to engine_render).
//
// SDL's software blitter blends at about 2 ns a pixel, which is too slow for a full
// battle frame, so the upright copies and fills that make up most of a frame go through
// these SSE2 loops instead; everything else still goes through SDL_Renderer.
//
// Pixels are 32-bit ARGB (0xAARRGGBB). Sources are premultiplied; the target is what SDL
// keeps (straight), and the blend is SDL's own: rgb = src*a + dst*(1-a), a = a + dst.a*(1-a).

#include <cstdint>
#include <span>
#include <vector>

namespace engine::soft {

struct Target {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A premultiplied image.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Every pixel the same straight colour (a plain panel or dim): drawn as a fill.
    bool solid = false;
    uint8_t solidRgba[4] = {0, 0, 0, 0};
};

// From straight RGBA bytes (top row first).
Bitmap FromRgba(std::span<const uint8_t> rgba, int width, int height);
// From straight ARGB words with a row pitch in bytes.
Bitmap FromArgb(const void* pixels, int width, int height, int pitchBytes);

// Premultiplied tint from 0..255 channels; {255,255,255,255} leaves the source as it is.
struct Tint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool IsIdentity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Copies src (the part `from`, in bitmap pixels) to the target rectangle `to`, scaling
// with nearest sampling when the sizes differ, clipped to `clip`.
void Blit(const Target& target, const IntRect& clip, const Bitmap& src, const IntRect& from, const IntRect& to, Tint tint);
// Corners of a parallelogram on the target (bottom-left, top-left, top-right, bottom-right
// of the source part), for rotated and mirrored copies.
struct Parallelogram {
    float x[4];
    float y[4];
};
// Copies src (the part `from`) onto the parallelogram with nearest sampling, clipped.
void BlitAffine(const Target& target, const IntRect& clip, const Bitmap& src, const IntRect& from,
                const Parallelogram& to, Tint tint);

// A solid colour (straight 0..255 channels) over the rectangle, clipped.
void Fill(const Target& target, const IntRect& clip, const IntRect& to, Tint color);
// Writes the word as it stands over the rectangle, clipped (a clear).
void Set(const Target& target, const IntRect& clip, const IntRect& to, uint32_t argb);

// Draws queued for one pass over the target in bands of rows, so each part of the frame
// is fetched from memory once while every draw touching it lands. Bitmaps are held by
// pointer: they must outlive the next Flush.
class Queue {
public:
    void Blit(const IntRect& clip, const Bitmap& src, const IntRect& from, const IntRect& to, Tint tint);
    void Fill(const IntRect& clip, const IntRect& to, Tint color);
    void Set(const IntRect& clip, const IntRect& to, uint32_t argb);
    void BlitAffine(const IntRect& clip, const Bitmap& src, const IntRect& from, const Parallelogram& to, Tint tint);
    bool Empty() const { return commands_.empty(); }
    void Flush(const Target& target, int bandRows = 64);

private:
    enum class Kind : uint8_t { Blit, Fill, Set, Affine };
    struct Command {
        Kind kind;
        const Bitmap* src;
        IntRect clip, from, to;  // for Affine, `to` holds only the rows it spans
        Tint tint;
        uint32_t word;
        Parallelogram shape;
        bool hidden = false;
    };
    struct Cover {
        size_t index;
        IntRect area;
    };
    // Marks the draws a later opaque fill or clear covers whole.
    void HideCovered(const Target& target);
    std::vector<Command> commands_;
    std::vector<Cover> covers_;
};

}  // namespace engine::soft
