/*
 * Keeps the object tree and runs the component lifecycle over it. Scenes own root objects, and
 * objects own their children and components, while the world state only borrows component pointers
 * in a flat list for the frame loops. A change of activity first updates the flags of a subtree,
 * then Activate or Deactivate runs the hooks; enabled components queue for RunStart, and once
 * started the update scans reach them. Destroy queues ids that ProcessDestroys resolves at the end
 * of the frame, running hooks before memory goes. Hooks may destroy their own object, so ids are
 * taken before a call and checked after it.
 */
#include "engine/object/game_object.h"

#include <algorithm>
#include <cmath>

#include "engine/base/layout_epoch.h"
#include "engine/base/log.h"
#include "engine/base/redraw.h"
#include "engine/base/time.h"
#include "engine/object/scene.h"
#include "engine/object/world.h"
#include "engine/task/task_scheduler.h"

namespace engine {

namespace {

// Holds an id, not a pointer, so an entry whose target was freed earlier simply fails to resolve.
// isObject picks the cast back from Object, and dueTime is on the Time::TimeSinceStart clock.
struct PendingDestroy {
    ObjectId id;
    bool isObject;
    double dueTime;
};

// components and hooks are parallel: slot i of one describes slot i of the other, so they must
// grow, empty and compact together. A component finds its slot through worldIndex_.
struct WorldState {
    std::unique_ptr<Scene> active = std::make_unique<Scene>("", -1);
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    std::vector<Component*> components;
    // Beside each slot, the per-frame hooks it may still have (kHook bits): the frame
    // loops scan these bytes and reach only the components that do work.
    std::vector<uint8_t> hooks;
    // Null entries in components. They stay until ProcessDestroys compacts the list, so live slots
    // do not shift under a running scan.
    size_t emptySlots = 0;
    // A component can be queued twice, by Register and again by EnableComponent; RunStart drops
    // the second entry through started_. A Ref to a destroyed component yields null there.
    std::vector<Ref<Component>> pendingStart;
    std::vector<PendingDestroy> destroys;

    // Objects still alive at exit go first, while the lists their components leave are intact.
    ~WorldState() {
        active.reset();
        persistent.reset();
    }
};

WorldState& W() {
    static WorldState state;
    return state;
}

// A slot starts at 3 (both hooks possible), becomes 7 when enabled and 15 when started. Update
// needs 1, 4 and 8, that is 13; a component found to have no Update drops to 14, which still
// satisfies LateUpdate.
constexpr uint8_t kHookUpdate = 1;
constexpr uint8_t kHookLateUpdate = 2;
// Copies of the component's own flags, so the scan reads no component that is not due.
constexpr uint8_t kSlotEnabled = 4;
constexpr uint8_t kSlotStarted = 8;

// The bits of a registered component's slot; a spare byte for one not (yet) in the list.
uint8_t& SlotOf(size_t index, const Component* c) {
    // The pointer is compared as well as the index, because an unregistered component has index 0,
    // a slot that may belong to another. Bits written to the spare byte reach no scan.
    auto& w = W();
    static uint8_t spare = 0;
    if (index < w.components.size() && w.components[index] == c) return w.hooks[index];
    return spare;
}

// Returns the list that owns the object, so moving the pointer out of it takes over ownership.
// rootScene is read only for an object without a parent and must not be null then.
std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object, Scene* rootScene) {
    if (object.Parent()) return const_cast<std::vector<std::unique_ptr<GameObject>>&>(object.Parent()->Children());
    return const_cast<std::vector<std::unique_ptr<GameObject>>&>(rootScene->Roots());
}

// Turns x and y about the z axis and leaves z alone: (1, 0) by 90 degrees gives (0, 1). Zero
// degrees returns the input bit for bit.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0.f) return v;
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

namespace detail {
const std::vector<Component*>& AllComponents() { return W().components; }
}  // namespace detail

// ---------------- change marks ----------------

void GameObject::MarkChanged() {
    // changedAt_ dates a change of the object itself, changedBelowAt_ one anywhere in its subtree,
    // itself included. If two siblings are marked at tick 7, the second walk stops at their shared
    // parent.
    const uint64_t now = Redraw::Tick();
    changedAt_ = now;
    changedBelowAt_ = now;
    // An ancestor already marked at this tick has had its own ancestors marked too.
    for (GameObject* o = parent_; o && o->changedBelowAt_ != now; o = o->parent_) o->changedBelowAt_ = now;
    Redraw::MarkLocal();
}

// ---------------- Transform ----------------

Transform* Transform::Parent() const {
    GameObject* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

// Scales, rotates, then translates, and repeats this in each ancestor. With scale 2, angle 90 and
// position (5, 0), the local point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = Rotate(local.Scaled(localScale_), localEulerZ_) + localPosition_;
    Transform* parent = Parent();
    return parent ? parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost ancestor first: (5, 2) goes back through (0, 2) and
// (2, 0) to (1, 0). An axis scaled to 0 has lost its coordinate, so it returns 0 instead of
// dividing.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Transform* parent = Parent();
    Vec3 p = parent ? parent->InverseTransformPoint(world) : world;
    p = Rotate(p - localPosition_, -localEulerZ_);
    auto safeDiv = [](float v, float s) { return s != 0.f ? v / s : 0.f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

// A hidden object's move shows nothing; switching it on marks the frame then.
void Transform::Moved() const {
    ++GenerationRef();
    if (owner_.IsActiveInHierarchy()) owner_.MarkChanged();
}

// Applies rotation alone, so neither scale nor position changes the vector's length.
Vec3 Transform::TransformDirection(Vec3 local) const { return Rotate(local, EulerZ()); }

// The object's own scale and rotation do not move its origin, so localPosition_ goes straight
// through the parent.
Vec3 Transform::Position() const {
    Transform* parent = Parent();
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    Transform* parent = Parent();
    Assign(localPosition_, parent ? parent->InverseTransformPoint(world) : world);
}

// Angles add up along the ancestors and are not wrapped: 270 under a parent at 180 reads as 450.
float Transform::EulerZ() const {
    Transform* parent = Parent();
    return parent ? parent->EulerZ() + localEulerZ_ : localEulerZ_;
}

// Takes the parent's total off first: asked for 90 under a parent at 30, it stores 60.
void Transform::SetEulerZ(float degrees) {
    Transform* parent = Parent();
    Assign(localEulerZ_, parent ? degrees - parent->EulerZ() : degrees);
}

// Multiplies scales axis by axis and ignores rotation, so it is approximate for a turned child of
// an unevenly scaled parent. Under scale (2, 1), a child turned by 90 degrees reports x = 2
// although its x axis is really stretched by 1.
Vec3 Transform::LossyScale() const {
    Transform* parent = Parent();
    return parent ? parent->LossyScale().Scaled(localScale_) : localScale_;
}

// A transform counts as a child of itself, which is how SetParent refuses an object as its own
// parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = owner_;
    if (parent == Parent()) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("[Engine] SetParent: an object cannot become a child of itself or of its descendant");
        return;
    }
    // Read while the old parent still applies, since all three are computed through the ancestors.
    Vec3 worldPos = Position();
    float worldAngle = EulerZ();
    Vec3 worldScale = LossyScale();
    bool wasActive = self.activeInHierarchy_;

    // Taken before the object is detached: one that becomes a root stays in the scene its old root
    // belonged to.
    Scene* scene = self.GetScene();
    auto& oldSiblings = SiblingsOf(self, scene);
    auto it = std::find_if(oldSiblings.begin(), oldSiblings.end(), [&](auto& p) { return p.get() == &self; });
    if (it == oldSiblings.end()) return;
    // Ownership moves out first, so the erase removes an empty pointer and the object lives
    // through the change of lists.
    std::unique_ptr<GameObject> owned = std::move(*it);
    oldSiblings.erase(it);
    World::StructureChanged();
    // The old parent needs its own mark, because the later self.MarkChanged climbs the new
    // ancestors only.
    if (self.parent_) self.parent_->MarkChanged();
    else Redraw::Mark();
    ++GenerationRef();

    if (parent) {
        GameObject& p = parent->GetGameObject();
        self.parent_ = &p;
        self.scene_ = nullptr;
        p.children_.push_back(std::move(owned));
    } else {
        self.parent_ = nullptr;
        self.scene_ = scene;
        scene->roots_.push_back(std::move(owned));
    }
    LayoutEpoch::Advance();
    self.MarkChanged();

    // Without this the local values stay as they are and the object moves along with its new
    // parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerZ(worldAngle);
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // Unlike the inverse transform, a zero parent scale keeps the value instead of giving 0,
        // so the object's own scale is not lost. Otherwise a world scale of 3 under a parent at
        // 1.5 stores 2.
        auto safeDiv = [](float v, float s) { return s != 0.f ? v / s : v; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }

    // The whole subtree gets its final flags before any hook runs, so a hook sees the new state
    // everywhere. A move between two active parents runs no hooks. Testing wasActive first also
    // means that after Activate, whose hooks may destroy the object, the last condition does not
    // read it.
    self.UpdateActiveInHierarchy(parent ? parent->GetGameObject().activeInHierarchy_ : true);
    if (!wasActive && self.activeInHierarchy_) World::Activate(self);
    if (wasActive && !self.activeInHierarchy_) World::Deactivate(self);
}

int Transform::ChildCount() const { return static_cast<int>(owner_.children_.size()); }

Transform& Transform::GetChild(int index) const {
    // The check exists only in builds with assert enabled; callers must keep the index within 0 to
    // ChildCount() - 1.
    assert(index >= 0 && index < ChildCount());
    return owner_.children_[static_cast<size_t>(index)]->GetTransform();
}

int Transform::GetSiblingIndex() const {
    auto& siblings = SiblingsOf(owner_, owner_.GetScene());
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == &owner_) return static_cast<int>(i);
    }
    return 0;
}

// The index is the final position, counted with the object already taken out: moving A to 2 in A B
// C D gives B C A D. Values outside the list are clamped to its ends.
void Transform::SetSiblingIndex(int index) {
    auto& siblings = SiblingsOf(owner_, owner_.GetScene());
    int from = GetSiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    World::StructureChanged();
    if (GameObject* parent = owner_.Parent()) parent->MarkChanged();
    else Redraw::Mark();
    std::unique_ptr<GameObject> owned = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(owned));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingsOf(owner_, owner_.GetScene()).size()) - 1);
}

// Descends one name per level and takes the first child that matches, inactive ones included. It
// does not backtrack: with two children named A of which only the second holds B, "A/B" finds
// nothing. Empty segments are skipped, so "A//B" equals "A/B".
Transform* Transform::Find(std::string_view path) const {
    const GameObject* current = &owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& child : current->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // A path with no names in it, such as "" or "/", ends where it began and gives null rather
    // than this transform.
    return current == &owner_ ? nullptr : &const_cast<GameObject*>(current)->GetTransform();
}

// ---------------- Component ----------------

Component::~Component() {
    // Leaving the list in the destructor covers every way a component can go, so the frame loops
    // meet no dangling pointer.
    World::StructureChanged();
    World::Unregister(*this);
    LayoutEpoch::Advance();
}

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

void Component::MarkChanged() const {
    // A component has no object until Attach sets one, for instance while its constructor runs.
    if (gameObject_) gameObject_->MarkChanged();
    else Redraw::Mark();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World::StructureChanged();
    if (gameObject_) gameObject_->MarkChanged();
    else Redraw::Mark();
    LayoutEpoch::Advance();
    if (enabled) {
        // Before Awake only the flag changes; Attach or Activate calls OnEnable later. awoken_
        // also implies that the component was attached, so gameObject_ needs no null check here.
        if (awoken_ && !destroying_ && gameObject_->activeInHierarchy_) World::EnableComponent(*this);
    } else {
        World::DisableComponent(*this);
    }
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// Calls neither OnDisable nor OnDestroy; RunDestroyHooks must have run before if those are wanted.
GameObject::~GameObject() {
    World::StructureChanged();
    LayoutEpoch::Advance();
    // Components go before children so no component outlives the objects it may reference by parent.
    components_.clear();
    children_.clear();
}

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& ref = *owned;
    if (parent) {
        ref.parent_ = parent;
        // Set directly, without World::Activate: a new object has no components whose hooks would
        // need to run.
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& scene = World::ActiveScene();
        ref.scene_ = &scene;
        ref.activeInHierarchy_ = true;
        scene.roots_.push_back(std::move(owned));
    }
    World::StructureChanged();
    ref.MarkChanged();
    return ref;
}

// Components added afterwards get no Awake until the object is switched on, which lets a caller
// set up several of them first.
GameObject& GameObject::CreateInactive(std::string name, GameObject* parent) {
    GameObject& ref = Create(std::move(name), parent);
    ref.activeSelf_ = false;
    ref.activeInHierarchy_ = false;
    return ref;
}

// Only a root stores its scene, so moving a subtree between scenes changes one pointer.
Scene* GameObject::GetScene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

// Changes flags and runs no hooks. A child switched off by itself stays inactive whatever its
// parent does.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& child : children_) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    World::StructureChanged();
    MarkChanged();
    bool was = activeInHierarchy_;
    // Under an inactive parent the result stays false, so no hook runs; the new activeSelf_ takes
    // effect when the parent is switched on.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (!was && activeInHierarchy_) World::Activate(*this);
    if (was && !activeInHierarchy_) World::Deactivate(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    World::StructureChanged();
    MarkChanged();
    components_.push_back(std::move(component));
    LayoutEpoch::Advance();
    // Registered before the hooks run, because Awake may destroy the component, and so that
    // EnableComponent finds a slot for its bit.
    World::Register(c);
    if (activeInHierarchy_ && !destroying_) {
        ObjectId id = c.GetObjectId();
        // Set before the call, so that an Awake which switches its own object off and on does not
        // run a second time through Activate.
        c.awoken_ = true;
        c.Awake();
        if (!ObjectRegistry::IsAlive(id)) return;
        // Every condition is tested again, since Awake may have disabled the component, already
        // enabled it, or deactivated the object.
        if (c.enabled_ && !c.enableCalled_ && !c.destroying_ && activeInHierarchy_) World::EnableComponent(c);
    }
}

namespace {
// Searches depth first, an object before its children. An inactive object ends the search of its
// whole subtree.
GameObject* FindByName(GameObject& o, std::string_view name) {
    if (!o.IsActiveInHierarchy()) return nullptr;
    if (o.Name() == name) return &o;
    for (auto& child : o.Children()) {
        if (GameObject* found = FindByName(*child, name)) return found;
    }
    return nullptr;
}
GameObject* FindByTag(GameObject& o, std::string_view tag) {
    if (!o.IsActiveInHierarchy()) return nullptr;
    // Unlike the name search, this passes over an object marked for destruction, from the moment
    // Destroy is called without a delay.
    if (o.CompareTag(tag) && !o.IsMarkedForDestroy()) return &o;
    for (auto& child : o.Children()) {
        if (GameObject* found = FindByTag(*child, tag)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    GameObject* result = nullptr;
    // A slash ties the first name to a root: "/HUD" matches only a root named HUD, while "HUD"
    // matches at any depth. Several roots may share the name, so each is tried until one leads to
    // an active object.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        World::ForEachRoot([&](GameObject& root) {
            if (result || root.Name() != rootName) return;
            GameObject* candidate = rest.empty() ? &root : nullptr;
            if (!rest.empty()) {
                if (Transform* t = root.GetTransform().Find(rest)) candidate = &t->GetGameObject();
            }
            if (candidate && candidate->IsActiveInHierarchy()) result = candidate;
        });
        return result;
    }
    World::ForEachRoot([&](GameObject& root) {
        if (!result) result = FindByName(root, nameOrPath);
    });
    return result;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* result = nullptr;
    World::ForEachRoot([&](GameObject& root) {
        if (!result) result = FindByTag(root, tag);
    });
    return result;
}

// ---------------- Scene ----------------

Scene::~Scene() { roots_.clear(); }

// ---------------- World ----------------

void World::Register(Component& component) {
    auto& w = W();
    // Appends and does not reuse a null slot. Scans stop at the size they read on entry, so a
    // component added in the middle of one is not visited by it.
    component.worldIndex_ = w.components.size();
    w.components.push_back(&component);
    w.hooks.push_back(static_cast<uint8_t>(kHookUpdate | kHookLateUpdate | (component.enableCalled_ ? kSlotEnabled : 0) |
                                           (component.started_ ? kSlotStarted : 0)));
    w.pendingStart.emplace_back(component);
}

void World::Unregister(Component& component) {
    auto& w = W();
    size_t i = component.worldIndex_;
    if (i < w.components.size() && w.components[i] == &component) {
        // The slot is emptied, not erased, because erasing would shift the indices other
        // components hold and make a running scan skip one. The zero byte makes scans pass over
        // it.
        w.components[i] = nullptr;
        w.hooks[i] = 0;
        ++w.emptySlots;
    }
}

void World::EnableComponent(Component& c) {
    if (c.enableCalled_) return;
    // Flag and bit are set before the hook, so SetEnabled(false) inside OnEnable finds the pair
    // open and runs OnDisable at once. OnEnable may also destroy the component, so nothing reads
    // it afterwards.
    c.enableCalled_ = true;
    SlotOf(c.worldIndex_, &c) |= kSlotEnabled;
    // Start waits for the first frame in which the component is active and enabled.
    if (!c.started_) W().pendingStart.emplace_back(c);
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    // A component whose OnEnable has not run gets no OnDisable. The started bit stays, 15 becoming
    // 11, so enabling it again does not repeat Start.
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    SlotOf(c.worldIndex_, &c) &= static_cast<uint8_t>(~kSlotEnabled);
    c.OnDisable();
}

// Works from parent to child, with each component's Awake and OnEnable done before the next
// component's. Children switched off by themselves return at the first test.
void World::Activate(GameObject& object) {
    if (!object.activeInHierarchy_ || object.destroying_) return;
    ObjectId id = object.GetObjectId();
    // Index loops: hooks may add components and children while this runs.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        ObjectId cid = c.GetObjectId();
        if (c.destroying_) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
            if (!ObjectRegistry::IsAlive(id)) return;
            if (!ObjectRegistry::IsAlive(cid)) continue;
        }
        // Awake may have switched the object off, so its activity is read again.
        if (c.enabled_ && object.activeInHierarchy_) EnableComponent(c);
        if (!ObjectRegistry::IsAlive(id)) return;
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        Activate(*object.children_[i]);
        if (!ObjectRegistry::IsAlive(id)) return;
    }
}

void World::Deactivate(GameObject& object) {
    ObjectId id = object.GetObjectId();
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // Routines stop here and not in DisableComponent, which is why disabling a component alone
        // leaves them running.
        StopAllRoutines(object.components_[i]->GetObjectId());
        DisableComponent(*object.components_[i]);
        if (!ObjectRegistry::IsAlive(id)) return;
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        Deactivate(*object.children_[i]);
        if (!ObjectRegistry::IsAlive(id)) return;
    }
}

void World::RunStart() {
    auto& w = W();
    if (w.pendingStart.empty()) return;
    // Kept between frames so the swap allocates nothing once grown.
    static std::vector<Ref<Component>> pending;
    pending.clear();
    // Components queued by a Start land in the emptied list and wait for the next frame, and the
    // list being walked does not grow.
    pending.swap(w.pendingStart);
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (!c || c->started_ || c->destroying_) continue;
        // One not active and enabled now is queued again when it becomes so
        // (EnableComponent), rather than looked at every frame meanwhile.
        if (c->IsActiveAndEnabled()) {
            // Set before the call, so a component that disables and enables itself inside Start is
            // not queued again.
            c->started_ = true;
            SlotOf(c->worldIndex_, c) |= kSlotStarted;
            c->Start();
        }
    }
    pending.clear();
}

namespace {
// Calls `hook` on every started, active and enabled component that may have it; one found
// to have none (its base hook ran) loses the bit. Hooks may add and destroy components.
// The slot's bits say it all: OnEnable has run and OnDisable not (which is active, enabled
// and not being destroyed), and Start has run, so the scan reads no component not due.
template <class Call, class HasNone>
void RunHook(uint8_t bit, Call call, HasNone hasNone) {
    auto& w = W();
    // The size is fixed here, but both vectors may reallocate during a call, so every access goes
    // through the index and no reference is kept.
    size_t n = w.components.size();
    const uint8_t due = bit | kSlotEnabled | kSlotStarted;
    for (size_t i = 0; i < n; ++i) {
        if ((w.hooks[i] & due) != due) continue;
        Component* c = w.components[i];
        if (!c) continue;
        call(*c);
        // The slot is compared first because the call may have destroyed the component, whose slot
        // is then null. The flag is known only after one call of the base hook, so a component
        // without Update is still called once.
        if (w.components[i] == c && hasNone(*c)) w.hooks[i] = static_cast<uint8_t>(w.hooks[i] & ~bit);
    }
}
}  // namespace

void World::RunUpdate() {
    RunHook(kHookUpdate, [](Component& c) { c.Update(); }, [](const Component& c) { return c.noUpdate_; });
}

void World::RunLateUpdate() {
    RunHook(kHookLateUpdate, [](Component& c) { c.LateUpdate(); }, [](const Component& c) { return c.noLateUpdate_; });
}

// Runs the hooks of a whole subtree, parents before children, and frees nothing. The destroying_
// test keeps a nested request from running them twice.
void World::RunDestroyHooks(GameObject& object) {
    if (object.destroying_) return;
    StructureChanged();
    object.destroying_ = true;
    LayoutEpoch::Advance();
    if (!object.IsMarkedForDestroy()) {  // else Destroy marked the frame already
        if (object.parent_) object.parent_->MarkChanged();
        else Redraw::Mark();
    }
    object.MarkForDestroy();
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroying_) continue;
        c.destroying_ = true;
        c.MarkForDestroy();
        LayoutEpoch::Advance();
        // OnDisable comes before OnDestroy, and a component that never woke gets neither. Tasks
        // are cancelled last so that those started by OnDestroy go too.
        DisableComponent(c);
        if (c.awoken_) c.OnDestroy();
        TaskScheduler::CancelOwner(c.GetObjectId());
    }
    for (size_t i = 0; i < object.children_.size(); ++i) RunDestroyHooks(*object.children_[i]);
    // Task frames go while the objects they reference are still intact.
    TaskScheduler::CancelOwner(object.GetObjectId());
}

// Marks the subtree at once, so lookups that test the mark skip it, while hooks and freeing wait
// for ProcessDestroys.
void World::MarkTree(GameObject& object) {
    StructureChanged();
    LayoutEpoch::Advance();
    object.MarkForDestroy();
    for (auto& c : object.components_) c->MarkForDestroy();
    for (auto& child : object.children_) MarkTree(*child);
}

void World::MarkComponent(Component& component) {
    StructureChanged();
    LayoutEpoch::Advance();
    component.MarkForDestroy();
}

void World::MakePersistent(GameObject& object) {
    StructureChanged();
    // Scenes own roots only, so passing a child keeps its entire tree. ReplaceActiveScene then
    // leaves it alone.
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene* scene = root->scene_;
    Scene& persistent = PersistentScene();
    if (scene == &persistent) return;
    auto& roots = scene->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    root->scene_ = &persistent;
    persistent.roots_.push_back(std::move(owned));
}

void World::DestroyNow(GameObject& object) {
    if (object.destroying_) return;
    ObjectId id = object.GetObjectId();
    RunDestroyHooks(object);
    if (!ObjectRegistry::IsAlive(id)) return;
    // Looked up after the hooks, which may have moved the object to another parent.
    Scene* scene = object.GetScene();
    auto& siblings = SiblingsOf(object, scene);
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
    if (it == siblings.end()) return;
    // Taken off the list before it is freed, so code reached from the destructors sees the
    // siblings without it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    owned.reset();
}

void World::DestroyNow(Component& component) {
    if (component.destroying_) return;
    StructureChanged();
    ObjectId id = component.GetObjectId();
    component.destroying_ = true;
    LayoutEpoch::Advance();
    if (!component.IsMarkedForDestroy()) component.GetGameObject().MarkChanged();  // else Destroy marked it already
    component.MarkForDestroy();
    DisableComponent(component);
    if (component.awoken_) component.OnDestroy();
    // OnDestroy may already have led to the component being freed, for example with its whole
    // object.
    if (!ObjectRegistry::IsAlive(id)) return;
    TaskScheduler::CancelOwner(id);
    auto& list = component.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    owned.reset();
}

void World::ProcessDestroys() {
    auto& w = W();
    // Destroys requested by OnDestroy hooks run in the same pass.
    for (int guard = 0; guard < 16 && !w.destroys.empty(); ++guard) {
        double now = Time::TimeSinceStart();
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : w.destroys) (d.dueTime <= now ? due : later).push_back(d);
        if (due.empty()) break;
        // The later entries go back before any hook runs, so new requests join the live list while
        // due is walked undisturbed.
        w.destroys.swap(later);
        for (auto& d : due) {
            Object* o = ObjectRegistry::Resolve(d.id);
            // Happens when an object was queued twice, or when its parent, earlier in the list,
            // took it along.
            if (!o) continue;
            if (d.isObject) DestroyNow(*static_cast<GameObject*>(o));
            else DestroyNow(*static_cast<Component*>(o));
        }
    }
    // Compacts when more than 64 slots and over a quarter of the list are empty: 65 empty of 200
    // qualifies, 65 of 300 does not. It belongs here, after the frame's scans, because it changes
    // the indices they walk by.
    if (w.emptySlots > 64 && w.emptySlots * 4 > w.components.size()) {
        std::vector<Component*> compact;
        std::vector<uint8_t> compactHooks;
        compact.reserve(w.components.size() - w.emptySlots);
        compactHooks.reserve(compact.capacity());
        for (size_t i = 0; i < w.components.size(); ++i) {
            Component* c = w.components[i];
            if (!c) continue;
            c->worldIndex_ = compact.size();
            compact.push_back(c);
            compactHooks.push_back(w.hooks[i]);
        }
        w.components.swap(compact);
        w.hooks.swap(compactHooks);
        w.emptySlots = 0;
    }
}

namespace {
template <class Fn>
void ForEachComponentAlive(Fn fn) {
    auto& list = W().components;
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Inactive or disabled components get no notice, but those still waiting for Start do.
        // Components added during the broadcast lie beyond n and miss it.
        if (c && c->IsActiveAndEnabled()) fn(*c);
    }
}
}  // namespace

void World::BroadcastPause(bool paused) { ForEachComponentAlive([&](Component& c) { c.OnApplicationPause(paused); }); }
void World::BroadcastFocus(bool focused) { ForEachComponentAlive([&](Component& c) { c.OnApplicationFocus(focused); }); }
void World::BroadcastQuit() { ForEachComponentAlive([&](Component& c) { c.OnApplicationQuit(); }); }
void World::BroadcastLowMemory() { ForEachComponentAlive([&](Component& c) { c.OnLowMemory(); }); }

Scene& World::ActiveScene() { return *W().active; }
Scene& World::PersistentScene() { return *W().persistent; }

void World::ReplaceActiveScene(std::string name, int buildIndex) {
    StructureChanged();
    auto& w = W();
    // Hooks first, for every root, so OnDestroy can still reach its siblings.
    for (size_t i = 0; i < w.active->roots_.size(); ++i) RunDestroyHooks(*w.active->roots_[i]);
    // The new scene is in place before the old one is freed, so ActiveScene stays valid for code
    // run by the destructors.
    auto old = std::move(w.active);
    w.active = std::make_unique<Scene>(std::move(name), buildIndex);
    old.reset();
}

// Visits the active scene first, so lookups prefer it to the persistent one. The walk cannot be
// stopped early; callers ignore the remaining roots themselves.
void World::ForEachRoot(const std::function<void(GameObject&)>& fn) {
    auto& w = W();
    for (Scene* scene : {w.active.get(), w.persistent.get()}) {
        for (size_t i = 0; i < scene->roots_.size(); ++i) fn(*scene->roots_[i]);
    }
}

void World::Clear() {
    StructureChanged();
    auto& w = W();
    // Hooks run for both scenes before either is freed, so an OnDestroy can still reach objects in
    // the other.
    for (Scene* scene : {w.active.get(), w.persistent.get()}) {
        for (size_t i = 0; i < scene->roots_.size(); ++i) RunDestroyHooks(*scene->roots_[i]);
    }
    w.active = std::make_unique<Scene>("", -1);
    w.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    // Cleared after the scenes, whose component destructors still look up their slots and raise
    // emptySlots.
    w.components.clear();
    w.hooks.clear();
    w.emptySlots = 0;
    w.pendingStart.clear();
    w.destroys.clear();
}

size_t World::ComponentCount() { return W().components.size() - W().emptySlots; }

// ---------------- free functions ----------------

void Destroy(GameObject& object, float delaySeconds) {
    double due = Time::TimeSinceStart() + (delaySeconds > 0.f ? delaySeconds : 0.0);
    // With a delay the object stays unmarked and keeps running: called at 10.0 with 2 seconds, it
    // goes at the end of the first frame whose time reaches 12.0. Zero or less marks it now and
    // frees it at the next ProcessDestroys.
    if (delaySeconds <= 0.f) {
        World::MarkTree(object);
        object.MarkChanged();  // it already stops drawing
    }
    W().destroys.push_back({object.GetObjectId(), true, due});
}

void Destroy(Component& component, float delaySeconds) {
    double due = Time::TimeSinceStart() + (delaySeconds > 0.f ? delaySeconds : 0.0);
    if (delaySeconds <= 0.f) {
        World::MarkComponent(component);
        component.GetGameObject().MarkChanged();
    }
    W().destroys.push_back({component.GetObjectId(), false, due});
}

// Frees the object before returning, so the caller's reference is dead afterwards.
void DestroyImmediate(GameObject& object) { World::DestroyNow(object); }
void DestroyImmediate(Component& component) { World::DestroyNow(component); }
void DontDestroyOnLoad(GameObject& object) { World::MakePersistent(object); }

}  // namespace engine
