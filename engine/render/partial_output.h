#pragma once
// What a backend offers when it keeps its last frame, so the next frame can redraw only
// the rectangles that changed (RenderPipeline finds out which; engine/render/frame_record.h).
//
// A partial frame: BeginPartialFrame(rects), then the frame drawn once per rectangle with
// that rectangle's clip pushed, then EndFrame, which presents only those rectangles. Inside
// a partial frame Clear fills only the current clip.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/renderer.h"

namespace engine {

// A rectangle of whole output pixels (top-left origin).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool IsEmpty() const { return w <= 0 || h <= 0; }
    int64_t Area() const { return IsEmpty() ? 0 : static_cast<int64_t>(w) * h; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class PartialOutput {
public:
    // Whether the last finished frame is still on the target, unchanged. False before the
    // first frame, after the output changed size or was exposed anew.
    virtual bool KeepsFrame() const = 0;
    // Starts a frame that changes only these rectangles; the rest keeps the last frame.
    // Without KeepsFrame it starts a whole frame.
    virtual void BeginPartialFrame(std::span<const PixelRect> rects) = 0;
    // Readies what drawing this sprite needs, before the frame that draws it: the backend may
    // make a better copy of it, which changes how every draw of that copy looks. Called for
    // every sprite of a frame, drawn or not. `again` receives the token that stands for this
    // draw in PrepareAgain and ChangedLook, or nothing when the draw needs no readying.
    virtual void PrepareSprite(const SpriteDraw& draw, std::optional<uint64_t>& again) = 0;
    // PrepareSprite for a draw unchanged since the frame that gave `token`, by the token
    // alone; false when this time it takes the whole draw.
    virtual bool PrepareAgain(uint64_t token) = 0;
    // How many copies the backend has made so far: a frame whose readying made none leaves
    // every look as it was.
    virtual uint64_t CopiesMade() const = 0;
    // Whether a draw readied in this frame looks different from the last time it was drawn
    // with the same parameters, because its copy came in this frame.
    virtual bool ChangedLook(uint64_t token) const = 0;
    // Tells apart textures that reused one handle: differs between any two textures ever
    // created by this output.
    virtual uint64_t TextureStamp(TextureHandle texture) const = 0;

protected:
    PartialOutput() = default;
    ~PartialOutput() = default;
};

}  // namespace engine
