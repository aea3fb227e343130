#include "engine/ui/ui_renderer.h"

#include "engine/anim/anim_bindings.h"

#include "engine/object/game_object.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_node.h"

namespace engine {

namespace {

int& PassToken() {
    static int token = 0;
    return token;
}

void DrawNode(GameObject& object, UiDrawContext& ctx, float parentAlpha, bool isRoot) {
    if (!object.IsActiveInHierarchy()) return;
    detail::UiNode node(object);
    if (!isRoot && node.startsDrawRoot) return;  // drawn in its own turn
    float alpha = node.resetsAlpha ? node.alpha : parentAlpha * node.alpha;
    if (alpha <= 0.f) return;
    ctx.alpha = alpha;
    for (int i = 0; i < node.graphicCount; ++i) {
        if (node.graphics[i]->IsActiveAndEnabled()) node.graphics[i]->Draw(ctx);
    }
    bool clip = node.clips && node.rect;
    if (clip) ctx.renderer.PushClipRect(ctx.PixelBoundsOf(*node.rect));
    const auto& children = object.Children();
    for (size_t i = 0; i < children.size(); ++i) DrawNode(*children[i], ctx, alpha, false);
    if (clip) ctx.renderer.PopClipRect();
}

}  // namespace

void UiRenderer::Install(int order) {
    // Animator alpha and sprite keys reach UI graphics once any canvas exists.
    AnimBindings::Register("ui.Graphic", AnimPropertyBinder{
        [](GameObject& object, float alpha) {
            auto* graphic = object.GetComponent<Graphic>();
            if (!graphic) return false;
            graphic->SetColor(graphic->GetColor().WithAlpha(alpha));
            return true;
        },
        [](GameObject& object, std::string_view sprite) {
            auto* image = object.GetComponent<ui::Image>();
            if (!image) return false;
            image->SetSprite(std::string(sprite));
            return true;
        }});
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
    Canvas::UpdateAllLayouts();
    for (Canvas* canvas : Canvas::DrawRoots()) DrawCanvas(*canvas, renderer);
}

void UiRenderer::DrawCanvas(Canvas& canvas, Renderer& renderer) {
    UiDrawContext ctx{renderer, canvas.ScaleFactor(), static_cast<float>(renderer.Height()), 1.f};
    // A sorting nested canvas still fades with the groups above it.
    GameObject* parent = canvas.GetGameObject().Parent();
    float alpha = parent ? CanvasGroup::AlphaOf(*parent) : 1.f;
    DrawNode(canvas.GetGameObject(), ctx, alpha, true);
}

}  // namespace engine
