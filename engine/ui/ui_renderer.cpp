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

// A nested canvas that sorts on its own is drawn in its own turn, not with its parent.
bool StartsDrawRoot(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (!c->HasRole(Component::kRoleCanvasMarker) || c->IsMarkedForDestroy()) continue;
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && detail::SortsApart(*canvas)) return true;
    }
    return false;
}

// What a recording lets the walk take from the frame before (Renderer::ReusableTick).
struct Reuse {
    uint64_t from = 0;  // the tick of the frame whose draws may be taken; 0: none
    uint64_t now = 0;   // this recording's tick; 0: draw positions are not kept
};

// `forced`: an ancestor changed itself (moved, faded, switched), so nothing below it may
// be taken from the last frame.
void DrawNode(GameObject& object, UiDrawContext& ctx, float parentAlpha, bool isRoot, const Reuse& reuse, bool forced) {
    if (!object.IsActiveInHierarchy()) return;
    Renderer& r = ctx.renderer;
    // Nothing here or below changed since the frame before drew it: its draws stand.
    const GameObject::DrawnRange& last = object.Drawn();
    if (!forced && reuse.from != 0 && last.tick == reuse.from && object.ChangedBelowAt() < reuse.from &&
        (isRoot || !StartsDrawRoot(object))) {
        const uint32_t at = r.DrawsSoFar();
        if (r.ReuseDraws(last.begin, last.end)) {
            object.SetDrawn({reuse.now, at, r.DrawsSoFar()});
            return;
        }
    }
    detail::UiNode node(object);
    if (!isRoot && node.startsDrawRoot) return;  // drawn in its own turn
    const uint32_t begin = r.DrawsSoFar();
    float alpha = node.resetsAlpha ? node.alpha : parentAlpha * node.alpha;
    if (alpha > 0.f) {
        ctx.alpha = alpha;
        for (int i = 0; i < node.graphicCount; ++i) {
            if (node.graphics[i]->IsActiveAndEnabled()) node.graphics[i]->Draw(ctx);
        }
        bool clip = node.clips && node.rect;
        if (clip) r.PushClipRect(ctx.PixelBoundsOf(*node.rect));
        const bool below = forced || reuse.from == 0 || object.ChangedAt() >= reuse.from;
        const auto& children = object.Children();
        for (size_t i = 0; i < children.size(); ++i) DrawNode(*children[i], ctx, alpha, false, reuse, below);
        if (clip) r.PopClipRect();
    }
    if (reuse.now != 0) object.SetDrawn({reuse.now, begin, r.DrawsSoFar()});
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
    // A sorting nested canvas still fades with the groups above it, and moves with them.
    GameObject* parent = canvas.GetGameObject().Parent();
    float alpha = parent ? CanvasGroup::AlphaOf(*parent) : 1.f;
    const Reuse reuse{renderer.ReusableTick(), renderer.RecordingTick()};
    bool forced = false;
    for (GameObject* o = parent; o && reuse.from != 0 && !forced; o = o->Parent()) forced = o->ChangedAt() >= reuse.from;
    DrawNode(canvas.GetGameObject(), ctx, alpha, true, reuse, forced);
}

}  // namespace engine
