/*
 * Steps a small world by hand to check how particle systems play, stop and draw, and how skeleton
 * animations keep time, loop and follow one another. The two fixtures build a game object in
 * SetUp, and their tests move it on with StepFrame, which runs the phases of one frame in a fixed
 * order with a chosen time step. Callbacks write into fixture members, so a test compares counts
 * or names after a known number of frames. The world is cleared in TearDown, while the fixture
 * captured by those callbacks still exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// The clock moves first so that the phases after it work with dt, and pending destroys are handled
// once the updates are over.
void StepFrame(float dt) {
    Time::BeginFrame(dt);
    World::RunStart();
    World::RunUpdate();
    World::RunLateUpdate();
    World::ProcessDestroys();
}

class ParticleTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override {
        // Created inactive so that the settings below are in place before activation starts the
        // system.
        go = &GameObject::CreateInactive("Fx");
        ps = &go->AddComponent<ParticleSystem>();
        ps->duration = 0.5f;
        // Shorter than the duration, which leaves a stretch from 0.3 s to 0.5 s with no particles
        // while the cycle still runs. With a rate of 0 the burst is the sole source, so the count
        // is exactly 10.
        ps->startLifetime = 0.3f;
        ps->rateOverTime = 0;
        ps->bursts = {{0.f, 10}};
        ps->SetStoppedCallback([this] { ++stopped; });
    }
    void TearDown() override { World::Clear(); }
    GameObject* go = nullptr;
    ParticleSystem* ps = nullptr;
    int stopped = 0;
};

TEST_F(ParticleTest, OneShotPlaysOnActivationAndStopsWhenTheLastParticleDies) {
    go->SetActive(true);  // play on awake, as a pooled effect does
    EXPECT_TRUE(ps->IsPlaying());
    StepFrame(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 10);
    for (int i = 0; i < 3; ++i) StepFrame(0.1f);  // particles die at 0.3 s, emission ends at 0.5 s
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()) << "the cycle is not over yet";
    // The fifth frame brings the clock to 0.5 s and ends the cycle; no particle is left to wait
    // for, so the system is stopped in the same frame.
    StepFrame(0.1f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_EQ(stopped, 1);
    for (int i = 0; i < 5; ++i) StepFrame(0.1f);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleTest, LoopKeepsEmittingUntilStopped) {
    ps->loop = true;
    ps->rateOverTime = 20;
    ps->bursts.clear();
    go->SetActive(true);
    // Thirty frames make 3 s, six times the 0.5 s duration, so a system that did not loop would
    // have stopped long before.
    for (int i = 0; i < 30; ++i) StepFrame(0.1f);
    EXPECT_TRUE(ps->IsPlaying());
    // The tolerance covers births and deaths that fall on frame edges, as one 0.1 s frame emits
    // about two particles.
    EXPECT_NEAR(ps->ParticleCount(), 6, 2);  // 20 a second living 0.3 s
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsStopped()) << "living particles run out first";
    EXPECT_EQ(stopped, 0);
    // 0.4 s outlasts the 0.3 s lifetime of the youngest particle; the callback waits for that and
    // not for the call to Stop.
    for (int i = 0; i < 4; ++i) StepFrame(0.1f);
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleTest, StopAndClearReportsAtTheNextFrameAndStopActionDisables) {
    ps->stopAction = ParticleStopAction::Disable;
    go->SetActive(true);
    StepFrame(0.1f);
    // The particles are gone when Stop returns, while the callback and the Disable action are
    // looked for after one more frame.
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0);
    StepFrame(0.1f);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(go->IsActiveSelf());
}

TEST_F(ParticleTest, PlayReachesChildrenAndDrawUsesStartColour) {
    go->SetActive(true);
    // Activation has already started the parent, and Play leaves a running system alone, so it is
    // stopped first.
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    GameObject& child = GameObject::Create("Spark", go);
    auto& childPs = child.AddComponent<ParticleSystem>();
    // Turned off so that the parent's Play is what starts the child.
    childPs.playOnAwake = false;
    childPs.bursts = {{0.f, 3}};
    childPs.sprite = "star";
    childPs.startColor = Color::Red();
    childPs.SetSortingOrder(7);
    ps->Play();
    EXPECT_TRUE(childPs.IsPlaying());
    // A frame has to pass for the burst at time 0 to emit its three particles, each drawn as one
    // sprite call.
    StepFrame(0.05f);
    NullRenderer r;
    r.BeginFrame();
    childPs.Draw(r);
    r.EndFrame();
    ASSERT_EQ(r.Count(NullRenderer::Kind::Sprite), 3);
    EXPECT_EQ(r.Calls()[0].name, "star");
    EXPECT_EQ(r.Calls()[0].color, Color::Red());
    EXPECT_EQ(childPs.SortingOrder(), 7);
}

TEST_F(ParticleTest, PlayWhileStoppedOnlyRestartsAStoppedSystem) {
    go->SetActive(true);
    StepFrame(0.1f);
    ps->Play();  // already playing: keeps its cycle
    // A restart would have put the time back to 0.
    EXPECT_NEAR(ps->Time(), 0.1f, 1e-5f);
}

class SkeletonTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override {
        GameObject& go = GameObject::Create("Bomb");
        // "idle" lasts 1 s and "boom" 0.5 s; the frame counts in the tests are worked out from
        // these lengths.
        skel = &go.AddComponent<SkeletonAnimation>(
            std::vector<SkeletonAnimationData>{{"idle", 1.f, SkeletonMotion::Pulse, 0.1f, ""},
                                               {"boom", 0.5f, SkeletonMotion::Fade, 0.f, "boom"}},
            "bomb");
        skel->startingAnimation = "idle";
        // Registered on the state and not on one entry, so it hears the ends of both animations.
        skel->AnimationState().AddCompleteListener([this](SkeletonTrackEntry& e) { completes.push_back(e.AnimationName()); });
    }
    void TearDown() override { World::Clear(); }
    SkeletonAnimation* skel = nullptr;
    std::vector<std::string> completes;
};

TEST_F(SkeletonTest, LoopCompletesEveryCycleOneShotOnce) {
    StepFrame(0.f);  // Start: the starting animation
    ASSERT_TRUE(skel->AnimationState().GetCurrent(0));
    // 2.5 s of a 1 s loop pass two ends, at 1 s and 2 s. Stopping in mid-cycle keeps float
    // rounding from deciding the count.
    for (int i = 0; i < 25; ++i) StepFrame(0.1f);
    EXPECT_EQ(completes, (std::vector<std::string>{"idle", "idle"}));
    completes.clear();
    int entryCompletes = 0;
    auto entry = skel->AnimationState().SetAnimation(0, "boom", false);
    entry->onComplete = [&](SkeletonTrackEntry&) { ++entryCompletes; };
    // One second is twice the length of "boom", so a second completion would show up here.
    for (int i = 0; i < 10; ++i) StepFrame(0.1f);
    EXPECT_EQ(entryCompletes, 1);
    EXPECT_EQ(completes, (std::vector<std::string>{"boom"}));
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_FLOAT_EQ(skel->CurrentPose().alpha, 0.f) << "a one-shot holds its last pose";
}

TEST_F(SkeletonTest, TimeScalesMultiplyAndQueuedAnimationFollows) {
    StepFrame(0.f);
    skel->timeScale = 2.f;
    skel->AnimationState().SetAnimation(0, "boom", false);
    skel->AnimationState().AddAnimation(0, "idle", true, 0.f);
    // 0.2 s at a time scale of 2 gives a track time of 0.4 s, still short of the 0.5 s end.
    StepFrame(0.2f);
    EXPECT_EQ(skel->AnimationState().GetCurrent(0)->AnimationName(), "boom");
    EXPECT_NEAR(skel->AnimationState().GetCurrent(0)->TrackTime(), 0.4f, 1e-5f);
    // Another 0.1 s takes the track to 0.6 s, past the end of "boom", and the queued animation
    // takes over.
    StepFrame(0.1f);
    EXPECT_EQ(skel->AnimationState().GetCurrent(0)->AnimationName(), "idle");
    EXPECT_EQ(skel->AnimationState().SetAnimation(0, "nope", true), nullptr);
}

TEST_F(SkeletonTest, DrawsItsSpriteWithTheMotionAndSortingOrder) {
    skel->SetSortingOrder(12);
    StepFrame(0.f);
    StepFrame(0.25f);  // a quarter of the pulse: scale 1.1
    NullRenderer r;
    r.BeginFrame();
    skel->Draw(r);
    r.EndFrame();
    ASSERT_EQ(r.CallCount(), 1);
    EXPECT_EQ(r.Calls()[0].name, "bomb");
    EXPECT_NEAR(skel->CurrentPose().scale, 1.1f, 1e-4f);
    EXPECT_EQ(skel->SortingOrder(), 12);
}

TEST_F(SkeletonTest, CompletionMayDestroyTheSkeleton) {
    // The skeleton is destroyed from inside its own completion, so the code that calls the
    // listeners must not touch it afterwards. The 1.5 s frame below passes the 1 s end of "idle"
    // once.
    skel->AnimationState().AddCompleteListener([this](SkeletonTrackEntry&) { DestroyImmediate(skel->GetGameObject()); });
    StepFrame(0.f);
    StepFrame(1.5f);
    EXPECT_EQ(FindObjectOfType<SkeletonAnimation>(), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ParticleSpaceTest, LocalParticlesFollowTheObjectWorldOnesStay) {
    // No fixture is used here, so the test clears the world and the clock itself.
    World::Clear();
    Time::Reset();
    GameObject& go = GameObject::Create("Dot");
    auto& local = go.AddComponent<ParticleSystem>();
    auto& world = go.AddComponent<ParticleSystem>();
    for (ParticleSystem* ps : {&local, &world}) {
        ps->rateOverTime = 0;
        // Without speed a particle stays where it was emitted, so a change of position can come
        // from the object alone.
        ps->startSpeed = 0.f;
        ps->startLifetime = 5.f;
        ps->Emit(1);
    }
    world.worldSpace = true;
    // The first particle was emitted before worldSpace was set, so it is dropped and a new one
    // emitted under the new setting, with the object still at the origin.
    world.Clear();
    world.Emit(1);
    go.GetTransform().SetPosition({3, 4, 0});
    EXPECT_EQ(local.WorldPosition(local.Particles()[0]), (Vec2{3, 4}));
    EXPECT_EQ(world.WorldPosition(world.Particles()[0]), (Vec2{0, 0}));
    World::Clear();
}

}  // namespace
}  // namespace engine
