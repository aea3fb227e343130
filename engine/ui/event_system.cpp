#include "engine/ui/event_system.h"

#include <cstdint>

#include "engine/base/layout_epoch.h"
#include "engine/base/redraw.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_node.h"

namespace engine {

namespace {

bool RaycasterOff(const GameObject& object) { return detail::UiNode(object).raycasterOff; }
bool GroupPassesThrough(const GameObject& object) { return detail::UiNode(object).groupPassesThrough; }

// Topmost first: children (last sibling first) before the object itself.
Graphic* HitNode(GameObject& object, Vec2 world, bool isRoot) {
    if (!object.IsActiveInHierarchy() || object.IsMarkedForDestroy()) return nullptr;
    detail::UiNode node(object);
    if (!isRoot && node.startsDrawRoot) return nullptr;  // hit in its own turn
    if (node.groupPassesThrough || node.raycasterOff) return nullptr;
    if (node.clips && !(node.rect && node.rect->ContainsWorldPoint(world))) return nullptr;
    const auto& children = object.Children();
    for (size_t i = children.size(); i-- > 0;) {
        if (Graphic* g = HitNode(*children[i], world, false)) return g;
    }
    for (int i = node.graphicCount; i-- > 0;) {
        Graphic* g = node.graphics[i];
        if (g->IsActiveAndEnabled() && g->RaycastTarget() && g->Raycast(world)) return g;
    }
    return nullptr;
}

bool OwnRaycasters(const GameObject& object, bool& any) {
    any = false;
    for (GraphicRaycaster* r : object.GetComponents<GraphicRaycaster>()) {
        if (!r->IsEnabled()) return false;
        any = true;
    }
    return true;
}

// A root canvas needs an enabled raycaster of its own. A sorting nested canvas uses its
// own when it has one, else its root's, and is blocked by what blocks its ancestors.
bool CanvasAcceptsRays(Canvas& canvas) {
    bool any = false;
    if (!OwnRaycasters(canvas.GetGameObject(), any)) return false;
    if (canvas.IsRootCanvas()) return any;
    for (GameObject* o = canvas.GetGameObject().Parent(); o; o = o->Parent()) {
        if (GroupPassesThrough(*o) || RaycasterOff(*o)) return false;
    }
    if (any) return true;
    bool ok = OwnRaycasters(canvas.RootCanvas().GetGameObject(), any);
    return ok && any;
}

}  // namespace

namespace {
// Every event system made, oldest first, so finding the current one scans no objects.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> all;
    return all;
}
}  // namespace

EventSystem::EventSystem() { Systems().emplace_back(this); }

EventSystem* EventSystem::Current() {
    auto& all = Systems();
    std::erase_if(all, [](const Ref<EventSystem>& r) { return !r.Get(); });
    for (size_t i = all.size(); i-- > 0;) {
        EventSystem* e = all[i].Get();
        if (e->IsActiveAndEnabled()) return e;
    }
    return nullptr;
}

EventSystem& EventSystem::EnsureExists() {
    if (EventSystem* current = Current()) return *current;
    GameObject& object = GameObject::Create("EventSystem");
    DontDestroyOnLoad(object);
    return object.AddComponent<EventSystem>();
}

Graphic* EventSystem::RaycastGraphic(Vec2 windowPixels) {
    const std::vector<Canvas*>& canvases = Canvas::DrawRoots();
    for (size_t i = canvases.size(); i-- > 0;) {
        Canvas* canvas = canvases[i];
        if (!CanvasAcceptsRays(*canvas)) continue;
        if (Graphic* g = HitNode(canvas->GetGameObject(), canvas->ScreenToCanvas(windowPixels), true)) return g;
    }
    return nullptr;
}

GameObject* EventSystem::Raycast(Vec2 windowPixels) {
    Graphic* g = RaycastGraphic(windowPixels);
    return g ? &g->GetGameObject() : nullptr;
}

bool EventSystem::IsPointerOverUI() {
    // Asked every frame by the game; with the pointer still and nothing marked or resized
    // since, the answer stands.
    struct Answer {
        bool known = false;
        Vec2 position;
        uint64_t marks = 0;
        uint64_t epoch = 0;
        bool over = false;
    };
    static Answer last;
    const Vec2 position = Input::MousePosition();
    if (last.known && last.position == position && last.marks == Redraw::Count() && last.epoch == LayoutEpoch::Now()) {
        return last.over;
    }
    last = Answer{true, position, Redraw::Count(), LayoutEpoch::Now(), RaycastGraphic(position) != nullptr};
    return last.over;
}

void EventSystem::Process() {
    if (Current() != this) return;  // one system handles the pointer
    Canvas::UpdateAllLayouts();
    Vec2 position = Input::MousePosition();
    bool down = Input::GetMouseButtonDown(0);
    bool up = Input::GetMouseButtonUp(0);
    bool held = Input::GetMouseButton(0);
    if (down) ProcessPress(position);
    if (pressed_) ProcessMove(position);
    // A release we never saw (input reset, focus loss) still ends the press.
    if (pressed_ && (up || !held)) ProcessRelease(position);
    ProcessHover(position);

    Vec2 wheel = Input::MouseScrollDelta();
    if (wheel.x != 0.f || wheel.y != 0.f) {
        PointerEventData data;
        data.position = position;
        data.scrollDelta = wheel;
        GameObject* target = GetEventHandler<IScrollHandler>(Raycast(position));
        ExecuteEvent<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(data); });
    }
}

namespace {

// The system, pointer position, marks and layout epoch the last hover test saw: with none
// of them changed, the same object is under the pointer and the walk is skipped.
struct HoverStamp {
    const EventSystem* system = nullptr;
    Vec2 position;
    uint64_t marks = 0;
    uint64_t epoch = 0;
};
HoverStamp& LastHover() {
    static HoverStamp stamp;
    return stamp;
}

}  // namespace

void EventSystem::ProcessHover(Vec2 position) {
    // Nothing listens for hover and nothing waits for its exit: the walk would tell no one.
    if (IPointerEnterHandler::LiveCount() == 0 && !hovered_.Get()) return;
    HoverStamp& last = LastHover();
    if (last.system == this && last.position == position && last.marks == Redraw::Count() &&
        last.epoch == LayoutEpoch::Now()) {
        return;
    }
    // Taken before the handlers run: whatever they change is tested again next frame.
    last = HoverStamp{this, position, Redraw::Count(), LayoutEpoch::Now()};
    GameObject* now = GetEventHandler<IPointerEnterHandler>(Raycast(position));
    GameObject* before = hovered_.Get();
    if (now == before) return;
    PointerEventData data = pointer_;
    data.position = position;
    hovered_ = now;
    ExecuteEvent<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    ExecuteEvent<IPointerEnterHandler>(hovered_.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::ProcessPress(Vec2 position) {
    if (pressed_) ProcessRelease(position);
    PointerEventData data;
    data.clickCount = pointer_.clickCount;
    data.clickTime = pointer_.clickTime;
    pointer_ = data;
    pointer_.position = position;
    pointer_.pressPosition = position;
    pointer_.eligibleForClick = true;
    pressed_ = true;

    GameObject* hit = Raycast(position);
    pointer_.pointerCurrentRaycast = hit;
    pointer_.rawPointerPress = hit;

    GameObject* pressTarget = GetEventHandler<IPointerDownHandler>(hit);
    if (pressTarget) {
        pointer_.pointerPress = pressTarget;
        ExecuteEvent<IPointerDownHandler>(pressTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
    } else {
        pointer_.pointerPress = GetEventHandler<IPointerClickHandler>(hit);
    }

    // The down handlers may have destroyed the hit object.
    GameObject* stillHit = pointer_.rawPointerPress.Get();
    GameObject* drag = GetEventHandler<IDragHandler>(stillHit);
    pointer_.pointerDrag = drag;
    ExecuteEvent<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
}

void EventSystem::ProcessMove(Vec2 position) {
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    pointer_.pointerCurrentRaycast = Raycast(position);
    if (pointer_.delta.x == 0.f && pointer_.delta.y == 0.f) return;
    GameObject* drag = pointer_.pointerDrag.Get();
    if (!drag) return;
    if (!pointer_.dragging) {
        float moved = (position - pointer_.pressPosition).Length();
        if (pointer_.useDragThreshold && moved < dragThreshold_) return;
        pointer_.dragging = true;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
    }
    // The drag takes the press over: the pressed control hears its release and no click.
    GameObject* press = pointer_.pointerPress.Get();
    if (press && !(pointer_.pointerPress == pointer_.pointerDrag)) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
        pointer_.eligibleForClick = false;
        pointer_.pointerPress.Reset();
        pointer_.rawPointerPress.Reset();
    }
    drag = pointer_.pointerDrag.Get();
    ExecuteEvent<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::ProcessRelease(Vec2 position) {
    pressed_ = false;
    pointer_.position = position;
    ExecuteEvent<IPointerUpHandler>(pointer_.pointerPress.Get(),
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });

    GameObject* hit = Raycast(position);
    pointer_.pointerCurrentRaycast = hit;
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(hit);
    GameObject* press = pointer_.pointerPress.Get();
    if (press && press == clickTarget && pointer_.eligibleForClick) {
        double now = Time::UnscaledTime();
        pointer_.clickCount = (now - pointer_.clickTime < 0.3) ? pointer_.clickCount + 1 : 1;
        pointer_.clickTime = now;
        ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    }
    if (pointer_.dragging) {
        ExecuteEvent<IEndDragHandler>(pointer_.pointerDrag.Get(),
                                      [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    }
    pointer_.dragging = false;
    pointer_.eligibleForClick = false;
    pointer_.pointerPress.Reset();
    pointer_.rawPointerPress.Reset();
    pointer_.pointerDrag.Reset();
}

}  // namespace engine
