#include "engine/render/render_pipeline.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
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

struct State {
    std::vector<Pass> passes;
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
        if (auto* w = dynamic_cast<WorldRenderer*>(c.get()); w && w->IsActiveAndEnabled()) out.push_back(w);
    }
    for (const auto& child : go.Children()) Collect(*child, out);
}

}  // namespace

std::vector<WorldRenderer*> RenderPipeline::CollectSorted() {
    std::vector<WorldRenderer*> list;
    SceneManager::ForEachRootObject([&](GameObject& root) { Collect(root, list); });
    struct Key {
        int layer;
        int order;
        size_t index;
        WorldRenderer* r;
    };
    std::vector<Key> keys;
    keys.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        keys.push_back({SortingLayers::SortIndex(list[i]->SortingLayerName()), list[i]->SortingOrder(), i, list[i]});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    for (size_t i = 0; i < keys.size(); ++i) list[i] = keys[i].r;
    return list;
}

void RenderPipeline::RenderWorld(Renderer& renderer) {
    Camera* cam = Camera::Main();
    if (cam) renderer.SetWorldView(cam->View());
    std::vector<WorldRenderer*> list = CollectSorted();
    for (WorldRenderer* w : list) w->Draw(renderer);
    S().lastWorldDraws = static_cast<int>(list.size());
}

void RenderPipeline::RenderFrame(Renderer& renderer) {
    Camera::SetScreenSize(renderer.Size());
    renderer.BeginFrame();
    Camera* cam = Camera::Main();
    renderer.Clear(cam ? cam->BackgroundColor() : S().fallback);
    RenderWorld(renderer);
    // A pass may add or remove passes; this frame runs the ones present at its start.
    std::vector<Pass> passes = S().passes;
    for (const Pass& p : passes) {
        if (p.fn) p.fn(renderer);
    }
    renderer.EndFrame();
}

int RenderPipeline::AddOverlayPass(int order, OverlayPass pass) {
    State& s = S();
    int token = s.nextToken++;
    auto it = std::upper_bound(s.passes.begin(), s.passes.end(), order, [](int o, const Pass& p) { return o < p.order; });
    s.passes.insert(it, Pass{token, order, std::move(pass)});
    return token;
}

void RenderPipeline::RemoveOverlayPass(int token) {
    auto& p = S().passes;
    p.erase(std::remove_if(p.begin(), p.end(), [token](const Pass& x) { return x.token == token; }), p.end());
}

void RenderPipeline::ResetOverlayPasses() { S().passes.clear(); }
void RenderPipeline::SetFallbackClearColor(Color color) { S().fallback = color; }
int RenderPipeline::LastWorldDrawCount() { return S().lastWorldDraws; }

}  // namespace engine
