#include "engine/render/render_pipeline.h"

#include <algorithm>

#include "engine/base/redraw.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/world_renderer.h"

namespace engine {
namespace {

struct Pass {
    int token;
    int order;
    RenderPipeline::OverlayPass fn;
};

struct SortKey {
    int layer;
    int order;
    size_t index;
    WorldRenderer* r;
};

struct State {
    std::vector<Pass> passes;
    // Kept between frames so a frame allocates nothing once they have grown.
    std::vector<WorldRenderer*> list;
    std::vector<SortKey> keys;
    int runningPasses = 0;
    bool passesChanged = false;
    Vec2 drawnSize;
    int nextToken = 1;
    Color fallback = Color::FromBytes(25, 34, 56);
    int lastWorldDraws = 0;
};

State& S() {
    static State s;
    return s;
}

void Collect(GameObject& go, std::vector<WorldRenderer*>& out) {
    if (!go.IsActiveInHierarchy() || go.IsMarkedForDestroy()) return;
    for (const auto& c : go.Components()) {
        if (!c->IsWorldRenderer()) continue;
        auto* w = static_cast<WorldRenderer*>(c.get());
        if (w->IsActiveAndEnabled()) out.push_back(w);
    }
    for (const auto& child : go.Children()) Collect(*child, out);
}

// Fills s.list in draw order.
void CollectSortedInto(State& s) {
    s.list.clear();
    World::ForEachRoot([&](GameObject& root) { Collect(root, s.list); });
    s.keys.clear();
    for (size_t i = 0; i < s.list.size(); ++i) {
        s.keys.push_back({SortingLayers::SortIndex(s.list[i]->SortingLayerName()), s.list[i]->SortingOrder(), i, s.list[i]});
    }
    std::sort(s.keys.begin(), s.keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    for (size_t i = 0; i < s.keys.size(); ++i) s.list[i] = s.keys[i].r;
}

}  // namespace

std::vector<WorldRenderer*> RenderPipeline::CollectSorted() {
    CollectSortedInto(S());
    return S().list;
}

void RenderPipeline::RenderWorld(Renderer& renderer) {
    Camera* cam = Camera::Main();
    if (cam) renderer.SetWorldView(cam->View());
    State& s = S();
    CollectSortedInto(s);
    // Draws must not create or destroy objects, so the list stays valid meanwhile.
    for (WorldRenderer* w : s.list) w->Draw(renderer);
    s.lastWorldDraws = static_cast<int>(s.list.size());
}

void RenderPipeline::RenderFrame(Renderer& renderer) {
    State& s = S();
    Camera::SetScreenSize(renderer.Size());
    renderer.BeginFrame();
    Camera* cam = Camera::Main();
    renderer.Clear(cam ? cam->BackgroundColor() : s.fallback);
    RenderWorld(renderer);
    // A pass may add or remove passes; this frame runs the ones present at its start
    // (added ones wait in the list's tail, removed ones are blanked until the end).
    ++s.runningPasses;
    size_t count = s.passes.size();
    for (size_t i = 0; i < count && i < s.passes.size(); ++i) {
        if (s.passes[i].token != 0 && s.passes[i].fn) s.passes[i].fn(renderer);
    }
    if (--s.runningPasses == 0 && s.passesChanged) {
        s.passesChanged = false;
        std::erase_if(s.passes, [](const Pass& p) { return p.token == 0; });
        std::stable_sort(s.passes.begin(), s.passes.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    }
    renderer.EndFrame();
    s.drawnSize = renderer.Size();
    Redraw::Drawn();
}

bool RenderPipeline::RenderFrameIfChanged(Renderer& renderer) {
    if (!Redraw::Pending() && renderer.Size() == S().drawnSize) return false;
    RenderFrame(renderer);
    return true;
}

int RenderPipeline::AddOverlayPass(int order, OverlayPass pass) {
    State& s = S();
    int token = s.nextToken++;
    Redraw::Mark();
    if (s.runningPasses > 0) {
        // Sorted into place when the running frame's passes are done.
        s.passes.push_back(Pass{token, order, std::move(pass)});
        s.passesChanged = true;
        return token;
    }
    auto it = std::upper_bound(s.passes.begin(), s.passes.end(), order, [](int o, const Pass& p) { return o < p.order; });
    s.passes.insert(it, Pass{token, order, std::move(pass)});
    return token;
}

void RenderPipeline::RemoveOverlayPass(int token) {
    State& s = S();
    Redraw::Mark();
    if (s.runningPasses > 0) {
        // Blanked, not erased: the running frame still walks the list.
        for (Pass& p : s.passes) {
            if (p.token == token) p.token = 0;
        }
        s.passesChanged = true;
        return;
    }
    std::erase_if(s.passes, [token](const Pass& x) { return x.token == token; });
}

void RenderPipeline::ResetOverlayPasses() {
    State& s = S();
    if (s.runningPasses > 0) {
        for (Pass& p : s.passes) p.token = 0;
        s.passesChanged = true;
        return;
    }
    s.passes.clear();
}
void RenderPipeline::SetFallbackClearColor(Color color) { S().fallback = color; }
int RenderPipeline::LastWorldDrawCount() { return S().lastWorldDraws; }

}  // namespace engine
