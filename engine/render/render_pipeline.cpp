#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <memory>

#include "engine/base/redraw.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/frame_record.h"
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
    // The scene's world renderers in hierarchy order, as of a structure generation.
    std::vector<WorldRenderer*> collected;
    uint64_t collectedAt = 0;
    // The scene roots those renderers sit under, and where the last recording kept the
    // world's draws: taken again while no root changed, nothing was made or destroyed and
    // the camera did not move.
    std::vector<GameObject*> worldRoots;
    struct WorldDrawn {
        uint64_t tick = 0;
        uint32_t begin = 0, end = 0;
        uint64_t structure = 0;
        WorldView view;
    } worldDrawn;
    std::vector<SortKey> keys;
    int runningPasses = 0;
    bool passesChanged = false;
    Vec2 drawnSize;
    int nextToken = 1;
    Color fallback = Color::FromBytes(25, 34, 56);
    int lastWorldDraws = 0;
    // The last frame drawn on each output, and the one being recorded.
    struct Kept {
        const Renderer* target = nullptr;
        std::unique_ptr<FrameRecorder> frame;
    };
    std::vector<Kept> kept;
    std::unique_ptr<FrameRecorder> recording = std::make_unique<FrameRecorder>();
    std::vector<PixelRect> boxes;
    std::vector<PixelRect> lastDamage;
    bool lastWhole = true;
    bool lastDrew = false;
    bool byDamage = true;
    size_t lastReused = 0;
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

// Fills s.list in draw order. The walk over the scene runs again only when something was
// made, destroyed, switched or moved in the hierarchy; the order is worked out each time.
void CollectSortedInto(State& s) {
    const uint64_t structure = World::StructureGeneration();
    if (s.collectedAt != structure) {
        s.collected.clear();
        s.worldRoots.clear();
        World::ForEachRoot([&](GameObject& root) {
            const size_t before = s.collected.size();
            Collect(root, s.collected);
            if (s.collected.size() != before) s.worldRoots.push_back(&root);
        });
        s.collectedAt = structure;
    }
    s.list = s.collected;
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
    s.lastWorldDraws = static_cast<int>(s.list.size());
    const WorldView view = renderer.GetWorldView();
    const uint64_t from = renderer.ReusableTick();
    const State::WorldDrawn& last = s.worldDrawn;
    bool still = from != 0 && last.tick == from && last.structure == s.collectedAt && last.view.center == view.center &&
                 last.view.orthographicSize == view.orthographicSize;
    for (size_t i = 0; still && i < s.worldRoots.size(); ++i) still = s.worldRoots[i]->ChangedBelowAt() < from;
    const uint32_t at = renderer.DrawsSoFar();
    if (still && renderer.ReuseDraws(last.begin, last.end)) {
        s.worldDrawn = {renderer.RecordingTick(), at, renderer.DrawsSoFar(), s.collectedAt, view};
        return;
    }
    // Draws must not create or destroy objects, so the list stays valid meanwhile.
    for (WorldRenderer* w : s.list) w->Draw(renderer);
    if (renderer.RecordingTick() != 0) s.worldDrawn = {renderer.RecordingTick(), at, renderer.DrawsSoFar(), s.collectedAt, view};
}

namespace {

// Rectangles a partial frame is cut into at most: each one walks the frame's draws.
constexpr int kMaxDamageRects = 8;
// Past this share of the output changed, drawing whole costs less than the rectangles.
constexpr double kWholeShare = 0.5;
// Outputs whose last frame is kept.
constexpr size_t kKeptOutputs = 4;

// Everything the frame draws, in order, onto `out`.
void Record(State& s, Renderer& out) {
    out.BeginFrame();
    Camera* cam = Camera::Main();
    out.Clear(cam ? cam->BackgroundColor() : s.fallback);
    RenderPipeline::RenderWorld(out);
    // A pass may add or remove passes; this frame runs the ones present at its start
    // (added ones wait in the list's tail, removed ones are blanked until the end).
    ++s.runningPasses;
    size_t count = s.passes.size();
    for (size_t i = 0; i < count && i < s.passes.size(); ++i) {
        if (s.passes[i].token != 0 && s.passes[i].fn) s.passes[i].fn(out);
    }
    if (--s.runningPasses == 0 && s.passesChanged) {
        s.passesChanged = false;
        std::erase_if(s.passes, [](const Pass& p) { return p.token == 0; });
        std::stable_sort(s.passes.begin(), s.passes.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    }
    out.EndFrame();
}

}  // namespace

void RenderPipeline::RenderFrame(Renderer& renderer) {
    State& s = S();
    Camera::SetScreenSize(renderer.Size());
    FrameRecorder& now = *s.recording;
    auto* partial = dynamic_cast<PartialOutput*>(&renderer);
    auto it = std::find_if(s.kept.begin(), s.kept.end(), [&](const State::Kept& k) { return k.target == &renderer; });
    // Draws of what did not change since this output's last frame are taken from it.
    const uint64_t tick = Redraw::NextTick();
    now.Start(renderer, partial, s.byDamage ? tick : 0, s.byDamage && it != s.kept.end() ? it->frame.get() : nullptr);
    Record(s, now);
    s.lastReused = now.ReusedCount();

    bool whole = true;
    s.boxes.clear();
    if (s.byDamage && partial && it != s.kept.end() && partial->KeepsFrame()) now.Damage(*it->frame, s.boxes, whole);
    std::vector<PixelRect> rects;
    if (!whole) {
        rects = MergeDamage(s.boxes, kMaxDamageRects);
        int64_t area = 0;
        for (const PixelRect& r : rects) area += r.Area();
        whole = area > kWholeShare * static_cast<double>(renderer.Width()) * renderer.Height();
    }
    if (whole) {
        renderer.BeginFrame();
        now.Replay(renderer, nullptr);
        renderer.EndFrame();
    } else if (!rects.empty()) {
        partial->BeginPartialFrame(rects);
        for (const PixelRect& r : rects) {
            renderer.PushClipRect(Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                                       static_cast<float>(r.h)));
            now.Replay(renderer, &r);
            renderer.PopClipRect();
        }
        renderer.EndFrame();
    }
    s.lastWhole = whole;
    s.lastDrew = whole || !rects.empty();
    s.lastDamage = whole ? std::vector<PixelRect>{{0, 0, renderer.Width(), renderer.Height()}} : rects;

    // This recording becomes the output's last frame; its old one records the next.
    if (it == s.kept.end()) {
        if (s.kept.size() >= kKeptOutputs) s.kept.erase(s.kept.begin());
        s.kept.push_back({&renderer, std::make_unique<FrameRecorder>()});
        it = s.kept.end() - 1;
    }
    std::swap(it->frame, s.recording);
    s.drawnSize = renderer.Size();
    Redraw::Drawn();
}

bool RenderPipeline::RenderFrameIfChanged(Renderer& renderer) {
    if (!Redraw::Pending() && renderer.Size() == S().drawnSize) return false;
    RenderFrame(renderer);
    return S().lastDrew;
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
const std::vector<PixelRect>& RenderPipeline::LastDamage() { return S().lastDamage; }
bool RenderPipeline::LastFrameWhole() { return S().lastWhole; }
size_t RenderPipeline::LastReusedDraws() { return S().lastReused; }
void RenderPipeline::SetDrawByDamage(bool on) { S().byDamage = on; }
void RenderPipeline::ForgetKeptFrames() { S().kept.clear(); }

}  // namespace engine
