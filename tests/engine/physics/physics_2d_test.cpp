/*
 * Checks 2D ray casts, overlap queries and trigger events against positions worked out by hand or
 * by a brute-force scan. PhysicsTest registers two layers and builds circles and edges, and
 * derived fixtures fill in a scene before each test. Queries read collider poses as of the last
 * sync, so a test that moves an object must call SyncTransforms or step a frame before it can see
 * the move. Trigger tests move bodies, let StepFrame run Physics2D::Step, and compare the messages
 * that Recorder components append to the shared gEvents.
 */
#include "engine/physics/physics_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/world.h"
#include "engine/physics/physics_3d.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

void StepFrame(float dt = 1.f / 60) {
    Time::BeginFrame(dt);
    World::RunStart();
    World::RunUpdate();
    // Physics runs after Update, so moves made there are swept in the same frame, and before
    // ProcessDestroys, so an object marked in Update is still present.
    Physics2D::Step();
    World::RunLateUpdate();
    World::ProcessDestroys();
}

class PhysicsTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override {
        // Layers::Add returns a layer index, not a mask. Queries need the bit form, as in 1u <<
        // wall.
        bubble = Layers::Add("Bubble");
        wall = Layers::Add("Wall");
    }

    GameObject& Circle(std::string name, Vec2 at, float radius, int layer, GameObject* parent = nullptr) {
        GameObject& go = GameObject::Create(std::move(name), parent);
        go.SetLayer(layer);
        // This sets the world position, so a parent does not shift the circle. The radius is
        // local, however, and grows with the parent's scale.
        go.GetTransform().SetPosition(Vec3(at));
        go.AddComponent<CircleCollider2D>(radius);
        return go;
    }
    GameObject& Edge(std::string name, std::vector<Vec2> points, int layer) {
        GameObject& go = GameObject::Create(std::move(name));
        go.SetLayer(layer);
        // The object stays at the origin without a parent, so the points can be read as world
        // coordinates.
        go.AddComponent<EdgeCollider2D>(std::move(points));
        return go;
    }

    // Holds no usable layer until SetUp has run, so masks must be built after it; shifting by -1
    // is undefined.
    int bubble = -1;
    int wall = -1;
};

// ---- single ray casts ----

struct RayCase {
    const char* name;
    Vec2 origin;
    Vec2 direction;
    float distance;
    bool explicitMask;  // use `mask` instead of the default layers
    unsigned mask;
    const char* expectObject;  // nullptr: no hit
    // Read just for rows that expect a hit, so rows without one leave these three empty.
    Vec2 point;
    Vec2 normal;
    Vec2 reflected;  // Reflect(direction, normal)
};

class RaycastTableTest : public PhysicsTest {
protected:
    void SetUp() override {
        // Must come first, since the objects below need the layer numbers it assigns.
        PhysicsTest::SetUp();
        Circle("Ball", {0, 5}, 0.5f, bubble).SetTag("Ball");
        // Lies between the origin and the ball, so an upward ray reaches the ball just when the
        // default mask skips this layer.
        Circle("Hidden", {0, 2}, 0.5f, Layers::kIgnoreRaycast);
        Edge("LeftWall", {{-3, -10}, {-3, 10}}, wall);
        Edge("RightWall", {{3, -10}, {3, 10}}, wall);
        GameObject& top = GameObject::Create("Top");
        top.SetLayer(wall);
        top.GetTransform().SetPosition({-2, 9, 0});
        // The size is the full width and height. Around (-2,9) the box spans x from -3 to -1 and y
        // from 8.5 to 9.5, which gives the hit points (-2,8.5) and (-1,9).
        top.AddComponent<BoxCollider2D>(Vec2{2, 1});
        // A unit circle scaled by its parent to radius 1.
        GameObject& holder = GameObject::Create("Holder");
        holder.GetTransform().SetLocalScale({2, 2, 1});
        holder.GetTransform().SetPosition({-2, -5, 0});
        // The local radius 0.5 times the parent's scale 2 gives 1, so a ray from above meets the
        // circle at y = -5 + 1 = -4.
        Circle("Scaled", {-2, -5}, 0.5f, bubble, &holder);
    }
};

TEST_F(RaycastTableTest, HitsPointNormalAndReflection) {
    // Each component of the unit vector along (1,1), about 0.7071.
    const float s = std::sqrt(0.5f);
    const unsigned walls = 1u << wall;
    // Two rows fix edge rules. A ray at x = 0.5 only touches the ball of radius 0.5 and still
    // counts as a hit, at (0.5,5). A ray starting inside a collider reports its own origin as the
    // point, distance 0, and a normal pointing back against the ray.
    const RayCase cases[] = {
        {"up past the ignored circle into the ball", {0, 0}, {0, 1}, Physics2D::kInfinity, false, 0, "Ball", {0, 4.5f}, {0, -1}, {0, -1}},
        {"diagonal onto the right wall", {0, 0}, {1, 1}, Physics2D::kInfinity, false, 0, "RightWall", {3, 3}, {-1, 0}, {-s, s}},
        {"diagonal onto the left wall", {0, 0}, {-1, 1}, Physics2D::kInfinity, false, 0, "LeftWall", {-3, 3}, {1, 0}, {s, s}},
        {"walls only: through the ball", {0, 0}, {0, 1}, Physics2D::kInfinity, true, walls, nullptr, {}, {}, {}},
        {"too short to reach the wall", {0, 0}, {1, 0}, 2.9f, false, 0, nullptr, {}, {}, {}},
        {"just long enough", {0, 0}, {1, 0}, 3.f, false, 0, "RightWall", {3, 0}, {-1, 0}, {-1, 0}},
        {"ignore raycast hit when asked for", {0, 0}, {0, 1}, Physics2D::kInfinity, true, 1u << Layers::kIgnoreRaycast, "Hidden", {0, 1.5f}, {0, -1}, {0, -1}},
        {"box from below", {-2, 0}, {0, 1}, Physics2D::kInfinity, false, 0, "Top", {-2, 8.5f}, {0, -1}, {0, -1}},
        {"box side at an angle", {0, 9}, {-1, 0}, Physics2D::kInfinity, false, 0, "Top", {-1, 9}, {1, 0}, {1, 0}},
        {"scaled circle edge", {-2, 0}, {0, -1}, Physics2D::kInfinity, false, 0, "Scaled", {-2, -4}, {0, 1}, {0, 1}},
        {"grazing the ball's side", {0.5f, 0}, {0, 1}, Physics2D::kInfinity, false, 0, "Ball", {0.5f, 5}, {1, 0}, {0, 1}},
        {"starts inside the ball", {0, 5.2f}, {1, 0}, Physics2D::kInfinity, false, 0, "Ball", {0, 5.2f}, {-1, 0}, {-1, 0}},
        {"away from everything", {0, 0}, {0, -1}, Physics2D::kInfinity, true, walls, nullptr, {}, {}, {}},
        {"zero direction", {0, 0}, {0, 0}, Physics2D::kInfinity, false, 0, nullptr, {}, {}, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that use the default layers carry mask 0, which selects no layer, so the flag
        // decides and not the value.
        unsigned mask = c.explicitMask ? c.mask : Physics2D::kDefaultRaycastLayers;
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, mask);
        if (!c.expectObject) {
            EXPECT_FALSE(hit);
            continue;
        }
        // Stops the test on a miss, because the following lines would otherwise use an object that
        // is not there.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.HitObject()->Name(), c.expectObject);
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        // Distance is in world units even when the direction is not of unit length: for (1,1)
        // hitting (3,3) it is about 4.243, not 3.
        EXPECT_NEAR(hit.distance, Vec2::Distance(c.origin, c.point), 1e-4f);
        // The direction is normalized so the result has unit length too. For (s,s) and normal
        // (-1,0) the dot product is -s, and the reflection is (s,s) - (2s,0) = (-s,s).
        Vec2 r = Vec2::Reflect(c.direction.Normalized(), hit.normal);
        EXPECT_NEAR(r.x, c.reflected.x, 1e-4f);
        EXPECT_NEAR(r.y, c.reflected.y, 1e-4f);
    }
}

TEST_F(RaycastTableTest, StartInsideCanBeSwitchedOff) {
    Physics2D::SetQueriesStartInColliders(false);
    RaycastHit2D hit = Physics2D::Raycast({0, 5.2f}, {1, 0});
    ASSERT_TRUE(hit);
    // The ball around the start is skipped altogether and not hit on its way out near x = 0.46, so
    // the ray goes on to the wall.
    EXPECT_EQ(hit.HitObject()->Name(), "RightWall");
}

TEST_F(RaycastTableTest, FractionIsDistanceOverLength) {
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 6.f);
    ASSERT_TRUE(hit);
    // The wall is 3 away and the ray is 6 long.
    EXPECT_FLOAT_EQ(hit.fraction, 0.5f);
}

// The aim line: bounce off the walls until a ball, restarting a hair towards the middle.
TEST_F(PhysicsTest, BouncedRayReachesTheBallAfterTwoWalls) {
    Edge("LeftWall", {{-3, -10}, {-3, 20}}, wall);
    Edge("RightWall", {{3, -10}, {3, 20}}, wall);
    Circle("Ball", {-1.5f, 10.5f}, 0.5f, bubble).SetTag("Ball");
    unsigned mask = LayerMask::GetMask({"Bubble", "Wall"});
    Vec2 origin{0, 0}, dir = Vec2{1, 1}.Normalized();
    std::vector<Vec2> points;
    // The cap ends the loop even if the ray keeps bouncing between the walls without meeting the
    // ball.
    for (int cast = 0; cast < 6; ++cast) {
        RaycastHit2D hit = Physics2D::Raycast(origin, dir, Physics2D::kInfinity, mask);
        if (!hit) break;
        points.push_back(hit.point);
        if (hit.collider->CompareTag("Ball")) break;
        dir = Vec2::Reflect(dir, hit.normal);
        // Starting exactly on the wall would let the next cast find that same wall again. The step
        // of 0.01 also shortens the crossing to 5.99, so the second hit is at y = 3 + 5.99 = 8.99.
        origin = {hit.point.x >= 0 ? hit.point.x - 0.01f : hit.point.x + 0.01f, hit.point.y};
    }
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x, 3.f, 1e-4f);
    EXPECT_NEAR(points[0].y, 3.f, 1e-4f);
    EXPECT_NEAR(points[1].x, -3.f, 1e-4f);
    EXPECT_NEAR(points[1].y, 8.99f, 1e-3f);
    // The exact rim point does not matter, just that it lies on the ball, at most one radius from
    // its centre.
    EXPECT_LT(Vec2::Distance(points[2], {-1.5f, 10.5f}), 0.5f + 1e-4f);
}

// ---- every hit ----

TEST_F(PhysicsTest, RaycastAllSortsByDistanceWithOneHitPerCollider) {
    // Made out of distance order on purpose.
    Circle("Far", {0, 9}, 0.5f, bubble);
    Circle("Near", {0, 3}, 0.5f, bubble);
    Circle("Middle", {0, 6}, 0.5f, bubble);
    // Covers x from 1.5 to 2.5, so the ray along x = 0 passes it by.
    Circle("Beside", {2, 6}, 0.5f, bubble);
    Circle("Ignored", {0, 4.5f}, 0.4f, Layers::kIgnoreRaycast);
    Edge("Zigzag", {{-1, 7}, {1, 7.5f}, {-1, 8}}, wall);  // crossed twice, reported once

    auto hits = Physics2D::RaycastAll({0, 0}, {0, 1});
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.HitObject()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Middle", "Zigzag", "Far"}));
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // The zigzag crosses x = 0 at y 7.25 and 7.75, and the nearer crossing is the one reported.
    EXPECT_NEAR(hits[2].point.y, 7.25f, 1e-4f);

    // Near is met at 2.5 and Middle at 5.5; the zigzag at 7.25 lies beyond the limit of 6.
    auto limited = Physics2D::RaycastAll({0, 0}, {0, 1}, 6.f);
    EXPECT_EQ(limited.size(), 2u);
}

TEST_F(PhysicsTest, RaycastAllFromInsideReportsTheOwnColliderFirst) {
    Circle("Arrow", {0, 0}, 0.5f, bubble);
    Circle("Left1", {-1, 0}, 0.5f, bubble);
    Circle("Left2", {-2, 0}, 0.5f, bubble);
    auto hits = Physics2D::RaycastAll({0, 0}, {-1, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].HitObject()->Name(), "Arrow");
    // Compared exactly, since a start inside a collider yields plain 0 and no computed root. Left1
    // and Left2 follow at about 0.5 and 1.5.
    EXPECT_EQ(hits[0].distance, 0.f);
    EXPECT_EQ(hits[1].HitObject()->Name(), "Left1");
    EXPECT_EQ(hits[2].HitObject()->Name(), "Left2");
}

TEST_F(PhysicsTest, ManyCollidersMatchABruteForceScan) {
    // The grid must never skip a nearer hit found in a later cell.
    struct C {
        Vec2 c;
        float r;
    };
    std::vector<C> circles;
    for (int i = 0; i < 300; ++i) {
        // fmod scatters the circles the same way on each run: x from -10 to 10, y from 0 to 30,
        // radius from 0.2 to 0.8. For i = 3 this gives about (-8.07, 11.31) with radius 0.71.
        C c{{std::fmod(i * 7.31f, 20.f) - 10.f, std::fmod(i * 3.77f, 30.f)}, 0.2f + std::fmod(i * 0.37f, 0.6f)};
        Circle("C" + std::to_string(i), c.c, c.r, bubble);
        circles.push_back(c);
    }
    auto bruteForce = [&](Vec2 o, Vec2 d, size_t& count) {
        float best = Physics2D::kInfinity;
        count = 0;
        for (const C& c : circles) {
            Vec2 m = o - c.c;
            // With a unit direction d, the ray meets the circle where t*t + 2*b*t + q = 0. A
            // negative q means the origin is inside, which counts as a hit at distance 0.
            float b = m.Dot(d), q = m.SqrLength() - c.r * c.r;
            if (q < 0) {
                best = 0;
                ++count;
                continue;
            }
            float disc = b * b - q;
            // From outside, b > 0 means the circle lies behind the origin, and a negative disc
            // means the line misses it.
            if (b > 0 || disc < 0) continue;
            ++count;
            // The smaller root is where the ray enters the circle.
            best = std::min(best, -b - std::sqrt(disc));
        }
        return best;
    };
    for (int k = 0; k < 64; ++k) {
        float a = k * 0.1f;
        // The y part is at least 0.2 before normalizing, so each ray points up towards the circles
        // and the vector cannot be zero. The brute-force formula relies on the unit length.
        Vec2 o{std::sin(a * 3) * 8, -2}, d = Vec2{std::cos(a), std::sin(a) + 1.2f}.Normalized();
        size_t count = 0;
        float expected = bruteForce(o, d, count);
        RaycastHit2D first = Physics2D::Raycast(o, d);
        auto all = Physics2D::RaycastAll(o, d);
        SCOPED_TRACE(k);
        EXPECT_EQ(all.size(), count);
        ASSERT_EQ(static_cast<bool>(first), count > 0);
        if (first) {
            EXPECT_NEAR(first.distance, expected, 1e-3f);
            // Both queries must agree on the nearest hit, independently of the brute-force result.
            EXPECT_FLOAT_EQ(first.distance, all.front().distance);
        }
    }
}

// ---- sync rules ----

TEST_F(PhysicsTest, MovedColliderIsSeenNextFrameOrAfterSync) {
    GameObject& ball = Circle("Ball", {0, 5}, 0.5f, bubble);
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {0, 1}));
    ball.GetTransform().SetPosition({4, 5, 0});
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {0, 1})) << "same frame: the synced pose";
    // Moving a transform leaves the stored pose alone until this call or the next Physics2D::Step,
    // which is why the previous cast still hit the old place.
    Physics2D::SyncTransforms();
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}));
    ball.GetTransform().SetPosition({0, 5, 0});
    StepFrame();
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {0, 1}));
}

TEST_F(PhysicsTest, DisabledOrInactiveCollidersAreLeftOut) {
    GameObject& ball = Circle("Ball", {0, 5}, 0.5f, bubble);
    // Unlike a move, switching a collider or its object on or off shows in the next query without
    // a sync or a frame.
    ball.GetComponent<CircleCollider2D>()->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}));
    ball.GetComponent<CircleCollider2D>()->SetEnabled(true);
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {0, 1}));
    ball.SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}));
    // Shown again before being destroyed, so that the empty result below is due to the destruction
    // and not to the object being inactive.
    ball.SetActive(true);
    DestroyImmediate(ball);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}));
    EXPECT_EQ(Physics2D::ColliderCount(), 0u);
}

TEST_F(PhysicsTest, HitTestsEmptyOnceItsColliderIsGone) {
    GameObject& ball = Circle("Ball", {0, 5}, 0.5f, bubble);
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    Destroy(ball);
    StepFrame();
    // The same hit was true above. It turns false by itself because the collider it refers to was
    // removed at the end of the frame.
    EXPECT_FALSE(hit);
    EXPECT_EQ(hit.HitObject(), nullptr);
}

TEST_F(PhysicsTest, OverlapQueries) {
    Circle("Ball", {0, 0}, 1.f, bubble);
    GameObject& box = GameObject::Create("Box");
    box.GetTransform().SetPosition({5, 0, 0});
    box.GetTransform().SetEulerZ(45.f);
    box.AddComponent<BoxCollider2D>(Vec2{2, 2});
    EXPECT_NE(Physics2D::OverlapPoint({0.5f, 0.5f}), nullptr);
    // Inside the circle's bounding square but about 1.27 from the centre, so this tells a true
    // circle test from a box test.
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}), nullptr);
    // Turned by 45 degrees, the box holds points whose x and y offsets add up to at most about
    // 1.414. Here the sum is 1.3; at (5.9,0.9) it is 1.8, which is outside, although an unrotated
    // box would contain that point.
    EXPECT_NE(Physics2D::OverlapPoint({5, 1.3f}), nullptr) << "rotated box reaches up to sqrt(2)";
    EXPECT_EQ(Physics2D::OverlapPoint({5.9f, 0.9f}), nullptr);
    // The query circle covers x from 0.5 to 4.5. The ball ends at 1 and the box begins at about
    // 3.59, so both overlap; with radius 0.5 it fits in the gap.
    EXPECT_EQ(Physics2D::OverlapCircleAll({2.5f, 0}, 2.f).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapCircle({2.5f, 0}, 0.5f), nullptr);
}

TEST_F(PhysicsTest, BrokenNumbersGiveNoHitsNotACrash) {
    Circle("Ball", {0, 5}, 0.5f, bubble);
    Circle("Far", {3e30f, 0}, 0.5f, bubble);
    GameObject& nan = Circle("Nan", {0, 0}, 0.5f, bubble);
    // No query has run since this circle was made at the origin. Were it still found there, the
    // upward ray below would start inside it and report Nan instead of Ball.
    nan.GetTransform().SetLocalPosition({std::nanf(""), 0, 0});
    const float nanf = std::nanf("");
    EXPECT_FALSE(Physics2D::Raycast({nanf, 0}, {0, 1}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {nanf, 1}));
    EXPECT_TRUE(Physics2D::RaycastAll({nanf, 0}, {0, 1}).empty());
    EXPECT_EQ(Physics2D::OverlapPoint({nanf, nanf}), nullptr);
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, nanf).empty());
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.HitObject()->Name(), "Ball");
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0})) << "beyond the longest ray";
}

TEST_F(PhysicsTest, ThreeDimensionalRaysHitNothing) {
    Circle("Ball", {0, 0}, 1.f, bubble);
    RaycastHit hit;
    // The ray passes through the circle's centre along z, yet 3D queries do not see 2D colliders.
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, -10}, {0, 0, 1}).empty());
}

// ---- triggers ----

std::vector<std::string> gEvents;

// Each message names the receiving object first and the other collider's object second, so one
// contact gives two entries when both sides carry a Recorder.
class Recorder : public Component, public TriggerReceiver2D {
public:
    void OnTriggerEnter2D(Collider2D& other) override { gEvents.push_back(GetGameObject().Name() + " enter " + other.GetGameObject().Name()); }
    void OnTriggerExit2D(Collider2D& other) override { gEvents.push_back(GetGameObject().Name() + " exit " + other.GetGameObject().Name()); }
};

class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        gEvents.clear();
        // Air and Shot both have radius 0.4, so they touch when their centres come within 0.8 of
        // each other.
        GameObject& air = Circle("Air", {0, 5}, 0.4f, Layers::kIgnoreRaycast);
        air.GetComponent<CircleCollider2D>()->SetTrigger(true);
        air.AddComponent<Recorder>();
        GameObject& shot = Circle("Shot", {0, 0}, 0.4f, bubble);
        shot.AddComponent<Rigidbody2D>();
        shot.AddComponent<Recorder>();
        // Kept as a handle because a test destroys this object and then asks whether it is gone.
        shotRef = shot;
    }
    Ref<GameObject> shotRef;
};

TEST_F(TriggerTest, NewBodyIsPlacedNotSweptFromWhereItWasMade) {
    GameObject& copy = Circle("Copy", {0, 0}, 0.4f, bubble);
    copy.AddComponent<Rigidbody2D>();
    copy.GetTransform().SetPosition({0, 20, 0});  // made at the origin, placed above the air bubble
    gEvents.clear();
    StepFrame();
    EXPECT_TRUE(gEvents.empty());
    // The path also crosses Shot at the origin, but neither of the two is a trigger, so that pair
    // reports nothing.
    copy.GetTransform().SetPosition({0, -1, 0});  // a real move across it
    StepFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Air enter Copy", "Air exit Copy"})) << "Copy has no receiver";
}

TEST_F(TriggerTest, FastBodyPassingThroughEntersOnceAndLeaves) {
    // Gives the body a known pose at the origin. Without this frame the jump below would count as
    // first placement, and nothing would be swept.
    StepFrame();
    EXPECT_TRUE(gEvents.empty());
    shotRef->GetTransform().SetPosition({0, 20, 0});  // straight through the air bubble in one frame
    StepFrame();
    // Enter and exit come in the same frame, because the path overlaps Air from y 4.2 to 5.8 but
    // ends at 20. For each event the body's side is told first, then the trigger's.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Shot enter Air", "Air enter Shot", "Shot exit Air", "Air exit Shot"}));
    StepFrame();
    EXPECT_EQ(gEvents.size(), 4u);
}

TEST_F(TriggerTest, VelocityBodyStayingInsideEntersOnceThenExits) {
    shotRef->GetComponent<Rigidbody2D>()->SetVelocity({0, 300});  // 5 units per 60 Hz frame
    StepFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Shot enter Air", "Air enter Shot"}));
    EXPECT_NEAR(shotRef->GetTransform().Position().y, 5.f, 1e-4f);
    // Stopping leaves the body in the centre of Air. The two frames that follow must not report
    // the lasting contact again.
    shotRef->GetComponent<Rigidbody2D>()->SetVelocity({});
    StepFrame();
    StepFrame();
    EXPECT_EQ(gEvents.size(), 2u);
    shotRef->GetComponent<Rigidbody2D>()->MovePosition({0, 5.5f});
    // At y 5.5 the centres are 0.5 apart, still under 0.8; the later move to (3,5) makes it 3 and
    // ends the contact.
    StepFrame();
    EXPECT_EQ(gEvents.size(), 2u) << "still overlapping";
    shotRef->GetComponent<Rigidbody2D>()->MovePosition({3, 5});
    StepFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Shot enter Air", "Air enter Shot", "Shot exit Air", "Air exit Shot"}));
}

TEST_F(TriggerTest, MissingPathAndTeleportEnterNothing) {
    shotRef->GetComponent<Rigidbody2D>()->Teleport({1, 0});
    StepFrame();
    shotRef->GetTransform().SetPosition({1, 20, 0});  // passes 1 unit beside: radii 0.4 + 0.4 do not touch
    StepFrame();
    // A sweep along this line would pass x = 0.625 at height 5, close enough to touch Air, so the
    // silence shows that Teleport skips the path between.
    shotRef->GetComponent<Rigidbody2D>()->Teleport({0, -20});  // jumps across without sweeping
    StepFrame();
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(TriggerTest, DisablingTheTriggerEndsTheContact) {
    shotRef->GetComponent<Rigidbody2D>()->MovePosition({0, 5});
    StepFrame();
    ASSERT_EQ(gEvents.size(), 2u);
    // Nothing moves here. The next step finds the contact gone and still sends the exit to both
    // sides, including the object whose collider was switched off.
    GameObject::Find("Air")->GetComponent<CircleCollider2D>()->SetEnabled(false);
    StepFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Shot enter Air", "Air enter Shot", "Shot exit Air", "Air exit Shot"}));
}

TEST_F(TriggerTest, ANewTriggerInAReusedSlotIsEnteredAgain) {
    shotRef->GetComponent<Rigidbody2D>()->MovePosition({0, 5});
    StepFrame();
    ASSERT_EQ(gEvents.size(), 2u);
    DestroyImmediate(*GameObject::Find("Air"));  // frees the slot a new object may take
    GameObject& again = Circle("Air2", {0, 5}, 0.4f, Layers::kIgnoreRaycast);
    again.GetComponent<CircleCollider2D>()->SetTrigger(true);
    // Drops the events of the first contact. The frame after must report the new trigger as a
    // fresh enter, not as the old contact going on; Air2 has no Recorder, so Shot alone speaks.
    gEvents.clear();
    StepFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Shot enter Air2"}));
}

TEST_F(TriggerTest, ReceiverMayDestroyTheOtherObject) {
    class Popper : public Component, public TriggerReceiver2D {
    public:
        // Destroys the moving body while events are still being handed out, and before the exit
        // that this fast pass would otherwise bring.
        void OnTriggerEnter2D(Collider2D& other) override { DestroyImmediate(other.GetGameObject()); }
    };
    GameObject::Find("Air")->AddComponent<Popper>();
    StepFrame();
    shotRef->GetTransform().SetPosition({0, 20, 0});
    StepFrame();
    EXPECT_FALSE((shotRef.Get() != nullptr));
    // One more frame runs after the body is gone, so a leftover contact with it would be met here.
    StepFrame();
}

TEST_F(TriggerTest, ChildColliderReportsToTheBodyObjectToo) {
    GameObject& body = GameObject::Create("Body");
    body.AddComponent<Rigidbody2D>();
    body.AddComponent<Recorder>();
    // The position is in world space, so the child sits 10 to the left of the body and ends at
    // (0,5), inside Air, when the body moves to (10,5).
    GameObject& child = Circle("Child", {-10, 0}, 0.4f, bubble, &body);
    (void)child;
    body.GetTransform().SetPosition({10, 5, 0});  // child sweeps from (-10,0) to (0,5)
    StepFrame();
    // Body has no collider of its own, yet its Recorder hears of the child's contact, while Air is
    // told of the child, the object that holds the collider. The search ignores other entries and
    // their order.
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "Body enter Air"), gEvents.end());
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "Air enter Child"), gEvents.end());
}

}  // namespace
}  // namespace engine
