#pragma once
// Routes the pointer (the mouse as the touch) to the UI.
//
// Each frame the EventSystem component reads Input in its Update and sends, to the
// topmost raycast target under the pointer:
//   press    IInitializePotentialDragHandler to the drag receiver, then IPointerDownHandler;
//   move     IBeginDragHandler once the pointer has moved past the drag threshold, then
//            IDragHandler while it moves;
//   release  IPointerUpHandler to the pressed object, IPointerClickHandler when the release
//            is over the same object that was pressed (and no drag took the press over),
//            then IEndDragHandler;
//   wheel    IScrollHandler;
//   hover    IPointerEnterHandler / IPointerExitHandler when the nearest handler under
//            the pointer changes (a mouse over the window; a touch only while pressed).
// Each event goes to the nearest object, from the hit upward, that has an active and
// enabled component implementing the handler, and to every such component there. So a
// button inside a scroll view takes the click while the scroll view takes the drag; when
// the drag starts, the button gets its pointer-up and no click.
//
// Topmost: the root canvas with the highest sort order first; within a canvas, later
// siblings before earlier ones and children before their parent. Graphics with
// raycastTarget off, under a canvas group that does not block raycasts, under a
// switched-off GraphicRaycaster, or clipped away by a RectMask2D are not hit.

#include <string>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {

class GameObject;
class Graphic;

struct PointerEventData {
    // Window pixels (origin top-left, y down), as Input reports them.
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    int button = 0;
    // The graphic hit by the latest ray, and its object.
    Ref<GameObject> pointerCurrentRaycast;
    // The object that received the press (or would receive the click).
    Ref<GameObject> pointerPress;
    // The graphic's object that was hit at the press.
    Ref<GameObject> rawPointerPress;
    // The object receiving the drag.
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0.0;
    Vec2 scrollDelta;
    // Set by a handler to tell later handlers of the same event it was dealt with.
    bool used = false;
    void Use() { used = true; }
};

// Handler interfaces a component may implement. Each is called on the main thread from
// the EventSystem's Update; the handler may destroy objects (its own included).
class IPointerDownHandler {
public:
    virtual void OnPointerDown(PointerEventData& data) = 0;

protected:
    ~IPointerDownHandler() = default;
};

class IPointerUpHandler {
public:
    virtual void OnPointerUp(PointerEventData& data) = 0;

protected:
    ~IPointerUpHandler() = default;
};

class IPointerEnterHandler {
public:
    virtual void OnPointerEnter(PointerEventData& data) = 0;
    // Handlers alive: with none, hover needs no hit test.
    static int LiveCount() { return Live(); }

protected:
    IPointerEnterHandler() { ++Live(); }
    IPointerEnterHandler(const IPointerEnterHandler&) { ++Live(); }
    IPointerEnterHandler& operator=(const IPointerEnterHandler&) = default;
    ~IPointerEnterHandler() { --Live(); }

private:
    static int& Live() {
        static int live = 0;
        return live;
    }
};

class IPointerExitHandler {
public:
    virtual void OnPointerExit(PointerEventData& data) = 0;

protected:
    ~IPointerExitHandler() = default;
};

class IPointerClickHandler {
public:
    virtual void OnPointerClick(PointerEventData& data) = 0;

protected:
    ~IPointerClickHandler() = default;
};

class IInitializePotentialDragHandler {
public:
    // At the press, to the object that would receive a drag (a scroll view stops its glide).
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;

protected:
    ~IInitializePotentialDragHandler() = default;
};

class IBeginDragHandler {
public:
    virtual void OnBeginDrag(PointerEventData& data) = 0;

protected:
    ~IBeginDragHandler() = default;
};

class IDragHandler {
public:
    virtual void OnDrag(PointerEventData& data) = 0;

protected:
    ~IDragHandler() = default;
};

class IEndDragHandler {
public:
    virtual void OnEndDrag(PointerEventData& data) = 0;

protected:
    ~IEndDragHandler() = default;
};

class IScrollHandler {
public:
    virtual void OnScroll(PointerEventData& data) = 0;

protected:
    ~IScrollHandler() = default;
};

class EventSystem final : public Component {
public:
    EventSystem();
    // Pixels the pointer must travel from the press before a drag starts.
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

    // The live EventSystem (the newest enabled one), or null.
    static EventSystem* Current();
    // Makes a surviving "EventSystem" object when there is none; returns the current one.
    static EventSystem& EnsureExists();

    // The topmost raycast target at a window-pixel position, or null.
    static Graphic* RaycastGraphic(Vec2 windowPixels);
    static GameObject* Raycast(Vec2 windowPixels);
    // Whether the pointer is over a raycast target of the UI now.
    static bool IsPointerOverUI();

    // The object under the pointer and pressed objects, for tools and tests.
    const PointerEventData& Pointer() const { return pointer_; }
    bool IsDragging() const { return pointer_.dragging; }

    // Runs one frame of pointer handling; Update calls it.
    void Process();

protected:
    void Update() override { Process(); }

private:
    void ProcessPress(Vec2 position);
    void ProcessMove(Vec2 position);
    void ProcessRelease(Vec2 position);
    void ProcessHover(Vec2 position);

    PointerEventData pointer_;
    Ref<GameObject> hovered_;
    bool pressed_ = false;
    float dragThreshold_ = 10.f;
};

// Sends one event to the handlers on an object (active, enabled components only).
// Returns whether any handler received it.
template <class Handler, class Fn>
bool ExecuteEvent(GameObject* target, Fn&& call);
// The nearest object from `start` upward with a handler of this kind, or null.
template <class Handler>
GameObject* GetEventHandler(GameObject* start);

}  // namespace engine

#include "engine/ui/event_system_impl.h"
