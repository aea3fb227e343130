#include "engine/ui/ui_renderer.h"

#include "engine/object/game_object.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

int& PassToken() {
    static int token = 0;
    return token;
}

void DrawNode(GameObject& object, UiDrawContext& ctx, float parentAlpha) {
    if (!object.IsActiveInHierarchy()) return;
    float alpha = parentAlpha;
    for (CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (!g->IsEnabled()) continue;
        alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
    }
    if (alpha <= 0.f) return;
    ctx.alpha = alpha;
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->IsActiveAndEnabled()) g->Draw(ctx);
    }
    bool clip = false;
    for (RectMask2D* m : object.GetComponents<RectMask2D>()) {
        if (m->IsEnabled()) clip = true;
    }
    if (clip) {
        if (auto* rt = object.GetComponent<RectTransform>()) {
            ctx.renderer.PushClipRect(ctx.PixelBoundsOf(*rt));
        } else {
            clip = false;
        }
    }
    const auto& children = object.Children();
    for (size_t i = 0; i < children.size(); ++i) DrawNode(*children[i], ctx, alpha);
    if (clip) ctx.renderer.PopClipRect();
}

}  // namespace

void UiRenderer::Install(int order) {
    // Tokens are never reused, so dropping ours first keeps exactly one pass even after
    // someone reset the pipeline's passes.
    if (PassToken() != 0) RenderPipeline::RemoveOverlayPass(PassToken());
    PassToken() = RenderPipeline::AddOverlayPass(order, [](Renderer& r) { DrawCanvases(r); });
}

void UiRenderer::Uninstall() {
    if (PassToken() == 0) return;
    RenderPipeline::RemoveOverlayPass(PassToken());
    PassToken() = 0;
}

void UiRenderer::DrawCanvases(Renderer& renderer) {
    Canvas::SetScreenSize(renderer.Size());
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) DrawCanvas(*canvas, renderer);
}

void UiRenderer::DrawCanvas(Canvas& canvas, Renderer& renderer) {
    canvas.UpdateLayout();
    UiDrawContext ctx{renderer, canvas.ScaleFactor(), static_cast<float>(renderer.Height()), 1.f};
    DrawNode(canvas.GetGameObject(), ctx, 1.f);
}

}  // namespace engine
