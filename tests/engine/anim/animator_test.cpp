/*
 * Tests the animator frame by frame: how its normalised time moves, when clip ends and events are
 * reported, how transitions are taken, and how clip keys reach transforms, sprites and other
 * components. The fixture builds a controller with a few one-second states and an animator that
 * uses it, and StepFrame plays the part of the engine loop. Since each clip's length and each step
 * are known, the expected times can be worked out by hand.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim_bindings.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// One engine frame in small: the clock moves first so that the updates see dt, and destruction
// comes last so that objects destroyed during an update last until the end of the frame.
void StepFrame(float dt) {
    Time::BeginFrame(dt);
    World::RunStart();
    World::RunUpdate();
    World::RunLateUpdate();
    World::ProcessDestroys();
}

class AnimatorTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override {
        controller = std::make_shared<AnimatorController>();
        controller->AddState("Idle", 1.f, true);
        controller->AddState("Once", 1.f, false);
        controller->AddState("Loop", 1.f, true);
        // The parameter multiplies this state's speed, so setting "Ins" to -1 plays it backwards
        // while the animator's own speed stays 1.
        controller->AddState("Shell", 1.f, false).speedParameter = "Ins";
        controller->AddParameter("Ins", AnimatorParameterType::Float, 1.f);
        go = &GameObject::Create("Anim");
        animator = &go->AddComponent<Animator>(controller);
        animator->SetClipEndCallback([this](std::string_view state, int) { ends.emplace_back(state); });
    }
    // The clip-end callback writes into ends, so the world is emptied while the fixture's members
    // still exist.
    void TearDown() override { World::Clear(); }

    std::shared_ptr<AnimatorController> controller;
    GameObject* go = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> ends;
};

struct TimeCase {
    const char* name;
    const char* state;
    float speed;
    float start;
    float shellIns;  // the "Ins" parameter
    int frames;      // of 0.1 s each
    float expectTime;
    int expectEnds;
};

TEST_F(AnimatorTest, NormalisedTimeForwardsAndBackwards) {
    // The states last 1 s, so a frame adds 0.1 times the speed. A loop keeps counting: 25 frames
    // reach 2.5 and pass 1 and 2, hence two ends; five frames back from 0.2 reach -0.3 and pass 0
    // once. A one-shot stops at its end and reports it once, and not at all when it started there.
    const TimeCase cases[] = {
        {"one-shot forwards halfway", "Once", 1, 0, 1, 5, 0.5f, 0},
        {"one-shot forwards stops at the end", "Once", 1, 0, 1, 15, 1.f, 1},
        {"double speed", "Once", 2, 0, 1, 3, 0.6f, 0},
        {"one-shot backwards from the end", "Once", -1, 1, 1, 3, 0.7f, 0},
        {"one-shot backwards stops at 0", "Once", -1, 1, 1, 15, 0.f, 1},
        {"already at the end stays quiet", "Once", 1, 1, 1, 5, 1.f, 0},
        {"speed parameter -1 plays from the end backwards", "Shell", 1, 1, -1, 4, 0.6f, 0},
        {"speed parameter -1 reaches the start", "Shell", 1, 1, -1, 11, 0.f, 1},
        {"loop counts whole loops", "Loop", 1, 0, 1, 25, 2.5f, 2},
        {"loop backwards goes below 0", "Loop", -1, 0.2f, 1, 5, -0.3f, 1},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one animator, so the recorded ends, the speed and the parameter are set
        // afresh, and the explicit start time rewinds a state even if it is already playing.
        ends.clear();
        animator->SetSpeed(c.speed);
        animator->SetFloat("Ins", c.shellIns);
        animator->Play(c.state, 0, c.start);
        for (int i = 0; i < c.frames; ++i) StepFrame(0.1f);
        EXPECT_TRUE(animator->IsName(c.state));
        EXPECT_NEAR(animator->NormalizedTime(), c.expectTime, 1e-4f);
        EXPECT_EQ(static_cast<int>(ends.size()), c.expectEnds);
    }
}

TEST_F(AnimatorTest, TimeScaleHoldsUnlessUnscaled) {
    animator->Play("Once", 0, 0.f);
    // With a time scale of 0 the scaled step is 0 and the animation stands still; on unscaled time
    // the same frame moves it by 0.1. The scale is global and is put back at the end.
    Time::SetTimeScale(0.f);
    StepFrame(0.1f);
    EXPECT_EQ(animator->NormalizedTime(), 0.f);
    animator->SetUseUnscaledTime(true);
    StepFrame(0.1f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.1f, 1e-5f);
    Time::SetTimeScale(1.f);
}

TEST_F(AnimatorTest, PlayKeepsTheTimeOfTheCurrentStateOnly) {
    animator->Play("Once", 0, 0.f);
    StepFrame(0.3f);
    // Without a start time, playing the current state again leaves it at 0.3, while switching to
    // another state starts at 0. An unknown name changes nothing.
    animator->Play("Once");
    EXPECT_NEAR(animator->NormalizedTime(), 0.3f, 1e-5f);
    animator->Play("Loop");
    EXPECT_EQ(animator->NormalizedTime(), 0.f);
    animator->Play("Missing");
    EXPECT_TRUE(animator->IsName("Loop"));
}

TEST_F(AnimatorTest, DefaultStateAfterEnable) {
    animator->Play("Once", 0, 0.5f);
    // Switching the object off and on loses the state being played, so the animator comes back in
    // Idle at time 0, not in "Once" at 0.5.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(animator->IsName("Idle"));
    EXPECT_EQ(animator->NormalizedTime(), 0.f);
}

TEST_F(AnimatorTest, TriggersAndExitTimesDriveTransitions) {
    controller->AddParameter("Fly", AnimatorParameterType::Trigger);
    controller->AddState("VezeVaz_Fly", 0.5f, false);
    auto& toFly = controller->AddTransition("", "VezeVaz_Fly");
    toFly.conditions.push_back({"Fly", AnimatorCondition::Mode::If, 0});
    auto& back = controller->AddTransition("VezeVaz_Fly", "Idle");
    // The return needs no condition, only the exit time, which is normalised: 1 means the end of
    // the 0.5 s clip, reached in the five frames at the end of the test.
    back.hasExitTime = true;
    back.exitTime = 1.f;
    // The controller is set again after states or transitions were added to it, here and in the
    // clip tests below.
    animator->SetController(controller);
    StepFrame(0.1f);
    EXPECT_TRUE(animator->IsName("Idle"));
    animator->SetTrigger("Fly");
    StepFrame(0.1f);
    EXPECT_TRUE(animator->IsName("VezeVaz_Fly"));
    EXPECT_FALSE(animator->GetBool("Fly")) << "a transition consumes its trigger";
    for (int i = 0; i < 5; ++i) StepFrame(0.1f);
    EXPECT_TRUE(animator->IsName("Idle"));
}

TEST_F(AnimatorTest, ClipKeysDriveTransformSpriteAndAlpha) {
    GameObject& child = GameObject::Create("Body", go);
    auto& sprite = child.AddComponent<SpriteRenderer>("frame0");
    auto clip = std::make_shared<AnimationClip>("Pop", 1.f, false);
    // Curves with the path "Body" go to the child of that name; the scale curve has no path and
    // moves the animator's own object.
    clip->Curve(AnimProperty::Scale, {{0, 1}, {1, 3}})
        .Curve(AnimProperty::RotationZ, {{0, 0}, {0.5f, 90}}, "Body")
        .Curve(AnimProperty::Alpha, {{0, 1}, {1, 0}}, "Body")
        .Frames({{0, "frame0"}, {0.5f, "frame1"}}, "Body");
    controller->AddState("Pop", clip);
    animator->SetController(controller);
    animator->Play("Pop", 0, 0.f);
    StepFrame(0.25f);
    // At 0.25 s the scale is a quarter of the way from 1 to 3, so 1.5; the rotation is halfway to
    // its key at 0.5 s, so 45; alpha has fallen to 0.75. Sprite frames do not blend, so "frame0"
    // holds until 0.5 s.
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(child.GetTransform().LocalEulerZ(), 45.f, 1e-3f);
    EXPECT_NEAR(sprite.GetColor().a, 0.75f, 1e-4f);
    EXPECT_EQ(sprite.SpriteName(), "frame0");
    StepFrame(0.5f);
    EXPECT_EQ(sprite.SpriteName(), "frame1");
    // At 0.75 s the last rotation key has passed, and its value is held.
    EXPECT_NEAR(child.GetTransform().LocalEulerZ(), 90.f, 1e-3f);
}

TEST_F(AnimatorTest, CustomBinderReachesOtherComponents) {
    float seen = -1;
    // The binder captures a local variable by reference, so it has to be unregistered before the
    // test returns.
    AnimBindings::Register("test", {[&](GameObject&, float a) { seen = a; return true; }, nullptr});
    auto clip = std::make_shared<AnimationClip>("Fade", 1.f, false);
    clip->Curve(AnimProperty::Alpha, {{0, 0}, {1, 1}});
    controller->AddState("Fade", clip);
    animator->SetController(controller);
    animator->Play("Fade", 0, 0.5f);
    // No frame has been stepped, so Play itself must apply the pose at the start time.
    EXPECT_NEAR(seen, 0.5f, 1e-5f);
    AnimBindings::Unregister("test");
}

// Shared by every Listener, since a component made by AddComponent has no link to the test; the
// test clears it before use.
std::vector<std::string> gHeard;
class Listener : public Component, public AnimationEventReceiver {
public:
    void OnAnimationEvent(std::string_view name) override { gHeard.emplace_back(name); }
};

TEST_F(AnimatorTest, ClipEventsFireOncePerCrossing) {
    gHeard.clear();
    go->AddComponent<Listener>();
    auto clip = std::make_shared<AnimationClip>("Spin", 1.f, true);
    clip->Event(0.5f, "Half").Event(1.f, "OnAnimationFinish");
    controller->AddState("Spin", clip);
    animator->SetController(controller);
    animator->Play("Spin", 0, 0.f);
    // Ten frames of 0.2 s cover two loops. The event at 1.0 sits where one loop ends and the next
    // begins, and must still fire once per loop.
    for (int i = 0; i < 10; ++i) StepFrame(0.2f);  // two loops
    EXPECT_EQ(gHeard, (std::vector<std::string>{"Half", "OnAnimationFinish", "Half", "OnAnimationFinish"}));
    gHeard.clear();
    animator->SetSpeed(-1);
    StepFrame(0.3f);  // 2.0 back to 1.7
    // The reverse step starts on the loop boundary at 2.0, where rounding can decide whether the
    // end event fires, so what was heard there is dropped.
    gHeard.clear();
    StepFrame(0.5f);  // 1.7 back to 1.2: crosses 1.5 only
    EXPECT_EQ(gHeard, (std::vector<std::string>{"Half"}));
}

TEST_F(AnimatorTest, ClipEndCallbackMayDestroyTheAnimator) {
    // The callback destroys the object that owns the animator while the animator is still in its
    // update, so the animator must not use its own members after the call.
    animator->SetClipEndCallback([this](std::string_view, int) { DestroyImmediate(*go); });
    animator->Play("Once", 0, 0.9f);
    // go would dangle after the step, so the check uses a handle. Starting at 0.9, a step of 0.2
    // passes the end and triggers the callback.
    Ref<GameObject> ref(go);
    StepFrame(0.2f);
    EXPECT_FALSE((ref.Get() != nullptr));
}

}  // namespace
}  // namespace engine
