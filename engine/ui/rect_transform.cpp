/*
 * Translates between anchored layout values and the plain Transform that places an object.
 * Anchors, pivot, size delta and anchored position are the layout side; SyncSelf carries changes
 * both ways, and the setters that move the rectangle sync before and after their edit. Sizes are
 * derived by climbing the parents, up to a root canvas that supplies its own. Sizes, parent
 * lookups and world corners are cached against global counters, so a change to sizes or anchors
 * must advance LayoutEpoch or stale values are returned.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Vec2 LerpVec(Vec2 a, Vec2 b, Vec2 t) { return {Lerp(a.x, b.x, t.x), Lerp(a.y, b.y, t.y)}; }

float& AxisOf(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

RectTransform& EnsureRect(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

void RectTransform::Awake() { SyncSelf(); }

void RectTransform::OnEnable() { Canvas::InvalidateLayout(); }

void RectTransform::OnDisable() { Canvas::InvalidateLayout(); }

// The first sync takes in any direct Transform move while the old anchors still apply; the second
// moves the Transform to match the new ones.
void RectTransform::SetAnchorMin(Vec2 v) { SyncSelf(); Reshape(anchorMin_, v); SyncSelf(); }
void RectTransform::SetAnchorMax(Vec2 v) { SyncSelf(); Reshape(anchorMax_, v); SyncSelf(); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SyncSelf();
    Reshape(anchorMin_, min);
    Reshape(anchorMax_, max);
    SyncSelf();
}
void RectTransform::SetPivot(Vec2 v) {
    SyncSelf();
    if (pivot_ == v) return;
    AssignAndMark(pivot_, v);
    Canvas::QueueLayout(*this);
    SyncSelf();
}

Vec2 RectTransform::AnchoredPosition() const {
    SyncSelf();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Without this sync, a Transform move still pending would be picked up by the sync at the end
    // and overwrite the value just set.
    SyncSelf();
    if (!(anchoredPosition_ == v)) {
        AssignAndMark(anchoredPosition_, v);
        Canvas::QueueLayout(*this);
    }
    SyncSelf();
}

Vec3 RectTransform::AnchoredPosition3D() const {
    Vec2 p = AnchoredPosition();
    return {p.x, p.y, GetTransform().LocalPosition().z};
}

// With pivot 0.5, size delta 100 and anchored position 0, the offsets are -50 and 50.
Vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_.Scaled(pivot_); }
Vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_.Scaled(Vec2::One() - pivot_); }

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    if (!(offset == Vec2{})) {
        MarkChanged();
        LayoutEpoch::Advance();
    }
    // Moves the min corner and leaves the max corner in place. From offsets -50 and 50 with pivot
    // 0.5, setting min to -70 gives offset -20: size delta becomes 120 and the position -10, so
    // the offsets are -70 and 50.
    sizeDelta_ -= offset;
    SetAnchoredPosition(anchoredPosition_ + offset.Scaled(Vec2::One() - pivot_));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    if (!(offset == Vec2{})) {
        MarkChanged();
        LayoutEpoch::Advance();
    }
    sizeDelta_ += offset;
    SetAnchoredPosition(anchoredPosition_ + offset.Scaled(pivot_));
}

void RectTransform::Stretch() {
    SyncSelf();
    MarkChanged();
    LayoutEpoch::Advance();
    // Anchors on the parent's opposite corners with zero delta make the size equal to the parent's
    // and keep it so when the parent resizes.
    anchorMin_ = {0.f, 0.f};
    anchorMax_ = {1.f, 1.f};
    sizeDelta_ = {};
    anchoredPosition_ = {};
    SyncSelf();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = axis == Axis::Horizontal ? 0 : 1;
    RectTransform* parent = ParentRect();
    Vec2 parentSize = parent ? parent->Size() : Vec2{};
    Vec2 span = anchorMax_ - anchorMin_;
    // Size delta is what remains after the part spanned by the anchors: in a parent 400 wide with
    // anchors 0 to 0.5, a size of 250 needs a delta of 50. Without a parent rect, the delta is the
    // whole size.
    float want = size - AxisOf(parentSize, a) * AxisOf(span, a);
    if (AxisOf(sizeDelta_, a) != want) {
        MarkChanged();
        LayoutEpoch::Advance();
    }
    AxisOf(sizeDelta_, a) = want;
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    SyncSelf();
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.f : 0.f;
    if (AxisOf(anchorMin_, axis) != anchor || AxisOf(anchorMax_, axis) != anchor || AxisOf(sizeDelta_, axis) != size) {
        MarkChanged();
        LayoutEpoch::Advance();
    }
    AxisOf(anchorMin_, axis) = anchor;
    AxisOf(anchorMax_, axis) = anchor;
    AxisOf(sizeDelta_, axis) = size;
    float pivot = AxisOf(pivot_, axis);
    // Insets point inwards, so they are negative from the top or right, y growing upwards. With
    // inset 10, size 40 and pivot 0.5, Top gives -10 - 20 = -30 and Left gives 10 + 20 = 30.
    AxisOf(anchoredPosition_, axis) = end ? -inset - size * (1.f - pivot) : inset + size * pivot;
    SyncSelf();
}

Vec2 RectTransform::Size() const {
    const uint64_t now = LayoutEpoch::Now();
    // One computed size serves until the epoch advances; a miss recurses through the parents,
    // filling their caches too.
    if (sizeEpoch_ == now) return size_;
    Vec2 size;
    Canvas* canvas = ownCanvas_;
    if (canvas && canvas->IsRootCanvas()) {
        size = canvas->Size();
    } else {
        RectTransform* parent = ParentRect();
        Vec2 parentSize = parent ? parent->Size() : Vec2{};
        size = parentSize.Scaled(anchorMax_ - anchorMin_) + sizeDelta_;
    }
    size_ = size;
    sizeEpoch_ = now;
    return size;
}

engine::Rect RectTransform::Rect() const {
    Vec2 size = Size();
    // Local space has its origin at the pivot, so a width of 100 with pivot 0.5 runs from -50 to
    // 50.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> RectTransform::LocalCorners() const {
    // The order is bottom left, top left, top right, bottom right.
    engine::Rect r = Rect();
    return {Vec3{r.x, r.y, 0.f}, Vec3{r.x, r.YMax(), 0.f}, Vec3{r.XMax(), r.YMax(), 0.f},
            Vec3{r.XMax(), r.y, 0.f}};
}

RectTransform::Stamp RectTransform::Stamp::Now() {
    return {Transform::Generation(), LayoutEpoch::Now(), Redraw::Count()};
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    SyncTransform();
    // Read after SyncTransform, whose writes can move the chain; a stamp taken earlier could
    // already be out of date when stored.
    const Stamp now = Stamp::Now();
    if (cornersAt_ == now) return corners_;
    std::array<Vec3, 4> corners = LocalCorners();
    for (Vec3& c : corners) c = GetTransform().TransformPoint(c);
    corners_ = corners;
    cornersAt_ = now;
    return corners;
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
    std::array<Vec3, 4> c = WorldCorners();
    for (int i = 0; i < 4; ++i) corners[i] = c[i];
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    SyncTransform();
    Vec3 scale = GetTransform().LossyScale();
    if (scale.x == 0.f || scale.y == 0.f) return false;  // collapsed: nothing to hit
    Vec3 local = GetTransform().InverseTransformPoint(Vec3{world.x, world.y, 0.f});
    return Rect().Contains(local.XY());
}

RectTransform* RectTransform::ParentRect() const {
    // Every size and position query climbs through here; no hierarchy change since the
    // last answer leaves it standing.
    const uint64_t now = LayoutEpoch::Now();
    if (parentEpoch_ == now) return parentRectNow_;
    parentRectNow_ = FindParentRect();
    parentEpoch_ = now;
    return parentRectNow_;
}

RectTransform* RectTransform::FindParentRect() const {
    GameObject* parent = GetGameObject().Parent();
    if (!parent) return nullptr;
    // Looked up once per parent.
    if (parent->GetObjectId() == parentRectOf_) {
        RectTransform* cached = parentRect_.Get();
        // A cached rect counts only if it still exists, is not about to be destroyed and still
        // belongs to this parent.
        if (cached && !cached->IsMarkedForDestroy() && &cached->GetGameObject() == parent) return cached;
    }
    RectTransform* found = parent->GetComponent<RectTransform>();
    parentRect_ = found;
    // A miss is not recorded under the parent's id, so a RectTransform added to that parent later
    // can be found.
    parentRectOf_ = found ? parent->GetObjectId() : ObjectId{};
    return found;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        // The climb goes on past the first hit, so the topmost canvas wins over nested ones.
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    }
    return found;
}

Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return {};
    engine::Rect pr = parent->Rect();
    // The point that anchored position is measured from, in the parent's local space. The pivot
    // picks a place between the anchors: in a parent 400 wide with pivot 0.5, anchors 0 and 1 with
    // an own pivot of 0.5 give -200 + 400 * 0.5 = 0.
    return pr.Min() + pr.Size().Scaled(LerpVec(anchorMin_, anchorMax_, pivot_));
}

void RectTransform::SyncSelf() const {
    Transform& t = GetTransform();
    GameObject* parentObject = GetGameObject().Parent();
    ObjectId parentId = parentObject ? parentObject->GetObjectId() : ObjectId{};
    Canvas* canvas = ownCanvas_;
    if (canvas && canvas->IsRootCanvas()) {
        // A root canvas pins its bottom-left corner to world (0, 0).
        Vec2 size = canvas->Size();
        Vec3 world = t.Position();
        Vec3 want{pivot_.x * size.x, pivot_.y * size.y, world.z};
        if (!(world == want)) t.SetPosition(want);
        lastLocal_ = t.LocalPosition().XY();
        lastParent_ = parentId;
        synced_ = true;
        return;
    }
    Vec3 local = t.LocalPosition();
    Vec2 reference = AnchorReference();
    // On the first sync there is no earlier state to compare with, so the anchored position
    // overrides whatever the Transform holds.
    if (synced_) {
        if (!(parentId == lastParent_)) {
            // Moved to another parent: a changed local position means the world
            // position was kept, so keep it; otherwise keep the anchored position.
            if (!(local.XY() == lastLocal_)) anchoredPosition_ = local.XY() - reference;
        } else if (!(local.XY() == lastLocal_)) {
            // Uses the reference from the last sync, so a Transform move and a parent resize both
            // count. If the reference was 20 and is now 25, a move to 50 gives an anchored
            // position of 30 and a final position of 55.
            anchoredPosition_ = local.XY() - lastReference_;
        }
    }
    Vec2 want = reference + anchoredPosition_;
    if (!(want == local.XY())) t.SetLocalPosition({want.x, want.y, local.z});
    lastLocal_ = want;
    lastReference_ = reference;
    lastParent_ = parentId;
    synced_ = true;
}

void RectTransform::SyncTransform() const {
    if (syncedAt_ == Stamp::Now()) return;
    // Collected from this rect upwards and then synced from the top down, so ancestors are settled
    // before their descendants. The walk stops at 32 rects or at a parent without a RectTransform.
    const RectTransform* chain[32];
    int n = 0;
    for (const RectTransform* rt = this; rt && n < 32; rt = rt->ParentRect()) chain[n++] = rt;
    const int depth = n;
    while (n-- > 0) chain[n]->SyncSelf();
    // Taken after the writes, which may have moved the chain. Every ancestor's own chain
    // is part of this one, so it holds for them as well, unless the walk was cut short.
    const Stamp now = Stamp::Now();
    syncedAt_ = now;
    if (depth < 32) {
        for (int i = 1; i < depth; ++i) chain[i]->syncedAt_ = now;
    }
}

// Returns false without touching local when there is no canvas or the scale is zero on x or y,
// where the transform cannot be inverted.
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 windowPixels,
                                                              Vec2& local) {
    Canvas* canvas = rect.RootCanvas();
    if (!canvas) return false;
    Vec3 scale = rect.GetTransform().LossyScale();
    if (scale.x == 0.f || scale.y == 0.f) return false;
    Vec2 world = canvas->ScreenToCanvas(windowPixels);
    rect.SyncTransform();
    local = rect.GetTransform().InverseTransformPoint(Vec3{world.x, world.y, 0.f}).XY();
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 windowPixels) {
    Vec2 local;
    // The conversion must come first: Contains runs only if it succeeded and filled in local.
    return ScreenPointToLocalPointInRectangle(rect, windowPixels, local) && rect.Rect().Contains(local);
}

Vec2 RectTransformUtility::WorldToScreenPoint(const RectTransform& onCanvas, Vec3 world) {
    Canvas* canvas = onCanvas.RootCanvas();
    // Without a canvas there is no mapping to apply, so the world x and y are returned unchanged.
    return canvas ? canvas->CanvasToScreen(world.XY()) : world.XY();
}

}  // namespace engine
