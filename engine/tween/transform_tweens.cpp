/*
 * Builds tweens that read and write a Transform through a pair of getter and setter closures. Each
 * builder wraps such a pair in a tween value, either the shared LerpValue or one of the segment,
 * path and jump classes defined here, passes it to MakeTweener and tags the result with the
 * object's id. The value classes defined here capture the current state in Start, and Apply works
 * from it, so Start has to come first. The closures hold a plain Transform pointer and do not keep
 * the transform alive. The id tag is what KillTweens and CompleteTweens search by.
 */
#include "engine/tween/transform_tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/random.h"
#include "engine/object/game_object.h"

namespace engine {
namespace {

ObjectId TargetOf(Transform& t) { return t.GetGameObject().GetObjectId(); }

// Callers spell out V, as in ToWith<Vec3>, because it cannot be deduced from a lambda passed as
// std::function. The optional adjust receives start and end by reference and may rewrite the end
// once the start is known.
template <class V>
Tween ToWith(Transform& t, std::function<V()> get, std::function<void(V)> set, V end, float duration,
             typename detail::LerpValue<V>::Adjust adjust = {}) {
    Tween tw = detail::MakeTweener(
        std::make_unique<detail::LerpValue<V>>(std::move(get), std::move(set), end, std::move(adjust)), duration);
    tw.SetTarget(TargetOf(t));
    return tw;
}

// ---- offsets in timed segments (punch, shake) ----

float LengthOf(float v) { return std::fabs(v); }
// The float and Vec3 overloads of LengthOf and ClampMagnitude let PunchOffsets serve positions,
// scales and angles with one body.
float LengthOf(Vec3 v) { return v.Length(); }
// Shortens but never lengthens, and a zero vector comes back unchanged without a division by its
// length.
Vec3 ClampMagnitude(Vec3 v, float max) {
    float len = v.Length();
    return len > max && len > 0.f ? v * (max / len) : v;
}
// Needs max >= 0, as std::clamp requires its bounds in order; PunchOffsets passes strengths that
// stay at or above zero.
float ClampMagnitude(float v, float max) { return std::clamp(v, -max, max); }

// Goes from the start through start + offsets[i] in turn; segment i takes shares[i] of the
// duration, with the tween's ease inside each segment.
template <class V>
class SegmentsValue final : public detail::TweenValue {
public:
    // Turns relative shares into cumulative end points scaled to 1: shares 0.25, 0.5, 0.75, 1
    // become ends 0.1, 0.3, 0.6, 1. Offsets and shares must have the same, nonzero length, since
    // Apply indexes both without checking. If the shares add up to zero, the divisor is 1.
    SegmentsValue(std::function<V()> get, std::function<void(V)> set, std::vector<V> offsets, std::vector<float> shares)
        : get_(std::move(get)), set_(std::move(set)), offsets_(std::move(offsets)), ends_(shares.size()) {
        float sum = 0.f;
        for (size_t i = 0; i < shares.size(); ++i) {
            sum += shares[i];
            ends_[i] = sum;
        }
        for (float& e : ends_) e /= sum > 0.f ? sum : 1.f;
    }
    // Offsets are relative to this value, so they can be worked out before the start is known.
    void Start() override { start_ = get_(); }
    // Finds the segment holding raw and eases inside it, not over the whole tween. With ends 0.1,
    // 0.3, 0.6, 1, raw 0.2 falls halfway through segment 1.
    void Apply(float raw, const detail::EaseSpec& ease, int) override {
        // The search stops at the last segment, so a raw value past the final end through rounding
        // still has a valid index.
        size_t i = 0;
        while (i + 1 < ends_.size() && raw > ends_[i]) ++i;
        float begin = i == 0 ? 0.f : ends_[i - 1];
        float span = ends_[i] - begin;
        // A segment of no length counts as finished, which avoids dividing by zero.
        float local = span > 0.f ? std::clamp((raw - begin) / span, 0.f, 1.f) : 1.f;
        // Segment 0 leaves from a zero offset, that is, from the start value itself.
        V from = i == 0 ? V{} : offsets_[i - 1];
        V to = offsets_[i];
        float e = ease(local);
        set_(start_ + from + (to - from) * e);
    }

private:
    std::function<V()> get_;
    std::function<void(V)> set_;
    std::vector<V> offsets_;
    // Share of the duration at which each segment ends, in rising order.
    std::vector<float> ends_;
    V start_{};
};

// Swings per second times seconds, rounded down: 10 over 0.25 s gives 2. The minimum of 2 leaves
// room for one swing out and one segment back to the start.
int Iterations(int vibrato, float duration) {
    int n = static_cast<int>(static_cast<float>(vibrato) * duration);
    return n < 2 ? 2 : n;
}

// A punch: out, back past the start by elasticity, shrinking to zero.
template <class V>
void PunchOffsets(V direction, float duration, int vibrato, float elasticity, std::vector<V>& offsets,
                  std::vector<float>& shares) {
    // With direction 8, n = 4 and elasticity 0.5, strength drops by 2 per segment and the offsets
    // are 8, -3, 4, 0. Elasticity 0 makes the odd segments return just to the start instead of
    // passing it.
    elasticity = std::clamp(elasticity, 0.f, 1.f);
    float strength = LengthOf(direction);
    int n = Iterations(vibrato, duration);
    float decay = strength / static_cast<float>(n);
    offsets.resize(n);
    shares.resize(n);
    for (int i = 0; i < n; ++i) {
        // Later segments get longer shares, so the swings slow down as they shrink. These do not
        // add up to 1; SegmentsValue scales them.
        shares[i] = static_cast<float>(i + 1) / static_cast<float>(n);
        if (i < n - 1) {
            if (i == 0) offsets[i] = direction;
            else if (i % 2 != 0) offsets[i] = -ClampMagnitude(direction, strength * elasticity);
            else offsets[i] = ClampMagnitude(direction, strength);
        } else {
            // The last offset is zero so the tween ends where it began.
            offsets[i] = V{};
        }
        strength -= decay;
    }
}

// A shake in the xy plane.
void ShakeOffsets(float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut, std::vector<Vec3>& offsets,
                  std::vector<float>& shares) {
    // All random numbers are drawn here, when the tween is built, so Apply replays a fixed list. A
    // call uses n - 1 draws, one for the first angle and one for each later moving segment;
    // changing that shifts the sequence for other users of Random.
    int n = Iterations(vibrato, duration);
    float magnitude = 1.f;
    float decay = magnitude / static_cast<float>(n);
    offsets.resize(n);
    shares.resize(n);
    float angle = Random::Range(0.f, 360.f);
    for (int i = 0; i < n; ++i) {
        // A fading shake slows down like a punch, while a steady one gives each segment equal
        // time.
        shares[i] = fadeOut ? static_cast<float>(i + 1) / static_cast<float>(n) : 1.f;
        if (i < n - 1) {
            // Turns to the opposite side and strays by up to randomness: from 30 degrees with
            // randomness 90, the next angle lies between -240 and -60. The angle may leave 0..360,
            // which cos and sin accept.
            if (i > 0) angle = angle - 180.f + Random::Range(-randomness, randomness);
            float rad = angle * kDeg2Rad;
            // The z offset is zero whatever strength.z holds.
            offsets[i] = Vec3(std::cos(rad) * strength.x, std::sin(rad) * strength.y, 0.f) * magnitude;
            // Falls after use, so with n = 5 the moving segments have magnitudes 1, 0.8, 0.6 and
            // 0.4 before the final return.
            if (fadeOut) magnitude -= decay;
        } else {
            offsets[i] = Vec3{};
        }
    }
}

// Shared last step of punches and shakes. The offsets and shares must come from the same
// PunchOffsets or ShakeOffsets call so that their lengths agree.
template <class V>
Tween SegmentTween(Transform& t, std::function<V()> get, std::function<void(V)> set, std::vector<V> offsets,
                   std::vector<float> shares, float duration) {
    Tween tw = detail::MakeTweener(
        std::make_unique<SegmentsValue<V>>(std::move(get), std::move(set), std::move(offsets), std::move(shares)),
        duration);
    tw.SetTarget(TargetOf(t));
    return tw;
}

// ---- paths ----

Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    // Passes through p1 at u = 0 and p2 at u = 1; p0 and p3 just shape the direction at those
    // ends.
    float u2 = u * u;
    float u3 = u2 * u;
    return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) *
           0.5f;
}

// A path flattened into straight pieces with running lengths. Looking points up by length rather
// than by curve parameter gives even speed, however unevenly the waypoints are spaced.
struct Polyline {
    std::vector<Vec3> samples;
    std::vector<float> lengths;        // cumulative, per sample
    std::vector<float> waypointAt;     // cumulative length at each path point
    float total = 0.f;

    void Build(const std::vector<Vec3>& pts, PathType type, int resolution) {
        samples.clear();
        lengths.clear();
        waypointAt.clear();
        // With no points there are no samples, and At returns a default Vec3.
        if (pts.empty()) return;
        // Resolution is a divisor and a sample count below, so it must be at least 1.
        resolution = std::max(resolution, 1);
        samples.push_back(pts[0]);
        waypointAt.push_back(0.f);
        size_t n = pts.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            if (type == PathType::Linear) {
                samples.push_back(pts[i + 1]);
            } else {
                // The first and last segments lack an outer neighbour, so one is made by
                // mirroring: points at x = 0 and x = 10 give -10 before the first. Being inside
                // this loop means at least two points exist.
                Vec3 p0 = i > 0 ? pts[i - 1] : pts[0] * 2.f - pts[1];
                Vec3 p3 = i + 2 < n ? pts[i + 2] : pts[n - 1] * 2.f - pts[n - 2];
                // Starts at 1 because the sample at 0 is already there as the end of the previous
                // segment.
                for (int k = 1; k <= resolution; ++k) {
                    samples.push_back(CatmullRom(p0, pts[i], pts[i + 1], p3, static_cast<float>(k) / resolution));
                }
            }
            waypointAt.push_back(-1.f);  // filled below
        }
        lengths.resize(samples.size());
        lengths[0] = 0.f;
        for (size_t i = 1; i < samples.size(); ++i) lengths[i] = lengths[i - 1] + Vec3::Distance(samples[i - 1], samples[i]);
        total = lengths.back();
        size_t perSegment = type == PathType::Linear ? 1 : static_cast<size_t>(resolution);
        // Replaces the placeholders. Each segment adds perSegment samples, so at resolution 10
        // waypoint 2 sits at sample 20.
        for (size_t i = 1; i < waypointAt.size(); ++i) waypointAt[i] = lengths[i * perSegment];
    }

    Vec3 At(float share) const {
        if (samples.empty()) return {};
        // Covers a single point and points that all coincide, where there is no length to measure
        // along.
        if (samples.size() == 1 || total <= 0.f) return share < 1.f ? samples.front() : samples.back();
        // Clamped, so an ease that overshoots holds at the ends of the path instead of leaving it.
        float d = std::clamp(share, 0.f, 1.f) * total;
        // Finds the first sample beyond d, so d lies between samples i - 1 and i. With lengths 0,
        // 3, 7 and d = 5, i is 2 and u is 0.5. Repeated samples of equal length are skipped, and d
        // equal to the total finds none, which means the last sample.
        auto it = std::upper_bound(lengths.begin(), lengths.end(), d);
        if (it == lengths.end()) return samples.back();
        size_t i = static_cast<size_t>(it - lengths.begin());
        if (i == 0) return samples.front();
        float seg = lengths[i] - lengths[i - 1];
        float u = seg > 0.f ? (d - lengths[i - 1]) / seg : 1.f;
        return Vec3::Lerp(samples[i - 1], samples[i], u);
    }
};

class PathValue final : public detail::TweenValue {
public:
    PathValue(std::function<Vec3()> get, std::function<void(Vec3)> set, std::vector<Vec3> waypoints, PathType type,
              int resolution, std::function<void(int)> onWaypoint)
        : get_(std::move(get)),
          set_(std::move(set)),
          waypoints_(std::move(waypoints)),
          type_(type),
          resolution_(resolution),
          onWaypoint_(std::move(onWaypoint)) {}

    // The path is built here and not in the constructor because its first point is the position at
    // this moment. That puts waypoints_[i] at path index i + 1, the number onWaypoint receives.
    void Start() override {
        std::vector<Vec3> pts;
        pts.reserve(waypoints_.size() + 1);
        pts.push_back(get_());
        pts.insert(pts.end(), waypoints_.begin(), waypoints_.end());
        line_.Build(pts, type_, resolution_);
    }
    // The ease covers the whole path, so speed is even just under a linear ease. The position is
    // set before the callbacks run, so they see the new one.
    void Apply(float raw, const detail::EaseSpec& ease, int) override {
        float share = ease(raw);
        set_(line_.At(share));
        if (!onWaypoint_) return;
        float d = std::clamp(share, 0.f, 1.f) * line_.total;
        int reached = 0;
        // Keeps the highest index whose length is within d. The small tolerance absorbs rounding,
        // and at raw 1 the last waypoint counts regardless of it.
        for (size_t i = 0; i < line_.waypointAt.size(); ++i) {
            if (line_.waypointAt[i] <= d + 1e-5f || (raw >= 1.f && i + 1 == line_.waypointAt.size())) reached = static_cast<int>(i);
        }
        if (reached == last_) return;
        // Every waypoint passed since the last update, in order (backwards too).
        int step = reached > last_ ? 1 : -1;
        auto callback = onWaypoint_;
        // Going from 1 to 3 in one update reports 2 and 3; going back from 3 to 1 reports 2 and 1.
        // The first update begins at 0, because last_ is still -1.
        for (int i = last_ < 0 ? 0 : last_ + step; step > 0 ? i <= reached : i >= reached; i += step) callback(i);
        last_ = reached;
    }

private:
    std::function<Vec3()> get_;
    std::function<void(Vec3)> set_;
    std::vector<Vec3> waypoints_;
    PathType type_;
    int resolution_;
    std::function<void(int)> onWaypoint_;
    Polyline line_;
    // Path index reported last; -1 means none yet.
    int last_ = -1;
};

Tween PathTween(Transform& t, bool local, std::vector<Vec3> waypoints, float duration, PathType type, int resolution,
                std::function<void(int)> onWaypoint) {
    Transform* tp = &t;
    // Both branches are wrapped in std::function because two different lambdas have no common type
    // for the conditional operator. The getter and setter must use the same space, or the path
    // would start in the wrong place.
    std::function<Vec3()> get = local ? std::function<Vec3()>([tp] { return tp->LocalPosition(); })
                                      : std::function<Vec3()>([tp] { return tp->Position(); });
    std::function<void(Vec3)> set = local ? std::function<void(Vec3)>([tp](Vec3 p) { tp->SetLocalPosition(p); })
                                          : std::function<void(Vec3)>([tp](Vec3 p) { tp->SetPosition(p); });
    Tween tw = detail::MakeTweener(std::make_unique<PathValue>(std::move(get), std::move(set), std::move(waypoints), type,
                                                               resolution, std::move(onWaypoint)),
                                   duration);
    tw.SetTarget(TargetOf(t));
    return tw;
}

// Straight to the end in x and z, hopping in y.
class JumpValue final : public detail::TweenValue {
public:
    // At least one jump, so Apply always has two half hops to index.
    JumpValue(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float power, int jumps)
        : get_(std::move(get)), set_(std::move(set)), end_(end), power_(power), jumps_(std::max(jumps, 1)) {}
    void Start() override { start_ = get_(); }
    void Apply(float raw, const detail::EaseSpec& ease, int) override {
        float s = ease(raw);
        Vec3 p = Vec3::Lerp(start_, end_, s);
        // Each hop is an OutQuad rise and its mirror.
        float phase = std::clamp(s, 0.f, 1.f) * static_cast<float>(jumps_ * 2);
        // At s = 1 the phase equals the number of halves; capping the index keeps it in the last
        // one, where u = 1 mirrors to 0 and the jump lands with no extra height. With 2 jumps, s =
        // 0.375 gives phase 1.5, a falling half at u = 0.5, and 0.75 of the power.
        int half = std::min(static_cast<int>(phase), jumps_ * 2 - 1);
        float u = phase - static_cast<float>(half);
        if (half % 2 == 1) u = 1.f - u;
        // Added on top of the straight line, so hops are measured from the sloping path between
        // start and end height.
        p.y += power_ * EvaluateEase(Ease::OutQuad, u);
        set_(p);
    }

private:
    std::function<Vec3()> get_;
    std::function<void(Vec3)> set_;
    Vec3 start_{};
    Vec3 end_;
    float power_;
    int jumps_;
};

// The end is read in the space chosen by local, matching the getter and setter.
Tween JumpTween(Transform& t, bool local, Vec3 end, float power, int jumps, float duration) {
    Transform* tp = &t;
    std::function<Vec3()> get = local ? std::function<Vec3()>([tp] { return tp->LocalPosition(); })
                                      : std::function<Vec3()>([tp] { return tp->Position(); });
    std::function<void(Vec3)> set = local ? std::function<void(Vec3)>([tp](Vec3 p) { tp->SetLocalPosition(p); })
                                          : std::function<void(Vec3)>([tp](Vec3 p) { tp->SetPosition(p); });
    Tween tw = detail::MakeTweener(std::make_unique<JumpValue>(std::move(get), std::move(set), end, power, jumps), duration);
    tw.SetTarget(TargetOf(t));
    return tw;
}

float ShortestEnd(float start, float end) {
    float diff = std::fmod(end - start, 360.f);
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    return start + diff;
}

Tween RotateTween(Transform& t, bool local, float endZ, float duration, RotateMode mode) {
    Transform* tp = &t;
    std::function<float()> get = local ? std::function<float()>([tp] { return tp->LocalEulerZ(); })
                                       : std::function<float()>([tp] { return tp->EulerZ(); });
    std::function<void(float)> set = local ? std::function<void(float)>([tp](float z) { tp->SetLocalEulerZ(z); })
                                           : std::function<void(float)>([tp](float z) { tp->SetEulerZ(z); });
    // Stays empty for FastBeyond360, which uses the end angle as given. The other modes need the
    // start angle, so they work through this hook: LocalAxisAdd from 30 with end 90 goes to 120.
    detail::LerpValue<float>::Adjust adjust;
    if (mode == RotateMode::Fast) adjust = [](float& start, float& end) { end = ShortestEnd(start, end); };
    if (mode == RotateMode::LocalAxisAdd) adjust = [](float& start, float& end) { end = start + end; };
    return ToWith<float>(t, std::move(get), std::move(set), endZ, duration, std::move(adjust));
}

}  // namespace

Tween TweenMove(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return ToWith<Vec3>(t, [tp] { return tp->Position(); }, [tp](Vec3 p) { tp->SetPosition(p); }, end, duration);
}
Tween TweenMoveX(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->Position().x; },
        [tp](float x) {
            Vec3 p = tp->Position();
            p.x = x;
            tp->SetPosition(p);
        },
        end, duration);
}
Tween TweenMoveY(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->Position().y; },
        [tp](float y) {
            Vec3 p = tp->Position();
            p.y = y;
            tp->SetPosition(p);
        },
        end, duration);
}
Tween TweenLocalMove(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return ToWith<Vec3>(t, [tp] { return tp->LocalPosition(); }, [tp](Vec3 p) { tp->SetLocalPosition(p); }, end,
                        duration);
}
// Local counterpart of TweenMoveX; it also rereads the other axes on each write, so they may
// change while it runs.
Tween TweenLocalMoveX(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->LocalPosition().x; },
        [tp](float x) {
            Vec3 p = tp->LocalPosition();
            p.x = x;
            tp->SetLocalPosition(p);
        },
        end, duration);
}
Tween TweenLocalMoveY(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->LocalPosition().y; },
        [tp](float y) {
            Vec3 p = tp->LocalPosition();
            p.y = y;
            tp->SetLocalPosition(p);
        },
        end, duration);
}

Tween TweenScale(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return ToWith<Vec3>(t, [tp] { return tp->LocalScale(); }, [tp](Vec3 s) { tp->SetLocalScale(s); }, end, duration);
}
// Sets all three axes, z included.
Tween TweenScale(Transform& t, float end, float duration) { return TweenScale(t, Vec3(end, end, end), duration); }
// Leaves y and z as they are at each write, so it can run beside TweenScaleY.
Tween TweenScaleX(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->LocalScale().x; },
        [tp](float x) {
            Vec3 s = tp->LocalScale();
            s.x = x;
            tp->SetLocalScale(s);
        },
        end, duration);
}
Tween TweenScaleY(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return ToWith<float>(
        t, [tp] { return tp->LocalScale().y; },
        [tp](float y) {
            Vec3 s = tp->LocalScale();
            s.y = y;
            tp->SetLocalScale(s);
        },
        end, duration);
}

Tween TweenRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return RotateTween(t, false, endEuler.z, duration, mode);
}
Tween TweenLocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return RotateTween(t, true, endEuler.z, duration, mode);
}

// Works in local space, so the punch follows a moving parent.
Tween TweenPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    std::vector<Vec3> offsets;
    std::vector<float> shares;
    PunchOffsets(punch, duration, vibrato, elasticity, offsets, shares);
    Transform* tp = &t;
    return SegmentTween<Vec3>(t, [tp] { return tp->LocalPosition(); }, [tp](Vec3 p) { tp->SetLocalPosition(p); },
                              std::move(offsets), std::move(shares), duration);
}
// The punch is added to the scale, not multiplied: 0.2 on a scale of 1 swings out to 1.2.
Tween TweenPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    std::vector<Vec3> offsets;
    std::vector<float> shares;
    PunchOffsets(punch, duration, vibrato, elasticity, offsets, shares);
    Transform* tp = &t;
    return SegmentTween<Vec3>(t, [tp] { return tp->LocalScale(); }, [tp](Vec3 s) { tp->SetLocalScale(s); },
                              std::move(offsets), std::move(shares), duration);
}
// Uses z alone, as a signed angle: a punch of -30 turns to -30 first and then swings back to the
// positive side.
Tween TweenPunchRotation(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    std::vector<float> offsets;
    std::vector<float> shares;
    PunchOffsets(punch.z, duration, vibrato, elasticity, offsets, shares);
    Transform* tp = &t;
    return SegmentTween<float>(t, [tp] { return tp->LocalEulerZ(); }, [tp](float z) { tp->SetLocalEulerZ(z); },
                               std::move(offsets), std::move(shares), duration);
}

// One strength for every axis, though ShakeOffsets leaves z unmoved.
Tween TweenShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return TweenShakePosition(t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tween TweenShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    std::vector<Vec3> offsets;
    std::vector<float> shares;
    ShakeOffsets(duration, strength, vibrato, randomness, fadeOut, offsets, shares);
    Transform* tp = &t;
    return SegmentTween<Vec3>(t, [tp] { return tp->LocalPosition(); }, [tp](Vec3 p) { tp->SetLocalPosition(p); },
                              std::move(offsets), std::move(shares), duration);
}
Tween TweenShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    std::vector<Vec3> offsets;
    std::vector<float> shares;
    ShakeOffsets(duration, Vec3(strength, strength, 0.f), vibrato, randomness, fadeOut, offsets, shares);
    Transform* tp = &t;
    return SegmentTween<Vec3>(t, [tp] { return tp->LocalScale(); }, [tp](Vec3 s) { tp->SetLocalScale(s); },
                              std::move(offsets), std::move(shares), duration);
}
Tween TweenShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    std::vector<Vec3> planar;
    std::vector<float> shares;
    ShakeOffsets(duration, Vec3(strength, strength, 0.f), vibrato, randomness, fadeOut, planar, shares);
    std::vector<float> offsets(planar.size());
    // Takes the x part of each planar offset as an angle. It is strength times a cosine, so swings
    // vary in size with the random direction and never exceed the strength.
    for (size_t i = 0; i < planar.size(); ++i) offsets[i] = planar[i].x;
    Transform* tp = &t;
    return SegmentTween<float>(t, [tp] { return tp->LocalEulerZ(); }, [tp](float z) { tp->SetLocalEulerZ(z); },
                               std::move(offsets), std::move(shares), duration);
}

Tween TweenPath(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type, int resolution,
             std::function<void(int)> onWaypoint) {
    return PathTween(t, false, std::move(waypoints), duration, type, resolution, std::move(onWaypoint));
}
Tween TweenLocalPath(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type, int resolution,
                  std::function<void(int)> onWaypoint) {
    return PathTween(t, true, std::move(waypoints), duration, type, resolution, std::move(onWaypoint));
}

Tween TweenJump(Transform& t, Vec3 end, float jumpPower, int numJumps, float duration) {
    return JumpTween(t, false, end, jumpPower, numJumps, duration);
}
Tween TweenLocalJump(Transform& t, Vec3 end, float jumpPower, int numJumps, float duration) {
    return JumpTween(t, true, end, jumpPower, numJumps, duration);
}

// Uses the same id the builders set, so move, scale and rotation tweens of this object are matched
// together.
int KillTweens(Transform& t, bool complete) { return TweenManager::Kill(TargetOf(t), complete); }
int CompleteTweens(Transform& t) { return TweenManager::Complete(TargetOf(t)); }

// Samples the whole path again on each call, so the cost grows with points and resolution; drawing
// a long path point by point repeats that work.
Vec3 PathPoint(const std::vector<Vec3>& points, float s, PathType type, int resolution) {
    Polyline line;
    line.Build(points, type, resolution);
    return line.At(s);
}

}  // namespace engine
