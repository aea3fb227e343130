/*
 * Lists what the UI shows or lets the player press, as boxes in a fixed reference space, and marks
 * the covered ones. DumpUi brings the layouts up to date, walks each draw root downwards with the
 * inherited alpha and clip, then casts a ray at the centre of each recorded node. The result can
 * be searched by path or text, or written to a file as JSON.
 */
#include "engine/ui/ui_dump.h"

#include <algorithm>
#include <optional>

#include "engine/base/file_util.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_node.h"

namespace engine::ui {

namespace {

// Boxes are scaled to this size whatever the real screen is, each axis by its own factor, so dumps
// from different screens share one coordinate range.
constexpr float kReferenceWidth = 1080.f;
constexpr float kReferenceHeight = 1920.f;

std::string PathOf(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->Parent()) chain.push_back(o);
    std::string path;
    // The chain runs from the object up to its root, so it is read backwards to give
    // root/child/object. Testing before the decrement keeps the unsigned index from wrapping at 0.
    for (size_t i = chain.size(); i-- > 0;) {
        path += chain[i]->Name();
        if (i > 0) path += '/';
    }
    return path;
}

// A null hit gives false.
bool IsSelfOrBelow(const GameObject* hit, const GameObject& node) {
    for (const GameObject* o = hit; o; o = o->Parent()) {
        if (o == &node) return true;
    }
    return false;
}

// Strictly above: the node itself does not count, and a null hit gives false.
bool IsAbove(const GameObject* hit, const GameObject& node) {
    for (const GameObject* o = node.Parent(); o; o = o->Parent()) {
        if (o == hit) return true;
    }
    return false;
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // Boxes that only touch do not overlap: 0..10 and 10..20 meet at 10 and give nothing. A box of
    // zero width or height therefore never intersects.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect::FromMinMax({x0, y0}, {x1, y1});
}

// Carries what stays the same during the walk of one draw root; alpha and clip change on the way
// down and are passed as arguments instead.
struct Walk {
    float scale = 1.f;      // screen pixels per canvas unit of the draw root
    Vec2 screen;            // screen pixels
    // Reference units per screen pixel: 0.75 across on a screen 1440 pixels wide.
    Vec2 toReference{1.f, 1.f};
    std::vector<std::pair<UiDumpNode, Ref<GameObject>>>* out = nullptr;

    // The upright box around the rectangle, in reference units (top-left origin, y down).
    Rect ReferenceBox(const RectTransform& rect) const {
        const std::array<Vec3, 4> corners = rect.WorldCorners();
        // Starting from a real corner and widening over all four also covers a turned rectangle.
        Vec2 lo{corners[0].x, corners[0].y}, hi = lo;
        for (const Vec3& c : corners) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
        }
        // Canvas y grows upwards, so the top edge comes from the highest corner. With a screen
        // height of 1920, a scale of 2 and hi.y at 900, the top is 1920 - 1800 = 120 pixels down.
        const Vec2 topLeft{lo.x * scale * toReference.x, (screen.y - hi.y * scale) * toReference.y};
        const Vec2 bottomRight{hi.x * scale * toReference.x, (screen.y - lo.y * scale) * toReference.y};
        return Rect::FromMinMax(topLeft, bottomRight);
    }

    // The clip is passed by value, so narrowing it here reaches the children but not the siblings.
    void Node(GameObject& object, float parentAlpha, Rect clip, bool isRoot) {
        if (!object.IsActiveInHierarchy() || object.IsMarkedForDestroy()) return;
        detail::UiNode node(object);
        if (!isRoot && node.startsDrawRoot) return;  // listed in its own turn
        // Alphas multiply down the tree, 0.5 under 0.5 giving 0.25, unless the node resets them
        // and starts from its own.
        const float alpha = node.resetsAlpha ? node.alpha : parentAlpha * node.alpha;
        // Hides the whole subtree. A graphic's own colour alpha is left to Record, so a
        // transparent graphic does not hide its children.
        if (alpha <= 0.f) return;
        std::optional<Rect> box;
        if (node.rect) box = ReferenceBox(*node.rect);
        // Recorded before its own clip applies, so the node is tested only against the clips above
        // it.
        if (node.graphicCount > 0 && box) Record(object, node, *box, alpha, clip);
        if (node.clips && box) {
            std::optional<Rect> inner = Intersect(clip, *box);
            // Nothing inside can show once the clip is empty, so the children are skipped.
            if (!inner) return;
            clip = *inner;
        }
        for (const auto& child : object.Children()) Node(*child, alpha, clip, false);
    }

    // Merges the active graphics of one object into a single entry: alpha comes from the first,
    // text from the first that is not empty, the sprite from the first image, and one raycast
    // target is enough.
    void Record(GameObject& object, const detail::UiNode& node, const Rect& box, float alpha, const Rect& clip) {
        UiDumpNode entry;
        bool drawn = false;
        for (int i = 0; i < node.graphicCount; ++i) {
            Graphic* g = node.graphics[i];
            if (!g->IsActiveAndEnabled()) continue;
            if (!drawn) entry.alpha = alpha * g->GetColor().a;
            drawn = true;
            entry.raycastTarget = entry.raycastTarget || g->RaycastTarget();
            if (auto* text = dynamic_cast<Text*>(g); text && entry.text.empty()) entry.text = text->PlainText();
            if (auto* image = dynamic_cast<Image*>(g); image && !entry.hasImage) {
                entry.hasImage = true;
                entry.sprite = image->Sprite();
            }
        }
        if (!drawn) return;
        // Nothing the player sees or presses: a fully transparent picture that takes no presses.
        if (entry.alpha <= 0.f && !entry.raycastTarget) return;
        // A zero-sized box is kept when it lies on the screen (a text may spill out of it).
        const Rect onScreen{0.f, 0.f, kReferenceWidth, kReferenceHeight};
        // Widened because Intersect rejects empty boxes; the entry still gets the real box.
        const Rect probe{box.x, box.y, std::max(box.width, 0.01f), std::max(box.height, 0.01f)};
        if (!Intersect(probe, onScreen) || !Intersect(probe, clip)) return;
        for (const auto& owned : object.Components()) {
            Component* c = owned.get();
            if (!c->IsActiveAndEnabled() || c->IsMarkedForDestroy()) continue;
            const bool presses = dynamic_cast<IPointerClickHandler*>(c) || dynamic_cast<IPointerDownHandler*>(c);
            if (!presses) continue;
            entry.control = true;
            auto* selectable = dynamic_cast<Selectable*>(c);
            // One interactable component is enough, and a press handler that is not a Selectable
            // counts as interactable.
            entry.interactable = entry.interactable || !selectable || selectable->IsInteractable();
        }
        entry.path = PathOf(object);
        entry.rect = box;
        // The reference lets the later pass notice that the object has gone.
        out->emplace_back(std::move(entry), Ref<GameObject>(&object));
    }
};

}  // namespace

const UiDumpNode* UiDump::Find(std::string_view path) const {
    // Exact paths are tried over all nodes first, so a full path wins over an earlier node that
    // merely ends in it.
    for (const UiDumpNode& n : nodes) {
        if (n.path == path) return &n;
    }
    std::vector<const UiDumpNode*> all = FindAll(path);
    return all.empty() ? nullptr : all.front();
}

std::vector<const UiDumpNode*> UiDump::FindAll(std::string_view path) const {
    std::vector<const UiDumpNode*> found;
    for (const UiDumpNode& n : nodes) {
        const std::string_view p = n.path;
        // The match must start at a path part: "Play" finds "Menu/Play" but not "Menu/AutoPlay".
        // The size test comes first so that a character before the suffix exists.
        const bool suffix = p.size() > path.size() && p.ends_with(path) && p[p.size() - path.size() - 1] == '/';
        if (p == path || suffix) found.push_back(&n);
    }
    return found;
}

// Needs the whole text to match and returns the first such node, or null.
const UiDumpNode* UiDump::FindText(std::string_view text) const {
    for (const UiDumpNode& n : nodes) {
        if (n.text == text) return &n;
    }
    return nullptr;
}

Json UiDump::ToJson() const {
    Json list = Json::array();
    for (const UiDumpNode& n : nodes) {
        Json j;
        j["path"] = n.path;
        j["text"] = n.text;
        j["sprite"] = n.sprite;
        j["image"] = n.hasImage;
        j["rect"] = {n.rect.x, n.rect.y, n.rect.width, n.rect.height};
        j["alpha"] = n.alpha;
        j["raycastTarget"] = n.raycastTarget;
        j["control"] = n.control;
        j["interactable"] = n.interactable;
        j["covered"] = n.covered;
        j["coveredBy"] = n.coveredBy;
        list.push_back(std::move(j));
    }
    Json root;
    // The reference size, in the same units as each rect, not the real screen's pixels.
    root["screen"] = {screen.x, screen.y};
    root["nodes"] = std::move(list);
    return root;
}

UiDump DumpUi() {
    UiDump dump;
    // Set before the early return, so a dump without a usable screen still has its size and an
    // empty node list.
    dump.screen = {kReferenceWidth, kReferenceHeight};
    // Must come before the walk, which reads the rectangles the layouts set.
    Canvas::UpdateAllLayouts();
    const Vec2 screen = Canvas::ScreenSize();
    if (screen.x <= 0.f || screen.y <= 0.f) return dump;
    std::vector<std::pair<UiDumpNode, Ref<GameObject>>> found;
    Walk walk;
    walk.screen = screen;
    walk.toReference = {kReferenceWidth / screen.x, kReferenceHeight / screen.y};
    walk.out = &found;
    const Rect whole{0.f, 0.f, kReferenceWidth, kReferenceHeight};
    for (Canvas* canvas : Canvas::DrawRootsInOrder()) {
        walk.scale = canvas->ScaleFactor();
        // A sorting nested canvas still fades with the groups above it.
        GameObject* parent = canvas->GetGameObject().Parent();
        const float alpha = parent ? CanvasGroup::AlphaOf(*parent) : 1.f;
        walk.Node(canvas->GetGameObject(), alpha, whole, true);
    }
    for (auto& [entry, object] : found) {
        const GameObject* node = object.Get();
        if (!node) continue;
        const Vec2 centre = entry.Center();
        // Back from reference units to screen pixels for the raycast: on a 2160 by 3840 screen the
        // factor is 0.5, so (540, 960) becomes (1080, 1920).
        const Vec2 pixels{centre.x / walk.toReference.x, centre.y / walk.toReference.y};
        const Graphic* hit = EventSystem::RaycastGraphic(pixels);
        const GameObject* hitObject = hit ? &hit->GetGameObject() : nullptr;
        // A hit on a child counts as the node itself, as with a label on a button.
        bool free = IsSelfOrBelow(hitObject, *node);
        // What is not pressed itself is not covered by the parent it lies on, nor when
        // nothing at all takes the pointer there.
        if (!entry.control) free = free || !hitObject || IsAbove(hitObject, *node);
        entry.covered = !free;
        // Stays empty for a control whose centre hits nothing: it counts as covered, but there is
        // no object to name.
        if (entry.covered && hitObject) entry.coveredBy = PathOf(*hitObject);
        dump.nodes.push_back(std::move(entry));
    }
    return dump;
}

bool WriteUiDump(const std::filesystem::path& file) {
    // A failed write is logged and reported as false; nothing is thrown here for it.
    if (!WriteFileAtomic(file, JsonDump(DumpUi().ToJson()) + "\n")) {
        Log::Error("[UI] cannot write the UI dump " + file.string());
        return false;
    }
    return true;
}

}  // namespace engine::ui
