/*
 * Draws the current scene a second time through a temporary offscreen renderer of the requested
 * size, then puts the shared screen sizes back.
 */
#include "app/reference_frame.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/base/redraw.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/canvas.h"

namespace app {

bool SaveFrameAtSize(const std::filesystem::path& path, int width, int height) {
    engine::SdlRendererOptions options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    std::unique_ptr<engine::SdlRenderer> shot = engine::SdlRenderer::Create(options);
    if (!shot) {
        engine::Log::Error("[App] cannot draw the frame for " + path.string());
        return false;
    }
    // Camera and canvas sizes are static, so they are kept before the draw at another size;
    // without the restore, taps would be tested against the wrong picture.
    engine::Vec2 cameraScreen = engine::Camera::ScreenSize();
    engine::Vec2 canvasScreen = engine::Canvas::ScreenSize();
    engine::RenderPipeline::RenderFrame(*shot);
    bool saved = shot->SavePng(path);
    // Layout and hit tests go on in the window's pixels; its next frame is drawn anew.
    engine::Camera::SetScreenSize(cameraScreen);
    engine::Canvas::SetScreenSize(canvasScreen);
    engine::Redraw::Mark();
    return saved;
}

}  // namespace app
