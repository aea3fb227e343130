#pragma once
// One frame of drawing: the world under the main camera, then overlay passes (UI canvases).
//
// RenderFrame walks the roots from SceneManager::ForEachRootObject, collects every
// active-and-enabled WorldRenderer, sorts by sorting layer, then order in layer, then
// hierarchy order (depth first, parents before children, siblings in order), and draws
// them. Then overlay passes run by ascending order, then registration.

#include <functional>

#include "engine/render/renderer.h"

namespace engine {

class WorldRenderer;

class RenderPipeline {
public:
    using OverlayPass = std::function<void(Renderer&)>;

    // Begin, clear to the camera's background, world, overlays, end.
    static void RenderFrame(Renderer& renderer);
    // RenderFrame only when something visible changed since the last frame drawn
    // (engine/base/redraw.h) or the output size changed; true when it drew.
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
};

}  // namespace engine
