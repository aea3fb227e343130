/*
 * Drives small object trees through simulated frames and checks hook order, handle lifetime,
 * transforms, object lookup, scene loads and templates. Probe components append "name.Hook"
 * entries to the shared gLog, and tests either compare that log with an expected list or query the
 * world directly. Work queued during a frame, such as a plain Destroy or LoadScene, takes effect
 * once StepFrame reaches its last phases, while DestroyImmediate and LoadSceneNow act within the
 * call. The log is global, so SetUp must empty it before a scenario starts.
 */
#include "engine/object/game_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/time.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/task/task.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

std::vector<std::string> gLog;

// Steps the object phases of one frame the way the frame loop does.
void StepFrame(double dt = 1.0 / 60) {
    // The clock moves first so the later phases see this frame's time. Start runs before Update,
    // so a component waiting to start gets both in one frame. Destroys come after LateUpdate,
    // which is why a marked object still finishes its frame, and a pending scene load comes last.
    Time::BeginFrame(dt);
    World::RunStart();
    World::RunUpdate();
    TaskScheduler::ResumeUpdate();
    World::RunLateUpdate();
    World::ProcessDestroys();
    SceneManager::ProcessPendingLoad();
}

// Each hook records itself before running its callback, so whatever the callback causes is logged
// after the hook's own entry, as in "p.Update", "q.Awake".
class Probe : public Component {
public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    // These stay empty unless a test sets them. The hooks check first, because calling an empty
    // std::function throws.
    std::function<void(Probe&)> onAwake, onUpdate, onStart;

protected:
    void Awake() override { Record("Awake"); if (onAwake) onAwake(*this); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); if (onStart) onStart(*this); }
    void Update() override { Record("Update"); if (onUpdate) onUpdate(*this); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* hook) { gLog.push_back(name_ + "." + hook); }
    std::string name_;
};

class ObjectTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override { gLog.clear(); }
};

using Steps = std::vector<std::string>;

// The expected list is the whole log, so an extra hook fails a case just as a missing one does.
struct LifecycleCase {
    const char* name;
    std::function<void()> act;
    Steps expected;
};

TEST_F(ObjectTest, LifecycleOrder) {
    std::vector<LifecycleCase> cases = {
        {"added to an active object",
         [] {
             auto& go = GameObject::Create("a");
             go.AddComponent<Probe>("p");
             StepFrame();
         },
         {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
        {"created inactive, activated later",
         [] {
             auto& go = GameObject::CreateInactive("a");
             go.AddComponent<Probe>("p");
             StepFrame();
             // The marker splits the log by time: entries before it come from the first frame,
             // entries after it from what follows. Here nothing may precede it, since Awake is
             // held back while the object is inactive.
             gLog.push_back("--");
             go.SetActive(true);
             StepFrame();
         },
         {"--", "p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
        {"deactivated and destroyed",
         [] {
             auto& go = GameObject::Create("a");
             go.AddComponent<Probe>("p");
             go.SetActive(false);
             go.SetActive(true);
             // Destroy just marks the object. The probe therefore still gets Start, Update and
             // LateUpdate in the coming frame, and OnDisable and OnDestroy follow in
             // ProcessDestroys. Awake is not repeated by the earlier off and on switch.
             Destroy(go);
             StepFrame();
         },
         {"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
          "p.OnDisable", "p.OnDestroy"}},
        {"disabled component keeps Awake but skips Start and Update",
         [] {
             auto& go = GameObject::Create("a");
             auto& p = go.AddComponent<Probe>("p");
             // Awake and OnEnable already ran inside AddComponent, so disabling logs OnDisable at
             // once. Start stays owed and is paid in the first frame after enabling.
             p.SetEnabled(false);
             StepFrame();
             gLog.push_back("--");
             p.SetEnabled(true);
             StepFrame();
         },
         {"p.Awake", "p.OnEnable", "p.OnDisable", "--", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
        {"component added during another's Update starts next frame",
         [] {
             auto& go = GameObject::Create("a");
             auto& p = go.AddComponent<Probe>("p");
             p.onUpdate = [](Probe& self) {
                 // Keeps p from adding another probe each frame. In frame one the object has one
                 // Probe, so q is added; in frame two it has two, so nothing happens. q wakes
                 // inside p's Update, but its Start, Update and LateUpdate wait for the next
                 // frame.
                 if (!self.GetComponent<Probe>() || self.GetGameObject().GetComponents<Probe>().size() < 2)
                     self.GetGameObject().AddComponent<Probe>("q");
             };
             StepFrame();
             gLog.push_back("--");
             StepFrame();
         },
         {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "q.Awake", "q.OnEnable", "p.LateUpdate", "--", "q.Start",
          "p.Update", "q.Update", "p.LateUpdate", "q.LateUpdate"}},
        {"children of an inactive parent wake with it, parent first",
         [] {
             auto& parent = GameObject::CreateInactive("parent");
             // The child is not inactive itself, yet its probe stays asleep because of the parent.
             // c is also added before p, so the expected order shows that waking follows the
             // hierarchy and not the order of adding.
             auto& child = GameObject::Create("child", &parent);
             child.AddComponent<Probe>("c");
             parent.AddComponent<Probe>("p");
             parent.SetActive(true);
         },
         {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}},
        {"destroying a parent destroys its children",
         [] {
             auto& parent = GameObject::Create("parent");
             parent.AddComponent<Probe>("p");
             GameObject::Create("child", &parent).AddComponent<Probe>("c");
             // The hooks run inside this call, so no frame is needed. The parent's probe is
             // finished completely before the child's begins.
             DestroyImmediate(parent);
         },
         {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable", "p.OnDestroy", "c.OnDisable",
          "c.OnDestroy"}},
    };
    for (auto& c : cases) {
        // Cases share one test body, so the world of the previous case has to go. The log is
        // cleared after that, so nothing the old probes may write during the reset reaches the
        // next comparison.
        test_world::EngineWorld::Reset();
        SetUp();
        c.act();
        EXPECT_EQ(gLog, c.expected) << c.name;
    }
}

TEST_F(ObjectTest, HandleEmptiesAtFrameEndNotBefore) {
    auto& go = GameObject::Create("a");
    auto& probe = go.AddComponent<Probe>("p");
    Ref<GameObject> ref(go);
    Ref<Probe> probeRef(probe);
    Destroy(go);
    // Get answers whether the object still exists, Live whether it exists and is not marked for
    // destruction. Between Destroy and the end of the frame the two differ, and a component's
    // handle follows its object.
    EXPECT_TRUE((ref.Get() != nullptr));
    EXPECT_FALSE(ref.Live()) << "marked objects already read as not live";
    EXPECT_FALSE(probeRef.Live());
    StepFrame();
    EXPECT_FALSE((ref.Get() != nullptr));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(probeRef.Get(), nullptr);
}

// The new object may take the slot just freed, so a handle has to tell the two occupants apart and
// not just look at the slot.
TEST_F(ObjectTest, HandleToReusedSlotStaysEmpty) {
    Ref<GameObject> old(GameObject::Create("old"));
    DestroyImmediate(*old.Get());
    auto& fresh = GameObject::Create("fresh");
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

// Showing and hiding through a handle reaches the object while it exists (also while it is
// being destroyed) and nothing else: not an empty handle, not a later object in its slot.
TEST_F(ObjectTest, SetActiveThroughAHandleReachesOnlyItsObject) {
    auto& go = GameObject::Create("a");
    auto& probe = go.AddComponent<Probe>("p");
    engine::SetActive(Ref<GameObject>(go), false);
    EXPECT_FALSE(go.IsActiveSelf());
    engine::SetActive(Ref<Probe>(probe), true);
    EXPECT_TRUE(go.IsActiveSelf()) << "a component's handle shows its object";
    // No check follows the two calls on empty handles: getting past them without a crash is the
    // test.
    engine::SetActive(Ref<GameObject>(), false);
    engine::SetActive(Ref<Probe>(), false);

    Destroy(go);
    engine::SetActive(Ref<GameObject>(go), false);
    EXPECT_FALSE(go.IsActiveSelf()) << "an object being destroyed still takes it";

    Ref<GameObject> gone(GameObject::Create("gone"));
    DestroyImmediate(*gone.Get());
    auto& fresh = GameObject::Create("fresh");
    engine::SetActive(gone, false);
    // If the handle went by slot alone, the call would have hidden this object.
    EXPECT_TRUE(fresh.IsActiveSelf());
}

// The delay is 0.5. The first frame adds 0.25, the frozen frame adds 0 although 1.0 passes
// unscaled, and the last adds 0.3, giving 0.55 and ending the object.
TEST_F(ObjectTest, DelayedDestroyUsesScaledTime) {
    Ref<GameObject> ref(GameObject::Create("a"));
    Destroy(*ref.Get(), 0.5f);
    StepFrame(0.25);
    EXPECT_TRUE(ref.Live());
    Time::SetTimeScale(0.f);
    StepFrame(1.0);
    EXPECT_TRUE((ref.Get() != nullptr)) << "frozen time holds a delayed destroy";
    Time::SetTimeScale(1.f);
    StepFrame(0.3);
    EXPECT_FALSE((ref.Get() != nullptr));
}

TEST_F(ObjectTest, DestroyDuringUpdateOfAnotherComponent) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    auto& killer = a.AddComponent<Probe>("a");
    b.AddComponent<Probe>("b");
    Ref<GameObject> bRef(b);
    killer.onUpdate = [bRef](Probe&) {
        // The callback runs again in the second frame, when the handle is empty, so it must check
        // before dereferencing. Capturing the handle and not a reference to b makes that check
        // possible.
        if (auto* target = bRef.Get()) DestroyImmediate(*target);
    };
    StepFrame();
    EXPECT_FALSE((bRef.Get() != nullptr));
    // a was created first and updates first, so b is gone before its turn in the same pass.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "b.Update"), 0);
    StepFrame();
}

TEST_F(ObjectTest, RoutinesStopWhenTheirObjectIsDeactivated) {
    auto& go = GameObject::Create("a");
    auto& probe = go.AddComponent<Probe>("p");
    int ticks = 0;
    probe.StartRoutine([&ticks]() -> Task<> {
        for (;;) {
            // The routine first runs up to this wait, and each ResumeUpdate then adds one tick, so
            // two frames give 2. The loop has no end and refers to a local variable, so it must
            // not be resumed after the test returns.
            co_await NextFrame();
            ++ticks;
        }
    });
    StepFrame();
    StepFrame();
    EXPECT_EQ(ticks, 2);
    go.SetActive(false);
    StepFrame();
    go.SetActive(true);
    StepFrame();
    // Activating the object again does not bring the stopped routine back.
    EXPECT_EQ(ticks, 2);
    TaskScheduler::Clear();
}

TEST_F(ObjectTest, TransformHierarchyKeepsWorldPose) {
    auto& parent = GameObject::Create("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerZ(90);
    parent.GetTransform().SetLocalScale({2, 2, 1});
    auto& child = GameObject::Create("child", &parent);
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // The local point (1,0) is scaled by 2 to (2,0), turned by 90 degrees to (0,2), then moved by
    // 10 to (10,2).
    Vec3 world = child.GetTransform().Position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.y, 2, 1e-4);
    Vec3 back = parent.GetTransform().InverseTransformPoint(world);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // Passing true keeps the world pose. With no parent, local values equal world values, so the
    // child takes over y 2, scale 2 and angle 90 as its own.
    child.GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(child.GetTransform().LocalPosition().y, 2, 1e-4);
    EXPECT_NEAR(child.GetTransform().LocalScale().x, 2, 1e-4);
    EXPECT_NEAR(child.GetTransform().EulerZ(), 90, 1e-4);
}

TEST_F(ObjectTest, SetParentRefusesCycles) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b", &a);
    // b has to leave a first, or the next call would itself ask for a cycle. The last SetParent is
    // the one refused, and b stays a root.
    b.GetTransform().SetParent(nullptr);
    a.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(a.Parent(), &b);
    b.GetTransform().SetParent(&a.GetTransform());
    EXPECT_EQ(b.Parent(), nullptr) << "a child cannot adopt its ancestor";
}

TEST_F(ObjectTest, SiblingOrderAndFind) {
    auto& root = GameObject::Create("root");
    auto& x = GameObject::Create("x", &root);
    GameObject::Create("y", &root);
    auto& z = GameObject::Create("z", &root);
    GameObject::Create("deep", &z);
    // The order x, y, z becomes z, x, y, which moves x to index 1.
    z.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(root.GetTransform().GetChild(0).GetGameObject().Name(), "z");
    EXPECT_EQ(x.GetTransform().GetSiblingIndex(), 1);
    ASSERT_NE(root.GetTransform().Find("z/deep"), nullptr);
    EXPECT_EQ(GameObject::Find("root/z/deep")->Name(), "deep");
    EXPECT_EQ(GameObject::Find("deep")->Name(), "deep");
    z.SetActive(false);
    EXPECT_EQ(GameObject::Find("deep"), nullptr) << "Find skips inactive objects";
    EXPECT_NE(root.GetTransform().Find("z/deep"), nullptr) << "Transform::Find includes inactive ones";
}

TEST_F(ObjectTest, FindByType) {
    GameObject::Create("a").AddComponent<Probe>("a");
    auto& hidden = GameObject::CreateInactive("b");
    hidden.AddComponent<Probe>("b");
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_NE(FindObjectOfType<Probe>(), nullptr);
}

TEST_F(ObjectTest, SceneSwitchKeepsSurvivors) {
    std::vector<std::string> loaded;
    SceneManager::Register("One", 0, [] { GameObject::Create("inOne"); });
    SceneManager::Register("Two", 1, [] { GameObject::Create("inTwo"); });
    SceneManager::AddSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    auto& keeper = GameObject::Create("keeper");
    keeper.AddComponent<Probe>("k");
    // keeper is made while One is active, so without this call it would go away with that scene,
    // as inOne does.
    DontDestroyOnLoad(keeper);
    Ref<GameObject> inOne(GameObject::Find("inOne"));
    // The 1 is the number Two was registered under. The call merely queues the load;
    // ProcessPendingLoad in StepFrame carries it out.
    ASSERT_TRUE(SceneManager::LoadScene(1));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "One") << "a load waits for the end of the frame";
    StepFrame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Two");
    EXPECT_FALSE((inOne.Get() != nullptr));
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("inTwo"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(SceneManager::LoadScene("Nope"));
}

TEST_F(ObjectTest, AsyncLoadWaitsForActivation) {
    SceneManager::Register("Main", 1, [] {});
    auto op = SceneManager::LoadSceneAsync("Main");
    ASSERT_TRUE(op);
    op->SetAllowSceneActivation(false);
    for (int i = 0; i < 10; ++i) StepFrame();
    // While activation is held back, progress stops at 0.9 however many frames pass. Once allowed,
    // a single frame finishes the load.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    op->SetAllowSceneActivation(true);
    StepFrame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(ObjectTest, TemplatesBuildFreshTrees) {
    Templates::Register("Test/Thing", [](GameObject* parent) -> GameObject& {
        auto& go = GameObject::Create("Thing", parent);
        GameObject::Create("Part", &go);
        return go;
    });
    auto& parent = GameObject::Create("parent");
    GameObject* a = Templates::Instantiate("Test/Thing", &parent);
    GameObject* b = Templates::Instantiate("Test/Thing", &parent);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Each Instantiate runs the builder again. The Part objects hang under their own Thing, so the
    // parent counts two children and not four.
    EXPECT_EQ(parent.GetTransform().ChildCount(), 2);
    EXPECT_EQ(Templates::Instantiate("Test/Missing"), nullptr);
    Templates::Clear();
}

}  // namespace
}  // namespace engine
