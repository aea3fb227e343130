// Aiming: the angle, the bounced ray cast, the release and the flight.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/time.h"
#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

struct AngleCase {
    const char* name;
    engine::Vec2 dir;
    float angle;  // NaN: not a number
    bool inRange;  // with the limits 10..170
};

class AimAngle : public ::testing::TestWithParam<AngleCase> {};

// Compares AimAngle with the table and then works out the range by hand, so a wrong angle and a
// wrong idea of the limits show up as separate failures.
TEST_P(AimAngle, MeasuresFromPlusX) {
    const AngleCase& c = GetParam();
    const float a = Battle::Shooter::AimAngle(c.dir);
    // NaN differs from every number, itself included, so EXPECT_NEAR could not pass for that row
    // and it needs its own check.
    if (std::isnan(c.angle)) {
        EXPECT_TRUE(std::isnan(a));
    } else {
        EXPECT_NEAR(a, c.angle, 1e-3f);
    }
    // Both comparisons are false when a is NaN, so the not_a_number row comes out as out of range
    // with no special case.
    const bool inRange = 10.f <= a && a <= 170.f;
    EXPECT_EQ(inRange, c.inRange);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Straight left is -180, not 180, so it falls under the lower limit just as right (0) does. A
// direction of length zero reads as -90, which is out of range too. Tiny vectors count as zero:
// {1e-6, 1e-6} would otherwise be 45 degrees and in range, so a press on the launcher itself would
// pass as an aim.
INSTANTIATE_TEST_SUITE_P(Table, AimAngle,
                         ::testing::Values(AngleCase{"up", {0.f, 3.f}, 90.f, true},
                                           AngleCase{"right", {2.f, 0.f}, 0.f, false},
                                           AngleCase{"left", {-2.f, 0.f}, -180.f, false},
                                           AngleCase{"zero_vector", {0.f, 0.f}, -90.f, false},
                                           AngleCase{"tiny_is_zero", {1e-6f, 1e-6f}, -90.f, false},
                                           AngleCase{"up_left_45", {-1.f, 1.f}, 135.f, true},
                                           AngleCase{"down_right", {1.f, -1.f}, -45.f, false},
                                           AngleCase{"not_a_number", {kNaN, 1.f}, kNaN, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits are wide enough to admit the -90 of a zero vector, so the refusal of NaN can come
// from nothing but the failed comparison.
TEST_F(ShootingTest, NotANumberIsOutOfAnyRange) {
    shooter->minShooterAngle = -1000.f;
    shooter->maxShooterAngle = 1000.f;
    EXPECT_FALSE(shooter->InRange(kNaN));
    EXPECT_TRUE(shooter->InRange(-90.f));
}

// One cast and what it must leave behind: points counts the hits returned, without the start, and
// the two cast counters tell which ShotBoard answer was asked for.
struct CastCase {
    const char* name;
    engine::Vec3 start;
    engine::Vec3 dir;
    int times;
    bool bubble;  // a bubble on the board at (0, 3)
    bool ceiling;
    size_t points;
    bool found;
    int bubbleCasts;
    int topCasts;
};

class BouncedCast : public ShootingTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(BouncedCast, BouncesUpToTheLimit) {
    const CastCase& c = GetParam();
    BuildWalls(c.ceiling);
    BubbleT* target = c.bubble ? BoardBubble(BubbleType::Blue, {0.f, 3.f, 0.f}) : nullptr;
    // Starts from no remembered bubble, so a non-null castBubble afterwards was set by this cast.
    shooter->castBubble = {};
    std::vector<engine::Vec3> pts = shooter->GetRenderPoints(c.start, c.dir, 0.f, c.times);
    EXPECT_EQ(pts.size(), c.points);
    EXPECT_EQ(shooter->LastCastFoundTarget(), c.found);
    EXPECT_EQ(shotBoard->bubbleCasts, c.bubbleCasts);
    EXPECT_EQ(shotBoard->topCasts, c.topCasts);
    if (c.bubbleCasts > 0) {
        EXPECT_EQ(shooter->castBubble.Get(), target);
        EXPECT_EQ(shooter->bubbleMapPos, shotBoard->bubbleCell);
    }
    // A ceiling hit has to wipe the bubble side of the result: no cast bubble, no "same bubble"
    // flag. The target height equals kTopY because the fake hands the hit point back unchanged.
    if (c.topCasts > 0) {
        EXPECT_EQ(shooter->castBubble.Get(), nullptr);
        EXPECT_FALSE(shooter->isCastASameBubble);
        EXPECT_EQ(shooter->bubbleMapPos, shotBoard->topCell);
        EXPECT_NEAR(shooter->bubbleTargetPos.y, kTopY, 1e-3f);
    }
    for (const engine::Vec3& p : pts) EXPECT_EQ(p.z, 0.f);
}

// A limit of n bounces allows n + 1 rays, and a target ends the cast early. With direction (1, 3)
// the ray meets the right wall at y -6 + 9.6 = 3.6, below the ceiling at 5, and the second ray
// reaches the ceiling: 2 points. At 45 degrees the walls are hit at y -2.8 and about 3.59, so a
// limit of 1 ends with 2 points and no target, and a limit of 0 with 1 point. Straight up without
// a ceiling runs parallel to the walls and returns nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BouncedCast,
    ::testing::Values(
        CastCase{"straight_into_bubble", {0.f, -6.f, 0.f}, {0.f, 1.f, 0.f}, 3, true, true, 1, true, 1, 0},
        CastCase{"one_bounce_to_ceiling", {0.f, -6.f, 0.f}, {1.f, 3.f, 0.f}, 3, false, true, 2, true, 0, 1},
        CastCase{"bounces_run_out", {0.f, -6.f, 0.f}, {1.f, 1.f, 0.f}, 1, false, true, 2, false, 0, 0},
        CastCase{"zero_reflections_one_cast", {0.f, -6.f, 0.f}, {1.f, 1.f, 0.f}, 0, false, true, 1, false, 0, 0},
        CastCase{"nothing_to_hit", {0.f, -6.f, 0.f}, {0.f, 1.f, 0.f}, 3, false, false, 0, false, 0, 0},
        CastCase{"straight_to_ceiling", {0.f, -6.f, 0.f}, {0.f, 1.f, 0.f}, 3, false, true, 1, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The hits climb from -2.8 to 3.59 to 9.98, and the last one just fits under the wall ends at y
// 10. A taller start or a shorter wall would lose the third point.
TEST_F(ShootingTest, BounceRestartsJustInsideTheWall) {
    BuildWalls(false);
    // 45 degrees: each crossing of the 6.4 wide field climbs 6.4, less the 0.01 restart.
    auto pts = shooter->GetRenderPoints({0.f, -6.f, 0.f}, {1.f, 1.f, 0.f}, 0.f, 2);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_NEAR(pts[0].x, kWallX, 1e-4f);
    EXPECT_NEAR(pts[0].y, -6.f + kWallX, 1e-4f);
    EXPECT_NEAR(pts[1].x, -kWallX, 1e-4f);
    EXPECT_NEAR(pts[1].y, pts[0].y + (2 * kWallX - 0.01f), 1e-3f);
    EXPECT_NEAR(pts[2].y, pts[1].y + (2 * kWallX - 0.01f), 1e-3f);
}

// The flag compares a cast with the one before it. The first cast has no predecessor, so it is
// false; the second is tilted slightly but still strikes the same bubble.
TEST_F(ShootingTest, SameBubbleIsNoticed) {
    BuildWalls();
    BoardBubble(BubbleType::Blue, {0.f, 3.f, 0.f});
    shooter->GetRenderPoints({0.f, -6.f, 0.f}, {0.f, 1.f, 0.f}, 0.f, 3);
    EXPECT_FALSE(shooter->isCastASameBubble);
    shooter->GetRenderPoints({0.f, -6.f, 0.f}, {0.01f, 1.f, 0.f}, 0.f, 3);
    EXPECT_TRUE(shooter->isCastASameBubble);
}

TEST_F(ShootingTest, ReleaseFiresTheFrontAlongTheLine) {
    BuildWalls();
    BubbleT* target = BoardBubble(BubbleType::Blue, {0.f, 3.f, 0.f});
    (void)target;
    StartBattle(10);
    // Keeps the landed bubble alive, since its cell and position are read after the hand-over.
    shotBoard->popOnEnter = false;
    // Taken before the drag because place 0 is already empty once the shot is released.
    engine::Ref<BubbleT> loaded = Battle::PlayerBubbles::LoadedBubble(launcher->Place(0));
    ASSERT_TRUE((loaded.Get() != nullptr));
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    // The shot is paid for at release, while the bubble is still in the air, not on landing.
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
    EXPECT_EQ(launcher->Place(0), nullptr);
    ASSERT_FALSE(tasks.empty());
    EXPECT_EQ(tasks.back(), (std::pair<int, int>{8, 0}));  // Reflect, no bounce
    EXPECT_GT(Battle::Animation::playingAnimCount, 0);      // the flight holds the mask
    ASSERT_TRUE(eng.StepUntil([&] { return !shotBoard->entered.empty(); }, 120));
    ASSERT_TRUE((loaded.Get() != nullptr));
    EXPECT_EQ(shotBoard->entered[0], loaded);
    // The bubble carries the scripted cell, which shows that the answer given while aiming is what
    // the landing uses.
    EXPECT_EQ(loaded->Info.mapPos, shotBoard->bubbleCell);
    EXPECT_NEAR(loaded->GetTransform().Position().y, shotBoard->enteredAt[0].y, 1e-4f);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    EXPECT_EQ(shooter->lineRenderer->PositionCount(), 0);
    EXPECT_FALSE(shooter->isAiming);
}

TEST_F(ShootingTest, FlightTimeIsPathLengthOverSpeed) {
    BuildWalls();
    BoardBubble(BubbleType::Blue, {0.f, 3.f, 0.f});
    StartBattle(10);
    shotBoard->popOnEnter = false;
    // The hit is at y 3 - radius; the fake lands half a unit below it.
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 1);
    // Read right after the release frame, in which the flight began. The tolerance of two frames
    // at 60 per second covers that frame and the one that notices the landing.
    const double started = engine::Time::TimeSinceStart();
    ASSERT_TRUE(eng.StepUntil([&] { return !shotBoard->entered.empty(); }, 120));
    // The shot goes straight up, so the difference in y is the whole path. With several segments
    // their lengths would have to be summed.
    const float length = shotBoard->enteredAt[0].y - kFront.y;
    EXPECT_NEAR(engine::Time::TimeSinceStart() - started, length / shooter->speed, 2.0 / 60.0);
}

// A release without a target ends the aim and costs nothing: the count and the loaded front bubble
// both stay.
TEST_F(ShootingTest, ReleaseWithoutTargetFiresNothing) {
    BuildWalls(false);  // no ceiling, no bubble: the rays run out
    StartBattle(10);
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
    EXPECT_NE(launcher->Place(0), nullptr);
    EXPECT_FALSE(shooter->isAiming);
    eng.StepMs(500);
    EXPECT_TRUE(shotBoard->entered.empty());
}

TEST_F(ShootingTest, TargetOfAnEarlierFrameDoesNotFire) {
    BuildWalls(false);
    BoardBubble(BubbleType::Blue, {0.f, 3.f, 0.f});
    StartBattle(10);
    // Held on the bubble (a target), released at 45 degrees: the bounces run out.
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 0);
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
    // Time for the first shot to land. The fake board does not broadcast PlayEnd, so the test ends
    // the turn itself to get the front place filled again.
    eng.StepMs(800);
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);  // the turn ends: refill
    eng.StepMs(400);
    Inject(engine::PointerPhase::Down, {0.f, 0.f, 0.f});
    eng.Step(2);
    EXPECT_TRUE(shooter->LastCastFoundTarget());
    // From the front at (0, -6) this point lies at 45 degrees. The release frame casts again from
    // its own position, and that result decides, not the target found while the pointer was held.
    Inject(engine::PointerPhase::Up, {1.f, -5.f, 0.f});
    eng.Step(1);
    EXPECT_FALSE(shooter->LastCastFoundTarget());
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
    EXPECT_NE(launcher->Place(0), nullptr);
}

// The release point is 3 right of and 0.5 below the front, about -9.5 degrees against a lower
// limit of 10. Such a release hides the line but keeps isAiming set, so the next drag can still
// fire.
TEST_F(ShootingTest, OutOfRangeReleaseWaitsForAnInRangeOne) {
    BuildWalls();
    StartBattle(10);
    Drag({0.f, 0.f, 0.f}, {3.f, -6.5f, 0.f});  // below the launcher: out of range
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
    EXPECT_TRUE(shooter->isAiming);
    EXPECT_EQ(shooter->lineRenderer->PositionCount(), 0);
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
}

// Pressing at (1, -3) gives the direction (1, 3), the one-bounce path of the cast table. The line
// holds the start plus two hits, and dots 0 to 2 match those three points; the second child of the
// last dot stays off.
TEST_F(ShootingTest, HeldAimDrawsLineDotsAndPreview) {
    BuildWalls();
    StartBattle(10);
    Inject(engine::PointerPhase::Down, {1.f, -3.f, 0.f});
    eng.Step(2);
    EXPECT_EQ(shooter->lineRenderer->PositionCount(), 3);  // launcher, wall, ceiling
    EXPECT_TRUE(shooter->bubblePrePos->IsActiveSelf());
    EXPECT_TRUE(shooter->rayDots[2]->IsActiveSelf());
    EXPECT_FALSE(shooter->rayDots[3]->IsActiveSelf());
    EXPECT_FALSE(shooter->rayDots[2]->GetTransform().GetChild(1).GetGameObject().IsActiveSelf());
    Inject(engine::PointerPhase::Up, {1.f, -3.f, 0.f});
    eng.Step(1);
    EXPECT_EQ(tasks.back(), (std::pair<int, int>{8, 1}));  // Reflect with a bounce
}

TEST_F(ShootingTest, FailedFlightClosesTheMaskAndGivesTheShotBack) {
    BuildWalls();
    StartBattle(10);
    // EnterPlayerTurn now throws, which stands for a turn that fails after the count has already
    // dropped to 9.
    shotBoard->throwOnEnter = true;
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_EQ(launcher->CurrentBubbles(), 9);
    ASSERT_TRUE(eng.StepUntil([&] { return Battle::Animation::playingAnimCount == 0; }, 120));
    // The mask closes first; the extra time lets the returned shot show up in the front place.
    eng.StepMs(400);
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
    EXPECT_NE(launcher->Place(0), nullptr);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
}

TEST_F(ShootingTest, BubbleLostInFlightClosesTheMask) {
    BuildWalls();
    StartBattle(10);
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    ASSERT_EQ(bubbleContainer->GetTransform().ChildCount(), 1);
    // The flying shot is the sole child of the container, so this removes it in mid-air.
    engine::Destroy(bubbleContainer->GetTransform().GetChild(0).GetGameObject());
    // The flight to the ceiling is 11 units at speed 20, or 0.55 s, so a bubble still alive would
    // have landed by now.
    eng.StepMs(600);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    EXPECT_TRUE(shotBoard->entered.empty());
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
}

TEST_F(ShootingTest, OpenMaskBlocksAiming) {
    BuildWalls();
    StartBattle(10);
    anim->OpenMask();
    Drag({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_EQ(launcher->CurrentBubbles(), 10);
    // Balances the OpenMask above, so the test leaves no mask open.
    anim->HideMask();
}

TEST_F(ShootingTest, FingerHintOnLevelTwoHidesOnPress) {
    // Replaces the level 7 of SetUp before the battle starts and before the guide is asked for.
    Common::Global::BattleData::levelId = 2;
    auto& finger = engine::GameObject::Create("Finger");
    shooter->newbieFinger = &finger;
    BuildWalls();
    StartBattle(10);
    shooter->StartNewbieGuide();
    EXPECT_TRUE(finger.IsActiveSelf());
    // No release is sent, so the press by itself has to hide the hint.
    Inject(engine::PointerPhase::Down, {0.f, 0.f, 0.f});
    eng.Step(1);
    EXPECT_FALSE(finger.IsActiveSelf());
}

}  // namespace
}  // namespace shooting_test
