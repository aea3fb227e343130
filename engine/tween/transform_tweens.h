#pragma once
// Tween shortcuts for a Transform. Each tween targets the transform's
// GameObject: it dies with it, and KillTweens(transform) / TweenManager::Kill(object) stop it.
// Rotation is the z angle in degrees, kept as given, so a tween to 720 turns twice.

#include <functional>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/transform.h"
#include "engine/tween/tween.h"

namespace engine {

enum class PathType { Linear, CatmullRom };

enum class RotateMode {
    Fast,           // the shortest way to the end angle (never more than 180 degrees)
    FastBeyond360,  // straight to the end value, whole turns included
    LocalAxisAdd,   // the end value is added to the current angle
};

Tween TweenMove(Transform& t, Vec3 end, float duration);
Tween TweenMoveX(Transform& t, float end, float duration);
Tween TweenMoveY(Transform& t, float end, float duration);
Tween TweenLocalMove(Transform& t, Vec3 end, float duration);
Tween TweenLocalMoveX(Transform& t, float end, float duration);
Tween TweenLocalMoveY(Transform& t, float end, float duration);

Tween TweenScale(Transform& t, Vec3 end, float duration);
Tween TweenScale(Transform& t, float end, float duration);
Tween TweenScaleX(Transform& t, float end, float duration);
Tween TweenScaleY(Transform& t, float end, float duration);

// Euler angles as in the game's calls; only z is used.
Tween TweenRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);

// Punches: out in the direction of `punch`, back and forth with `vibrato` swings per
// second that shrink to nothing, ending where they started. Elasticity 0..1 is how far
// each back swing goes past the start.
Tween TweenPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween TweenPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween TweenPunchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

// Shakes: random offsets in the xy plane, `vibrato` per second, each direction within
// `randomness` degrees of the reverse of the last, fading out unless fadeOut is false;
// ends where it started. Uses engine::Random.
Tween TweenShakePosition(Transform& t, float duration, float strength = 1.f, int vibrato = 10, float randomness = 90.f,
                      bool fadeOut = true);
Tween TweenShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.f,
                      bool fadeOut = true);
Tween TweenShakeScale(Transform& t, float duration, float strength = 1.f, int vibrato = 10, float randomness = 90.f,
                   bool fadeOut = true);
Tween TweenShakeRotation(Transform& t, float duration, float strength = 90.f, int vibrato = 10, float randomness = 90.f,
                      bool fadeOut = true);

// Moves through the waypoints at constant speed, starting from where the transform is when
// the tween starts. Catmull-Rom draws a smooth curve through them, `resolution` samples
// per segment. onWaypoint (may be empty) gets 0 at the start and i + 1 on reaching
// waypoints[i].
Tween TweenPath(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
             int resolution = 10, std::function<void(int)> onWaypoint = {});
Tween TweenLocalPath(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
                  int resolution = 10, std::function<void(int)> onWaypoint = {});

// Jumps to `end`: x and z move straight there while y makes numJumps hops of jumpPower
// on its way from the start y to the end y (the ease applies to the
// whole jump).
Tween TweenJump(Transform& t, Vec3 end, float jumpPower, int numJumps, float duration);
Tween TweenLocalJump(Transform& t, Vec3 end, float jumpPower, int numJumps, float duration);

// Kills (or completes) the tweens that target this transform's object.
int KillTweens(Transform& t, bool complete = false);
int CompleteTweens(Transform& t);

// The point at share s (0..1) of the length of a path through these points (no start
// point added). For tests and for drawing a path.
Vec3 PathPoint(const std::vector<Vec3>& points, float s, PathType type, int resolution = 10);

}  // namespace engine
