/*
 * Steps tweens of a Transform through frames by hand and checks the pose they leave after each
 * one. A test creates game objects, starts tweens on them and calls Frame, which advances the
 * clock, resumes tasks, updates the tweens and then carries out pending destroys. The tweens write
 * to the Transform, so the checks read position, scale and angle back from it. Linear ease is set
 * where a value part of the way through is compared with a worked number.
 */
#include "engine/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/task/task.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

class TransformTweenTest : public test_world::EngineWorldTest {
protected:
    // Destroys come after the tween update, so an object passed to Destroy is still there for that
    // frame's update, and its tweens meet the missing object one frame later.
    static void Frame(double dt = 0.25) {
        Time::BeginFrame(dt);
        TaskScheduler::ResumeUpdate();
        TweenManager::Update();
        World::ProcessDestroys();
    }
    static void Run(double seconds, double dt = 0.05) {
        // The 1e-9 absorbs rounding in the summed t: if six steps of 0.05 add up to a hair under
        // 0.3, a seventh frame must not run.
        for (double t = 0; t < seconds - 1e-9; t += dt) Frame(dt);
    }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTweenTest, MoveScaleAndLocalMoveUnderAParent) {
    GameObject& parent = GameObject::Create("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    GameObject& child = GameObject::Create("child", &parent);
    Transform& t = child.GetTransform();
    // The target is in world space. The child starts at its parent's (10, 0, 0), so half way is
    // (11, 2, 0), and the end (12, 4, 0) leaves a local position of (2, 4, 0).
    TweenMove(t, {12, 4, 0}, 1.f).SetEase(Ease::Linear);
    TweenScale(t, 3.f, 1.f).SetEase(Ease::Linear);
    Frame(0.5);
    ExpectNear(t.Position(), {11, 2, 0});
    ExpectNear(t.LocalScale(), {2, 2, 2});
    Frame(0.5);
    ExpectNear(t.Position(), {12, 4, 0});
    ExpectNear(t.LocalPosition(), {2, 4, 0});

    TweenLocalMove(t, {0, 0, 0}, 1.f).SetEase(Ease::Linear);
    // Both tweens write y: the first sets it to 0, then this one sets it to 8 and leaves x and z
    // alone. In the other order y would end at 0.
    TweenLocalMoveY(t, 8.f, 1.f).SetEase(Ease::Linear);  // runs after the first in the same frame
    Frame(1.0);
    ExpectNear(t.LocalPosition(), {0, 8, 0});
}

TEST_F(TransformTweenTest, RotationPastAFullTurnAndTheShortWay) {
    Transform& t = GameObject::Create("wheel").GetTransform();
    // FastBeyond360 turns through the full 720 degrees, and the angle reads back unwrapped: 360
    // half way, not 0.
    TweenLocalRotate(t, {0, 0, 720}, 1.f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Frame(0.5);
    EXPECT_NEAR(t.LocalEulerZ(), 360.f, 1e-3f);
    Frame(0.5);
    EXPECT_NEAR(t.LocalEulerZ(), 720.f, 1e-3f);

    t.SetLocalEulerZ(350.f);
    // The short way from 350 to 10 leads up to 370, so half way is 360; a plain blend of the two
    // numbers would give 180.
    TweenLocalRotate(t, {0, 0, 10}, 1.f).SetEase(Ease::Linear);  // Fast: 20 degrees forward
    Frame(0.5);
    EXPECT_NEAR(t.LocalEulerZ(), 360.f, 1e-3f);
    Frame(0.5);

    t.SetLocalEulerZ(30.f);
    // Here 90 is an amount to add to the current angle: 30 + 90 = 120.
    TweenLocalRotate(t, {0, 0, 90}, 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Frame(1.0);
    EXPECT_NEAR(t.LocalEulerZ(), 120.f, 1e-3f);
}

TEST_F(TransformTweenTest, PunchesAndShakesEndWhereTheyStarted) {
    Random::Seed(7);
    Transform& t = GameObject::Create("bubble").GetTransform();
    t.SetLocalPosition({1, 2, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalEulerZ(15.f);
    TweenPunchScale(t, {0.2f, 0.2f, 0}, 0.5f, 7, 2.f);
    TweenPunchPosition(t, {0, 1, 0}, 0.5f);
    TweenPunchRotation(t, {0, 0, 30}, 0.5f);
    float maxY = 0.f;
    float minScale = 1.f, maxScale = 1.f;
    // Twenty frames of 0.025 s cover the 0.5 s of the punches, so the extremes are collected on
    // the way and the loop stops on the final pose.
    for (int i = 0; i < 20; ++i) {
        Frame(0.025);
        maxY = std::max(maxY, t.LocalPosition().y);
        maxScale = std::max(maxScale, t.LocalScale().x);
        minScale = std::min(minScale, t.LocalScale().x);
    }
    EXPECT_GT(maxY, 2.5f);         // went out towards the punch
    EXPECT_GT(maxScale, 1.05f);
    EXPECT_LT(minScale, 0.99f);   // and swung back past the start
    ExpectNear(t.LocalPosition(), {1, 2, 0});
    ExpectNear(t.LocalScale(), {1, 1, 1});
    EXPECT_NEAR(t.LocalEulerZ(), 15.f, 1e-4f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);

    TweenShakePosition(t, 0.5f, 0.3f);
    float farthest = 0.f;
    for (int i = 0; i < 20; ++i) {
        Frame(0.025);
        farthest = std::max(farthest, Vec3::Distance(t.LocalPosition(), {1, 2, 0}));
    }
    EXPECT_GT(farthest, 0.05f);
    // The strength of 0.3 bounds the distance from the start, not each axis separately.
    EXPECT_LE(farthest, 0.3f + 1e-4f);
    ExpectNear(t.LocalPosition(), {1, 2, 0});
}

TEST_F(TransformTweenTest, LinearPathWithWaypointCallbacks) {
    Transform& t = GameObject::Create("coin").GetTransform();
    std::vector<int> reached;
    // Lengths 1 + 1 + 2: constant speed puts the midpoint of time at (1, 1).
    TweenPath(t, {{1, 0, 0}, {1, 1, 0}, {1, 3, 0}}, 1.f, PathType::Linear, 10, [&](int i) { reached.push_back(i); })
        .SetEase(Ease::Linear);
    Frame(0.25);
    ExpectNear(t.Position(), {1, 0, 0});
    // Index 0 is the starting position and 1 the first waypoint, so three waypoints give four
    // callbacks. A quarter of the total length 4 is 1, which is just where waypoint 1 lies.
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
    Frame(0.25);
    ExpectNear(t.Position(), {1, 1, 0});
    Frame(0.5);
    ExpectNear(t.Position(), {1, 3, 0});
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TransformTweenTest, CatmullRomPathGoesThroughItsPointsOnACurve) {
    std::vector<Vec3> pts{{0, 0, 0}, {1.5f, 1, 0}, {3, 0, 0}};
    ExpectNear(PathPoint(pts, 0.f, PathType::CatmullRom), {0, 0, 0});
    ExpectNear(PathPoint(pts, 1.f, PathType::CatmullRom), {3, 0, 0});
    ExpectNear(PathPoint(pts, 0.5f, PathType::CatmullRom), {1.5f, 1, 0}, 1e-3f);  // symmetric curve
    // Off the straight lines between the points.
    Vec3 quarter = PathPoint(pts, 0.25f, PathType::CatmullRom);
    EXPECT_GT(quarter.y, 0.75f * 0.5f * 1.0f);

    Transform& t = GameObject::Create("coin").GetTransform();
    bool arrived = false;
    TweenPath(t, {{1.5f, 1, 0}, {3, 0, 0}}, 0.3f, PathType::CatmullRom).SetEase(Ease::OutQuad).OnComplete([&] {
        arrived = true;
    });
    Run(0.3, 0.05);
    EXPECT_TRUE(arrived);
    ExpectNear(t.Position(), {3, 0, 0});
}

TEST_F(TransformTweenTest, DestroyingTheObjectKillsItsTweens) {
    GameObject& go = GameObject::Create("flying");
    Ref<GameObject> ref(go);
    Tween move = TweenMove(go.GetTransform(), {5, 5, 0}, 1.f);
    Tween scale = TweenScale(go.GetTransform(), 2.f, 1.f);
    bool awaited = false;
    // The lambda needs a name that outlives the coroutine: its captures live in the lambda object,
    // not in the coroutine frame.
    auto wait = [&]() -> Task<> {
        co_await move;
        awaited = true;
    };
    wait();
    Frame();
    Destroy(go);
    Frame();  // destroyed at this frame's end
    EXPECT_FALSE((ref.Get() != nullptr));
    // The frame before removed the object after its tween update, so this is the first update that
    // finds it gone.
    Frame();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_TRUE(awaited);
}

TEST_F(TransformTweenTest, KillTweensStopsTheTweensOfOneObject) {
    Transform& a = GameObject::Create("a").GetTransform();
    Transform& b = GameObject::Create("b").GetTransform();
    TweenLocalMoveY(a, 5.f, 1.f).SetLoops(-1, LoopType::Yoyo);
    TweenScale(a, 2.f, 1.f);
    Tween other = TweenScale(b, 2.f, 1.f);
    // The endless yoyo counts like any other tween of a, which makes two; b's tween is left
    // running.
    EXPECT_EQ(KillTweens(a), 2);
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(CompleteTweens(b), 1);
    ExpectNear(b.LocalScale(), {2, 2, 2});
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(TransformTweenTest, JumpHopsOnItsWayToTheEnd) {
    Transform& t = GameObject::Create("penguin").GetTransform();
    t.SetPosition({0, 0, 0});
    // Two hops share one second, so each lasts 0.5 s and peaks 0.5 above the straight line. At
    // 0.25 s the line is at (1, 0.25), which puts y at 0.75; at 0.5 s the hop adds nothing.
    Tween jump = TweenJump(t, {4, 1, 0}, 0.5f, 2, 1.f).SetEase(Ease::Linear);
    Frame(0.25);  // top of the first hop, a quarter of the way
    ExpectNear(t.Position(), {1, 0.25f + 0.5f, 0});
    EXPECT_FLOAT_EQ(jump.ElapsedPercentage(), 0.25f);
    Frame(0.25);  // between the hops
    ExpectNear(t.Position(), {2, 0.5f, 0});
    Frame(0.5);
    ExpectNear(t.Position(), {4, 1, 0});
}

}  // namespace
}  // namespace engine
