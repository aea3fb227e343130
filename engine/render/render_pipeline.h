#pragma once
// One frame of drawing: the world under the main camera, then overlay passes (UI canvases).
//
// RenderFrame walks the roots from SceneManager::ForEachRootObject, collects every
// active-and-enabled WorldRenderer, sorts by sorting layer, then order in layer, then
// hierarchy order (depth first, parents before children, siblings in order), and draws
// them. Then overlay passes run by ascending order, then registration.
//
// The frame is first recorded (engine/render/frame_record.h) and compared with the last
// one drawn on the same output; on an output that keeps its frame only the rectangles
// that changed are drawn and presented, and the whole frame when most of it changed.

#include <functional>
#include <vector>

#include "engine/render/partial_output.h"
#include "engine/render/renderer.h"

namespace engine {

class WorldRenderer;

class RenderPipeline {
public:
    using OverlayPass = std::function<void(Renderer&)>;

    // Begin, clear to the camera's background, world, overlays, end.
    static void RenderFrame(Renderer& renderer);
    // RenderFrame only when something visible changed since the last frame drawn
    // (engine/base/redraw.h) or the output size changed; true when it drew and presented
    // (a frame whose draws all match the last one's presents nothing).
    static bool RenderFrameIfChanged(Renderer& renderer);
    // Only the world part (inside a frame the caller began).
    static void RenderWorld(Renderer& renderer);
    // The world renderers RenderFrame would draw, in draw order (tests, tools).
    static std::vector<WorldRenderer*> CollectSorted();

    static int AddOverlayPass(int order, OverlayPass pass);
    static void RemoveOverlayPass(int token);
    // Forgets every overlay pass (tests).
    static void ResetOverlayPasses();

    // Drawn when no camera exists.
    static void SetFallbackClearColor(Color color);
    // Draw calls of the last RenderWorld (world renderers drawn).
    static int LastWorldDrawCount();
    // The rectangles the last frame drew (the whole output when it drew whole), and whether
    // it drew whole.
    static const std::vector<PixelRect>& LastDamage();
    static bool LastFrameWhole();
    // Draws the last frame took from the one before instead of recording them anew.
    static size_t LastReusedDraws();
    // Off: every frame is drawn whole (tests compare the two; default on).
    static void SetDrawByDamage(bool on);
    // Forgets the frames kept per output, so the next frame on each is drawn whole.
    static void ForgetKeptFrames();
};

}  // namespace engine
