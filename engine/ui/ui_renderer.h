#pragma once
// Draws the root canvases over the world, lowest sort order first.

#include "engine/render/renderer.h"

namespace engine {

class Canvas;

class UiRenderer {
public:
    // Registers the canvases' drawing as a RenderPipeline overlay pass, replacing an
    // earlier registration. Every root canvas does this when it wakes.
    static void Install(int order = 100);
    static void Uninstall();

    // Lays out and draws every canvas (inside a frame the caller began).
    static void DrawCanvases(Renderer& renderer);
    // Draws one draw root (Canvas::IsDrawRoot) as laid out.
    static void DrawCanvas(Canvas& canvas, Renderer& renderer);
};

}  // namespace engine
