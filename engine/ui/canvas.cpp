#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_controller.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

namespace {

// Every awake canvas, in the order they woke; looked up again on use.
std::vector<Ref<Canvas>>& AllCanvases() {
    static std::vector<Ref<Canvas>> all;
    return all;
}

// The live, active and enabled canvases, dropping the dead from the list.
void ActiveCanvases(std::vector<Canvas*>& out) {
    out.clear();
    auto& all = AllCanvases();
    size_t keep = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        Canvas* c = all[i].Get();
        if (!c) continue;
        all[keep++] = all[i];
        if (c->IsActiveAndEnabled()) out.push_back(c);
    }
    all.resize(keep);
}

// The active canvases that pass the test, lowest sort order first, into a buffer kept
// between frames.
template <class Pred>
const std::vector<Canvas*>& SortedCanvases(std::vector<Canvas*>& out, Pred pred) {
    static std::vector<Canvas*> active;
    ActiveCanvases(active);
    out.clear();
    for (Canvas* c : active) {
        if (pred(*c)) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

const std::vector<Canvas*>& RootCanvases() {
    static std::vector<Canvas*> roots;
    return SortedCanvases(roots, [](const Canvas& c) { return c.IsRootCanvas(); });
}

// The frame, marks, layout epoch, layout inputs and screen size the last layout saw. The hit
// tests and the draw pass both ask for a layout, and one with nothing changed since the last
// would move nothing. A full pass that itself moved something may not have settled (a fitter
// reads sizes its group sets after it), so it is repeated once a frame until one moves
// nothing; from then on still frames skip it.
struct LayoutStamp {
    int64_t frame = -1;
    uint64_t marks = 0;
    uint64_t epoch = 0;
    uint64_t inputs = 0;
    Vec2 screen;
    bool settled = false;
};

// A child of a layout group as the last pass left it. A tween or a setter that moves a placed
// child, or a new order of the children, shows against this, and the group places them again.
struct PlacedChild {
    const GameObject* object;  // compared, never followed
    Vec2 local;
    bool placed;
};

struct PlacedGroup {
    Ref<RectTransform> rect;
    std::vector<PlacedChild> children;
};

struct LayoutState {
    LayoutStamp stamp;
    uint64_t inputs = 1;
    // Rectangles set since the last pass, each once.
    std::vector<Ref<RectTransform>> queued;
    // Every group the last full pass applied, in walk order.
    std::vector<PlacedGroup> groups;
    bool recording = false;
};

LayoutState& L() {
    static LayoutState state;
    return state;
}

// Notes the children of a group node and where the placed ones stand now.
void NotePlaced(const GameObject& object, std::vector<PlacedChild>& out) {
    out.clear();
    std::vector<RectTransform*> placed;
    bool all = false;
    for (const auto& c : object.Components()) {
        if (!c->HasRole(Component::kRoleLayoutGroup) || !c->IsEnabled() || c->IsMarkedForDestroy()) continue;
        if (auto* group = dynamic_cast<LayoutGroup*>(c.get())) {
            for (RectTransform* rt : group->LayoutChildren()) placed.push_back(rt);
        } else {
            all = true;
        }
    }
    for (const auto& child : object.Children()) {
        bool isPlaced = all;
        if (!isPlaced) {
            for (RectTransform* rt : placed) isPlaced = isPlaced || &rt->GetGameObject() == child.get();
        }
        out.push_back({child.get(), child->GetTransform().LocalPosition().XY(), isPlaced});
    }
}

// Whether a group's children differ from what it last placed.
bool PlacedMoved(const GameObject& object, const std::vector<PlacedChild>& last) {
    const auto& children = object.Children();
    if (children.size() != last.size()) return true;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() != last[i].object) return true;
        if (last[i].placed && !(children[i]->GetTransform().LocalPosition().XY() == last[i].local)) return true;
    }
    return false;
}

Vec2& ScreenSizeState() {
    static Vec2 size{1080.f, 1920.f};
    return size;
}

}  // namespace

void Canvas::LayoutNode(GameObject& object) {
    if (!object.IsActiveInHierarchy()) return;
    const auto& components = object.Components();
    bool selves = false, groups = false;
    RectTransform* rect = nullptr;
    for (const auto& c : components) {
        selves = selves || c->HasRole(Component::kRoleLayoutSelf);
        groups = groups || c->HasRole(Component::kRoleLayoutGroup);
    }
    // Self controllers first, then groups; the casts only run on the few that are either.
    auto applies = [](const Component& c) { return c.IsEnabled() && !c.IsMarkedForDestroy(); };
    if (selves) {
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->HasRole(Component::kRoleLayoutSelf) || !applies(*c)) continue;
            if (auto* s = dynamic_cast<ILayoutSelfController*>(c)) s->ApplySelfLayout();
        }
    }
    if (groups) {
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->HasRole(Component::kRoleLayoutGroup) || !applies(*c)) continue;
            if (auto* g = dynamic_cast<ILayoutGroupController*>(c)) g->ApplyGroupLayout();
        }
    }
    for (const auto& c : components) {
        if (c->HasRole(Component::kRoleRectTransform) && !c->IsMarkedForDestroy()) {
            rect = static_cast<RectTransform*>(c.get());
            rect->SyncSelf();
            break;
        }
    }
    for (size_t i = 0; i < object.Children().size(); ++i) LayoutNode(*object.Children()[i]);
    if (groups && rect && L().recording) {
        LayoutState& state = L();
        state.groups.push_back({Ref<RectTransform>(rect), {}});
        NotePlaced(object, state.groups.back().children);
    }
}

void Canvas::LayoutDirty() {
    LayoutState& state = L();
    state.recording = false;
    // Groups whose children a tween, a setter or a new order moved place them again.
    for (PlacedGroup& group : state.groups) {
        RectTransform* rt = group.rect.Get();
        if (!rt || rt->IsMarkedForDestroy()) continue;
        GameObject& object = rt->GetGameObject();
        if (!PlacedMoved(object, group.children)) continue;
        LayoutNode(object);
        NotePlaced(object, group.children);
    }
    // Rectangles set through their own setters: their controllers run again.
    std::vector<Ref<RectTransform>> queued;
    queued.swap(state.queued);
    for (const Ref<RectTransform>& ref : queued) {
        RectTransform* rt = ref.Get();
        if (!rt) continue;
        rt->queued_ = false;
        if (rt->IsMarkedForDestroy()) continue;
        Canvas* root = rt->RootCanvas();
        if (!root || !root->IsActiveAndEnabled()) continue;
        LayoutNode(rt->GetGameObject());
    }
    // Keep the buffer for the next frame's queue.
    queued.clear();
    if (state.queued.empty()) state.queued.swap(queued);
}

void Canvas::Awake() {
    AllCanvases().emplace_back(this);
    RectTransform& rt = EnsureRect(GetGameObject());
    rt.ownCanvas_ = this;
    scaler_ = GetComponent<CanvasScaler>();
    LayoutEpoch::Advance();
    rt.SyncSelf();  // pinned to the screen from the start
    // A canvas is useless undrawn and untouchable; make sure both are wired.
    UiRenderer::Install();
    EventSystem::EnsureExists();
}

void Canvas::OnDestroy() {
    auto& all = AllCanvases();
    all.erase(std::remove(all.begin(), all.end(), Ref<Canvas>(this)), all.end());
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->ownCanvas_ == this) rt->ownCanvas_ = nullptr;
    LayoutEpoch::Advance();
}

void CanvasScaler::Awake() {
    if (auto* canvas = GetComponent<Canvas>()) canvas->scaler_ = this;
    LayoutEpoch::Advance();
}

Canvas& Canvas::RootCanvas() {
    const uint64_t now = LayoutEpoch::Now();
    if (rootEpoch_ != now) FindRoot(now);
    return *root_;
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) return const_cast<Canvas*>(this)->RootCanvas().ScaleFactor();
    if (CanvasScaler* scaler = scaler_.Get(); scaler && scaler->IsEnabled() && !scaler->IsMarkedForDestroy()) {
        return scaler->ScaleFactorFor(ScreenSize());
    }
    return 1.f;
}

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

bool Canvas::IsRootCanvas() const {
    const uint64_t now = LayoutEpoch::Now();
    if (rootEpoch_ != now) FindRoot(now);
    return root_ == this;
}

void Canvas::FindRoot(uint64_t now) const {
    const Canvas* root = this;
    for (GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    }
    root_ = const_cast<Canvas*>(root);
    rootEpoch_ = now;
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
    float s = ScaleFactor();
    return {p.x / s, (ScreenSize().y - p.y) / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    float s = ScaleFactor();
    return {p.x * s, ScreenSize().y - p.y * s};
}

void Canvas::UpdateLayout() { LayoutNode(GetGameObject()); }

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() { return RootCanvases(); }

std::vector<Canvas*> Canvas::DrawRootsInOrder() { return DrawRoots(); }

const std::vector<Canvas*>& Canvas::DrawRoots() {
    static std::vector<Canvas*> roots;
    return SortedCanvases(roots, [](const Canvas& c) { return c.IsDrawRoot(); });
}

bool Canvas::StartsDrawRoot(const GameObject& object) {
    for (Canvas* c : object.GetComponents<Canvas>()) {
        if (c->IsEnabled() && c->overrideSorting_ && !c->IsRootCanvas()) return true;
    }
    return false;
}

void Canvas::UpdateAllLayouts() {
    LayoutState& state = L();
    LayoutStamp& stamp = state.stamp;
    const bool same = stamp.epoch == LayoutEpoch::Now() && stamp.inputs == state.inputs && stamp.screen == ScreenSize();
    if (same && (stamp.settled || stamp.frame == Time::FrameCount())) {
        if (stamp.marks == Redraw::Count()) return;
        // Only positions, colours or pictures changed: no size moved, so only what was set and
        // the groups whose children moved need a visit.
        const uint64_t epochBefore = LayoutEpoch::Now();
        const uint64_t inputsBefore = state.inputs;
        LayoutDirty();
        stamp.marks = Redraw::Count();
        stamp.frame = Time::FrameCount();
        // A visit that changed a size leaves the stamp behind, so the next call lays out all.
        if (LayoutEpoch::Now() != epochBefore || state.inputs != inputsBefore) stamp.settled = false;
        return;
    }
    const uint64_t marksBefore = Redraw::Count();
    const uint64_t epochBefore = LayoutEpoch::Now();
    const uint64_t inputsBefore = state.inputs;
    for (const Ref<RectTransform>& ref : state.queued) {
        if (RectTransform* rt = ref.Get()) rt->queued_ = false;
    }
    state.queued.clear();
    state.groups.clear();
    state.recording = true;
    for (Canvas* c : RootCanvases()) c->UpdateLayout();
    state.recording = false;
    // The layout's own moves are part of what it saw.
    const bool settled =
        Redraw::Count() == marksBefore && LayoutEpoch::Now() == epochBefore && state.inputs == inputsBefore;
    stamp = LayoutStamp{Time::FrameCount(), Redraw::Count(), LayoutEpoch::Now(), state.inputs, ScreenSize(), settled};
}

void Canvas::InvalidateLayout() { ++L().inputs; }

void Canvas::QueueLayout(RectTransform& rect) {
    if (rect.queued_) return;
    rect.queued_ = true;
    L().queued.emplace_back(rect);
}

Vec2 Canvas::ScreenSize() { return ScreenSizeState(); }

void Canvas::SetScreenSize(Vec2 pixels) {
    if (pixels.x <= 0.f || pixels.y <= 0.f) return;
    if (ScreenSizeState() == pixels) return;
    Redraw::Assign(ScreenSizeState(), pixels);
    LayoutEpoch::Advance();
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (referenceResolution_.x <= 0.f || referenceResolution_.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) {
        return 1.f;
    }
    if (screen == cachedScreen_ && referenceResolution_ == cachedReference_ && match_ == cachedMatch_) {
        return cachedFactor_;
    }
    // Blend in log space so halving one side and doubling the other cancel out.
    float logWidth = std::log2(screen.x / referenceResolution_.x);
    float logHeight = std::log2(screen.y / referenceResolution_.y);
    cachedScreen_ = screen;
    cachedReference_ = referenceResolution_;
    cachedMatch_ = match_;
    cachedFactor_ = std::exp2(Lerp(logWidth, logHeight, match_));
    return cachedFactor_;
}

namespace {

// Calls fn on each group of an object that GetComponents<CanvasGroup> would list, in order,
// without building the list: the walks below run for every control every frame.
template <class Fn>
void ForEachGroup(const GameObject& object, Fn fn) {
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        if (c->HasRole(Component::kRoleCanvasGroup) && !c->IsBeingDestroyed()) fn(*static_cast<CanvasGroup*>(c));
    }
}

}  // namespace

float CanvasGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.f;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        ForEachGroup(*o, [&](CanvasGroup& g) {
            if (!g.IsEnabled()) return;
            alpha *= g.alpha_;
            stop = stop || g.ignoreParentGroups_;
        });
        if (stop) break;
    }
    return alpha;
}

bool CanvasGroup::AllowsAlong(const GameObject& object, bool CanvasGroup::*flag) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false, blocked = false;
        ForEachGroup(*o, [&](CanvasGroup& g) {
            if (blocked || !g.IsEnabled()) return;
            if (!(g.*flag)) blocked = true;
            stop = stop || g.ignoreParentGroups_;
        });
        if (blocked) return false;
        if (stop) break;
    }
    return true;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) { return AllowsAlong(object, &CanvasGroup::interactable_); }

bool CanvasGroup::AllowsRaycasts(const GameObject& object) { return AllowsAlong(object, &CanvasGroup::blocksRaycasts_); }

}  // namespace engine
