/*
 * Answers ray and overlap queries and reports trigger contacts from a snapshot of the registered
 * colliders. Sync reads their transforms, turns each shape into circles, segments or four-cornered
 * polygons, and files those in a uniform grid; queries sync when needed, then test only what the
 * visited cells hold. Step moves the bodies, syncs, sweeps their colliders to find touching pairs,
 * compares these with the pairs kept from the step before, and only then delivers enter and exit
 * notices. The lists, the grid and the contacts share one State, where registration order decides
 * ties.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"

namespace engine {

namespace {

enum class PrimKind : uint8_t { Circle, Segment, Poly };

// One piece of world geometry: a circle, a segment of an edge chain, or a box.
struct Prim {
    PrimKind kind = PrimKind::Circle;
    // Index into State::entries of the collider this piece came from. An edge chain yields several
    // prims with the same entry.
    uint32_t entry = 0;
    Vec2 a{};  // circle centre / segment start
    Vec2 b{};  // segment end
    float r = 0.f;
    // Index into State::polys, read only when kind is Poly.
    uint32_t poly = 0;
    // Axis-aligned bounds, filled in by AddPrim and used to choose grid cells.
    Vec2 min{}, max{};
};

struct Poly {
    Vec2 v[4];
    Vec2 n[4];  // outward unit normals of the edges v[i] -> v[i+1]
};

// One collider in the snapshot. Entries follow the order of State::registered, so a lower index
// means an earlier registration. Its prims are the primCount items starting at firstPrim.
struct Entry {
    Collider2D* collider = nullptr;
    Rigidbody2D* body = nullptr;  // active body it moves with, or null
    uint32_t firstPrim = 0;
    uint32_t primCount = 0;
    // Circle around the collider's bounds, which Step sweeps in place of the exact shape.
    Vec2 boundCenter{};
    float boundRadius = 0.f;
};

// Both ids in full, so a pair never matches a newer collider that reuses a slot.
struct PairKey {
    ObjectId a, b;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        uint64_t h = (uint64_t{k.a.index} << 32 | k.a.generation) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ ((uint64_t{k.b.index} << 32 | k.b.generation) + (h << 6) + (h >> 2)));
    }
};

// A pair found by Step. The references are resolved again at delivery, because a callback may have
// destroyed either collider by then.
struct Contact {
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    // True if the two overlap where the step ended, false if they only met along the way.
    bool overlapping = false;
};

struct CellRange {
    int x0, x1, y0, y1;
};

struct State {
    std::vector<Collider2D*> registered;
    std::vector<Rigidbody2D*> bodies;
    // Set alone, this rebuilds the shapes but keeps bodyOf. structureDirty is set together with it
    // whenever the set of colliders or bodies changes.
    bool dirty = true;            // poses must be read again
    bool structureDirty = true;   // colliders or bodies came or went: bodies must be looked up again
    int64_t syncedFrame = -1;
    std::vector<Rigidbody2D*> bodyOf;  // per registered collider, kept between pose syncs
    bool autoSync = false;
    bool startInColliders = true;
    bool hitTriggers = true;

    std::vector<Entry> entries;
    std::vector<Prim> prims;
    std::vector<Poly> polys;

    // Uniform grid over the prims' bounds, cells in compressed rows.
    Vec2 gridMin{};
    float cell = 1.f;
    float invCell = 1.f;
    // Zero means there is no grid, and the walks over cells return at once.
    int nx = 0;
    int ny = 0;
    // Has nx * ny + 1 items: cell c owns cellItems from cellStart[c] up to, but not including,
    // cellStart[c + 1].
    std::vector<uint32_t> cellStart;
    std::vector<uint32_t> cellItems;

    // For each prim, the number of the last query that looked at it. A prim listed in several
    // cells is thus tested once per query, without clearing a list of flags each time.
    std::vector<uint32_t> stamp;
    uint32_t stampNow = 0;
    std::vector<CellRange> ranges;  // scratch of BuildGrid
    std::vector<uint32_t> fill;     // scratch of BuildGrid

    // Pairs that overlapped at the end of the last Step. A pair in here gets no second Enter.
    std::unordered_map<PairKey, Contact, PairKeyHash> contacts;
};

// Never destroyed: colliders freed during static destruction still unregister.
State& S() {
    static State* s = new State;
    return *s;
}

constexpr float kEps = 1e-7f;

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Works like a projection clamped to the segment's ends, left squared to save the root. For p
// (7,4) and a segment from (0,0) to (4,0), u is 1.75, clamped to 1, and the result is 9 + 16 = 25.
float PointSegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.SqrLength();
    float u = len2 > 0.f ? std::clamp((p - a).Dot(ab) / len2, 0.f, 1.f) : 0.f;
    return (p - (a + ab * u)).SqrLength();
}

bool SegmentsIntersect(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    Vec2 r = p2 - p1, s = q2 - q1;
    float denom = r.Cross(s);
    Vec2 qp = q1 - p1;
    // Parallel segments report no crossing, even when they lie on one another.
    // SegmentSegmentDistanceSq still gets zero for those, from its endpoint distances.
    if (std::fabs(denom) < kEps) return false;
    float t = qp.Cross(s) / denom;
    float u = qp.Cross(r) / denom;
    return t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f;
}

// Two segments that do not cross are closest at an endpoint of one of them, so four point
// distances are enough.
float SegmentSegmentDistanceSq(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    if (SegmentsIntersect(p1, p2, q1, q2)) return 0.f;
    return std::min({PointSegmentDistanceSq(p1, q1, q2), PointSegmentDistanceSq(p2, q1, q2),
                     PointSegmentDistanceSq(q1, p1, p2), PointSegmentDistanceSq(q2, p1, p2)});
}

bool PointInPoly(const Poly& poly, Vec2 p) {
    for (int i = 0; i < 4; ++i) {
        if (poly.n[i].Dot(p - poly.v[i]) > 0.f) return false;
    }
    return true;
}

// With neither end inside, the segment can still pass right through the polygon. The edge
// distances catch that, since a crossed edge gives zero.
float SegmentPolyDistanceSq(const Poly& poly, Vec2 s, Vec2 e) {
    if (PointInPoly(poly, s) || PointInPoly(poly, e)) return 0.f;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i) best = std::min(best, SegmentSegmentDistanceSq(s, e, poly.v[i], poly.v[(i + 1) % 4]));
    return best;
}

// Does a circle moving from s to e touch the prim anywhere on the way (e == s: a plain overlap)?
bool SweptCircleHits(const State& st, const Prim& p, Vec2 s, Vec2 e, float r) {
    switch (p.kind) {
        case PrimKind::Circle: {
            float rr = r + p.r;
            return PointSegmentDistanceSq(p.a, s, e) < rr * rr;
        }
        case PrimKind::Segment:
            return SegmentSegmentDistanceSq(s, e, p.a, p.b) < r * r;
        case PrimKind::Poly:
            return SegmentPolyDistanceSq(st.polys[p.poly], s, e) < r * r;
    }
    return false;
}

// Ray against one prim. d is a unit vector; a hit needs 0 <= t <= maxT.
bool RayPrim(const State& st, const Prim& p, Vec2 o, Vec2 d, float maxT, float& tOut, Vec2& nOut) {
    switch (p.kind) {
        // Solves |m + d t| = r for the nearer root. From (0,0) along (1,0) to a circle of radius 1
        // at (5,0): c is 24, b is -5, disc is 1, so t is 4 and the normal (-1,0).
        case PrimKind::Circle: {
            Vec2 m = o - p.a;
            float c = m.SqrLength() - p.r * p.r;
            // A negative c means the ray starts inside. It then hits at distance zero, facing back
            // along the ray, or misses if the setting says so.
            if (c < 0.f) {
                if (!st.startInColliders) return false;
                tOut = 0.f;
                nOut = -d;
                return true;
            }
            float b = m.Dot(d);
            // The start is outside or on the rim and the ray points away from the centre.
            if (b > 0.f) return false;
            float disc = b * b - c;
            if (disc < 0.f) return false;
            float t = -b - std::sqrt(disc);
            // Rounding can leave a start on the rim slightly below zero.
            if (t < 0.f) t = 0.f;
            if (t > maxT) return false;
            tOut = t;
            Vec2 n = (o + d * t - p.a);
            nOut = p.r > 0.f ? n / p.r : -d;
            nOut = nOut.Normalized();
            return true;
        }
        case PrimKind::Segment: {
            Vec2 e = p.b - p.a;
            float denom = d.Cross(e);
            if (std::fabs(denom) < kEps) return false;  // parallel: a line seen edge-on is not hit
            Vec2 ao = p.a - o;
            // t runs along the ray and u along the segment. For a segment from (3,-1) to (3,1) and
            // a ray from (0,0) along (1,0), denom is 2, t is 6/2 = 3 and u is 1/2.
            float t = ao.Cross(e) / denom;
            float u = ao.Cross(d) / denom;
            if (t < 0.f || t > maxT || u < 0.f || u > 1.f) return false;
            Vec2 n = Vec2{-e.y, e.x}.Normalized();
            // A segment has no front side, so the normal is turned to face the ray's origin.
            if (n.Dot(d) > 0.f) n = -n;
            tOut = t;
            nOut = n;
            return true;
        }
        case PrimKind::Poly: {
            const Poly& poly = st.polys[p.poly];
            // Clips the ray against the four edge half-planes and keeps the part inside. For a box
            // spanning x 2 to 4 and y -1 to 1, a ray from (0,0) along (1,0) gets tEnter 2 from the
            // left edge and tExit 4 from the right one, so it hits at 2. Starting with tExit at
            // maxT makes a box beyond the ray's reach a miss.
            float tEnter = 0.f, tExit = maxT;
            int enterEdge = -1;
            for (int i = 0; i < 4; ++i) {
                float num = poly.n[i].Dot(poly.v[i] - o);
                float den = poly.n[i].Dot(d);
                if (std::fabs(den) < kEps) {
                    // Parallel to this edge and outside it, so the ray can never get in. Parallel
                    // and inside, the edge sets no limit.
                    if (num < 0.f) return false;
                    continue;
                }
                float t = num / den;
                // The normals point outward, so a negative den means the ray goes in through this
                // edge and a positive one that it goes out.
                if (den < 0.f) {
                    if (t > tEnter) {
                        tEnter = t;
                        enterEdge = i;
                    }
                } else {
                    tExit = std::min(tExit, t);
                }
                if (tEnter > tExit) return false;
            }
            // No edge was entered after t = 0, so the ray starts inside the box or on its border.
            if (enterEdge < 0) {
                if (!st.startInColliders) return false;
                tOut = 0.f;
                nOut = -d;
                return true;
            }
            tOut = tEnter;
            nOut = poly.n[enterEdge];
            return true;
        }
    }
    return false;
}

bool CircleOverlapsPrim(const State& st, const Prim& p, Vec2 c, float r) { return SweptCircleHits(st, p, c, c, r); }

bool PointInPrim(const State& st, const Prim& p, Vec2 q) {
    switch (p.kind) {
        case PrimKind::Circle: return (q - p.a).SqrLength() <= p.r * p.r;
        // A point practically never lies exactly on a line, so a squared distance of 1e-8 is
        // allowed, which is 1e-4 in length.
        case PrimKind::Segment: return PointSegmentDistanceSq(q, p.a, p.b) <= 1e-8f;
        case PrimKind::Poly: return PointInPoly(st.polys[p.poly], q);
    }
    return false;
}

Prim MakePrim(PrimKind kind, uint32_t entry, Vec2 a = {}, Vec2 b = {}, float r = 0.f) {
    Prim p;
    p.kind = kind;
    p.entry = entry;
    p.a = a;
    p.b = b;
    p.r = r;
    return p;
}

// Computes the bounds and stores the prim. Non-finite geometry is dropped, as it would spread into
// the extents of the whole grid; the collider then simply has fewer prims, or none.
void AddPrim(State& st, Prim p) {
    if (!Finite(p.a) || !Finite(p.b) || !std::isfinite(p.r)) return;  // a collapsed or broken transform
    switch (p.kind) {
        case PrimKind::Circle:
            p.min = {p.a.x - p.r, p.a.y - p.r};
            p.max = {p.a.x + p.r, p.a.y + p.r};
            break;
        case PrimKind::Segment:
            p.min = {std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y)};
            p.max = {std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y)};
            break;
        case PrimKind::Poly: {
            const Poly& poly = st.polys[p.poly];
            p.min = p.max = poly.v[0];
            for (const Vec2& v : poly.v) {
                p.min = {std::min(p.min.x, v.x), std::min(p.min.y, v.y)};
                p.max = {std::max(p.max.x, v.x), std::max(p.max.y, v.y)};
            }
            break;
        }
    }
    if (!Finite(p.min) || !Finite(p.max)) return;
    st.prims.push_back(p);
}

// Clamped as floats first: far-away coordinates must not overflow the int.
int CellOf(float v, float origin, float invCell, int n) {
    float f = std::floor((v - origin) * invCell);
    return static_cast<int>(std::clamp(f, 0.f, static_cast<float>(n - 1)));
}
int CellX(const State& st, float x) { return CellOf(x, st.gridMin.x, st.invCell, st.nx); }
int CellY(const State& st, float y) { return CellOf(y, st.gridMin.y, st.invCell, st.ny); }

void BuildGrid(State& st) {
    st.nx = st.ny = 0;
    st.cellStart.clear();
    st.cellItems.clear();
    // Stamps start at 0 and a query raises stampNow before using it, so 0 means not yet looked at.
    st.stamp.assign(st.prims.size(), 0);
    st.stampNow = 0;
    if (st.prims.empty()) return;
    Vec2 lo = st.prims[0].min, hi = st.prims[0].max;
    for (const Prim& p : st.prims) {
        lo = {std::min(lo.x, p.min.x), std::min(lo.y, p.min.y)};
        hi = {std::max(hi.x, p.max.x), std::max(hi.y, p.max.y)};
    }
    // The floor keeps the area above zero when the geometry is a single point or an axis-aligned
    // line.
    float w = std::max(hi.x - lo.x, 1e-3f), h = std::max(hi.y - lo.y, 1e-3f);
    // Aims at about one cell per prim within these limits. With 100 prims over 20 by 5 units, the
    // cell side is sqrt(100 / 100) = 1, giving 21 by 6 cells.
    float target = std::clamp(static_cast<float>(st.prims.size()), 16.f, 16384.f);
    float cell = std::sqrt(w * h / target);
    // Caps long, thin worlds: at 1000 by 0.001 units with few prims, the area alone gives a side
    // of 0.25 and some 4000 columns, while this line raises it to about 3.9.
    cell = std::max(cell, std::max(w, h) / 256.f);
    st.cell = cell;
    st.invCell = 1.f / cell;
    st.gridMin = lo;
    // The extra cell takes in the upper bound itself. As the side is at least 1/256 of the longer
    // extent, the count stays within 257.
    st.nx = std::clamp(static_cast<int>(w / cell) + 1, 1, 257);
    st.ny = std::clamp(static_cast<int>(h / cell) + 1, 1, 257);
    // Cell ranges once per prim; counting sort into compressed rows, reusing the buffers.
    st.ranges.resize(st.prims.size());
    st.cellStart.assign(static_cast<size_t>(st.nx * st.ny) + 1, 0);
    for (size_t i = 0; i < st.prims.size(); ++i) {
        const Prim& p = st.prims[i];
        CellRange r{CellX(st, p.min.x), CellX(st, p.max.x), CellY(st, p.min.y), CellY(st, p.max.y)};
        st.ranges[i] = r;
        // Counts go one place to the right, so that the running sum below turns them into start
        // offsets. Counts of 2, 0 and 1 are stored as 0, 2, 0, 1 and become 0, 2, 2, 3: the middle
        // cell is empty and the last one owns item 2.
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) ++st.cellStart[static_cast<size_t>(y * st.nx + x) + 1];
    }
    for (size_t i = 1; i < st.cellStart.size(); ++i) st.cellStart[i] += st.cellStart[i - 1];
    st.cellItems.resize(st.cellStart.back());
    // A write cursor for each cell, kept apart so that cellStart stays intact while the items are
    // placed.
    st.fill.assign(st.cellStart.begin(), st.cellStart.end() - 1);
    for (uint32_t i = 0; i < st.prims.size(); ++i) {
        const CellRange& r = st.ranges[i];
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) st.cellItems[st.fill[static_cast<size_t>(y * st.nx + x)]++] = i;
    }
}

// A circle's world centre and radius in one walk up the hierarchy (the same maths as
// Transform::TransformPoint and LossyScale, which would walk it twice).
void WorldCircle(const CircleCollider2D& c, Vec2& center, float& radius) {
    Vec2 p = c.Offset();
    Vec2 scale{1.f, 1.f};
    // Each level scales, then rotates, then moves the point, going from the collider's object up
    // to the root. Offset (1,0) under scale 2, a turn of 90 degrees and position (3,0) becomes
    // (2,0), then (0,2), then (3,2).
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        Vec3 ls = t->LocalScale();
        p = {p.x * ls.x, p.y * ls.y};
        float deg = t->LocalEulerZ();
        if (deg != 0.f) {
            float r = deg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
            p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
        }
        Vec3 lp = t->LocalPosition();
        p += Vec2{lp.x, lp.y};
        scale = {scale.x * ls.x, scale.y * ls.y};
    }
    center = p;
    radius = c.Radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

// Rebuilds the snapshot from scratch, reusing the vectors' storage. Entries and prims refer to
// each other by index, so the lists must be cleared and filled together, and the grid built after
// the last prim.
void Sync(State& st) {
    st.entries.clear();
    st.prims.clear();
    st.polys.clear();
    st.entries.reserve(st.registered.size());
    if (st.structureDirty) {
        // Finding a body searches up the hierarchy, so the result is kept until colliders or
        // bodies come or go. A body that is found but inactive or disabled leaves the collider
        // without one.
        st.bodyOf.clear();
        for (Collider2D* c : st.registered) {
            Rigidbody2D* body = st.bodies.empty() ? nullptr : c->AttachedRigidbody();
            st.bodyOf.push_back(body && body->IsActiveAndEnabled() ? body : nullptr);
        }
        st.structureDirty = false;
    }
    for (size_t ci = 0; ci < st.registered.size(); ++ci) {
        Collider2D* c = st.registered[ci];
        Entry e;
        e.collider = c;
        e.body = st.bodyOf[ci];
        e.firstPrim = static_cast<uint32_t>(st.prims.size());
        uint32_t entryIndex = static_cast<uint32_t>(st.entries.size());
        switch (c->Shape()) {
            case ColliderShape2D::Circle: {
                Vec2 center;
                float radius;
                WorldCircle(static_cast<CircleCollider2D&>(*c), center, radius);
                AddPrim(st, MakePrim(PrimKind::Circle, entryIndex, center, {}, radius));
                break;
            }
            case ColliderShape2D::Box: {
                Poly poly;
                static_cast<BoxCollider2D&>(*c).WorldCorners(poly.v);
                for (int i = 0; i < 4; ++i) {
                    Vec2 edge = poly.v[(i + 1) % 4] - poly.v[i];
                    // For counter-clockwise corners this turns the edge outward: the bottom edge
                    // (1,0) gives (0,-1).
                    poly.n[i] = Vec2{edge.y, -edge.x}.Normalized();
                }
                st.polys.push_back(poly);
                Prim p = MakePrim(PrimKind::Poly, entryIndex);
                p.poly = static_cast<uint32_t>(st.polys.size() - 1);
                AddPrim(st, p);
                break;
            }
            case ColliderShape2D::Edge: {
                auto pts = static_cast<EdgeCollider2D&>(*c).WorldPoints();
                for (size_t i = 1; i < pts.size(); ++i) AddPrim(st, MakePrim(PrimKind::Segment, entryIndex, pts[i - 1], pts[i]));
                break;
            }
        }
        // Zero when AddPrim dropped the geometry or an edge chain has fewer than two points. The
        // entry is still added, so that entry indices keep matching the registered list.
        e.primCount = static_cast<uint32_t>(st.prims.size()) - e.firstPrim;
        if (e.primCount > 0) {
            Vec2 lo = st.prims[e.firstPrim].min, hi = st.prims[e.firstPrim].max;
            for (uint32_t i = e.firstPrim; i < e.firstPrim + e.primCount; ++i) {
                lo = {std::min(lo.x, st.prims[i].min.x), std::min(lo.y, st.prims[i].min.y)};
                hi = {std::max(hi.x, st.prims[i].max.x), std::max(hi.y, st.prims[i].max.y)};
            }
            e.boundCenter = (lo + hi) * 0.5f;
            // Half the diagonal of the bounds: a 4 by 3 box gets radius 2.5.
            e.boundRadius = (hi - lo).Length() * 0.5f;
            // Half a diagonal would make a circle about 1.41 times too large, so its own centre
            // and radius are used.
            if (c->Shape() == ColliderShape2D::Circle) {
                e.boundCenter = st.prims[e.firstPrim].a;
                e.boundRadius = st.prims[e.firstPrim].r;
            }
        }
        st.entries.push_back(e);
    }
    BuildGrid(st);
    st.dirty = false;
    st.syncedFrame = Time::FrameCount();
}

// Normally rebuilds once per frame, at the first query. Transforms are not compared here, so a
// pose changed later in the frame shows only when one of these conditions holds again.
void EnsureSynced(State& st) {
    if (st.dirty || st.autoSync || st.syncedFrame != Time::FrameCount()) Sync(st);
}

// Reads layer and trigger flag from the live object, not from the snapshot. The layer is that of
// the collider's own object, even when its body sits on a parent.
bool Accepts(const State& st, const Entry& e, unsigned mask) {
    if (!LayerMask::Contains(mask, e.collider->GetGameObject().Layer())) return false;
    if (!st.hitTriggers && e.collider->IsTrigger()) return false;
    return true;
}

// Walks the grid cells the ray crosses in order; visit(cell, tExitOfCell) returns true to stop.
template <class Visit>
void TraverseRay(const State& st, Vec2 o, Vec2 d, float maxT, Visit&& visit) {
    if (st.nx == 0) return;
    Vec2 lo = st.gridMin;
    Vec2 hi = {lo.x + st.nx * st.cell, lo.y + st.ny * st.cell};
    // Cuts the ray to the part inside the grid's rectangle. t0 becomes the point of entry and t1
    // the end, whichever of the ray's length and the grid's far side comes first.
    float t0 = 0.f, t1 = maxT;
    for (int axis = 0; axis < 2; ++axis) {
        float oa = axis == 0 ? o.x : o.y, da = axis == 0 ? d.x : d.y;
        float la = axis == 0 ? lo.x : lo.y, ha = axis == 0 ? hi.x : hi.y;
        // The ray runs along this axis's borders, so it is either between them throughout or
        // never.
        if (std::fabs(da) < kEps) {
            if (oa < la || oa > ha) return;
            continue;
        }
        float ta = (la - oa) / da, tb = (ha - oa) / da;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return;
    }
    Vec2 p = o + d * t0;
    int ix = CellX(st, p.x), iy = CellY(st, p.y);
    int stepX = d.x > kEps ? 1 : (d.x < -kEps ? -1 : 0);
    int stepY = d.y > kEps ? 1 : (d.y < -kEps ? -1 : 0);
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Distance at which the ray first crosses into the next column, measured from o so that it
    // compares with t1 and with the hit distances. With cells of 2 and a ray from x = 1 along
    // (1,0) over a grid that starts at 0, this is 1 and tDeltaX is 2, so the crossings come at 1,
    // 3 and 5.
    float tMaxX = stepX > 0 ? (lo.x + (ix + 1) * st.cell - o.x) / d.x : stepX < 0 ? (lo.x + ix * st.cell - o.x) / d.x : inf;
    float tMaxY = stepY > 0 ? (lo.y + (iy + 1) * st.cell - o.y) / d.y : stepY < 0 ? (lo.y + iy * st.cell - o.y) / d.y : inf;
    float tDeltaX = stepX != 0 ? st.cell / std::fabs(d.x) : inf;
    float tDeltaY = stepY != 0 ? st.cell / std::fabs(d.y) : inf;
    for (;;) {
        float exitT = std::min({tMaxX, tMaxY, t1});
        if (visit(iy * st.nx + ix, exitT)) return;
        if (exitT >= t1) return;
        // Steps over whichever border comes first. When the ray goes exactly through a corner, the
        // row changes first and the column on the next turn.
        if (tMaxX < tMaxY) {
            ix += stepX;
            if (ix < 0 || ix >= st.nx) return;
            tMaxX += tDeltaX;
        } else {
            iy += stepY;
            if (iy < 0 || iy >= st.ny) return;
            tMaxY += tDeltaY;
        }
    }
}

// Visits each prim in the cells overlapping [lo, hi] once.
template <class Visit>
void ForPrimsInBox(State& st, Vec2 lo, Vec2 hi, Visit&& visit) {
    if (st.nx == 0) return;
    Vec2 gridHi = {st.gridMin.x + st.nx * st.cell, st.gridMin.y + st.ny * st.cell};
    // CellX and CellY clamp, so without this test a box far outside would be matched with border
    // cells.
    if (hi.x < st.gridMin.x || hi.y < st.gridMin.y || lo.x > gridHi.x || lo.y > gridHi.y) return;
    // A visitor must not start another query: that would overwrite these stamps, and prims could
    // be visited twice.
    uint32_t now = ++st.stampNow;
    int x0 = CellX(st, lo.x), x1 = CellX(st, hi.x), y0 = CellY(st, lo.y), y1 = CellY(st, hi.y);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            size_t c = static_cast<size_t>(y * st.nx + x);
            for (uint32_t k = st.cellStart[c]; k < st.cellStart[c + 1]; ++k) {
                uint32_t pi = st.cellItems[k];
                if (st.stamp[pi] == now) continue;
                st.stamp[pi] = now;
                // Sharing a cell does not mean overlapping, so the visitor has to do the exact
                // test.
                visit(pi);
            }
        }
    }
}

float RayLength(float distance) {
    // std::clamp would pass NaN through, so it is handled first. Negative lengths become 0 and
    // infinity becomes the maximum.
    if (std::isnan(distance)) return 0.f;
    return std::clamp(distance, 0.f, Physics2D::kMaxRayDistance);
}

RaycastHit2D MakeHit(const State& st, uint32_t entry, Vec2 o, Vec2 d, float t, Vec2 n, float length) {
    RaycastHit2D hit;
    const Entry& e = st.entries[entry];
    hit.collider = Ref<Collider2D>(e.collider);
    hit.rigidbody = Ref<Rigidbody2D>(e.body);
    hit.point = o + d * t;
    hit.normal = n;
    hit.distance = t;
    // Share of the clamped length: a hit at 4 on a ray of 10 gives 0.4. A ray of length zero gives
    // 0.
    hit.fraction = length > 0.f ? t / length : 0.f;
    return hit;
}

PairKey MakeKey(Collider2D* a, Collider2D* b) {
    ObjectId ia = a->GetObjectId(), ib = b->GetObjectId();
    // Sorting the ids gives a pair the same key whichever collider it is found from.
    if (ia.index > ib.index || (ia.index == ib.index && ia.generation > ib.generation)) std::swap(ia, ib);
    return PairKey{ia, ib};
}

enum class TriggerEvent { Enter, Exit };

// Notifies one side of a pair: the components on self's object and, if its body sits on another
// object, on that one too. Nothing is sent once either collider is gone, so the Exit of a
// destroyed collider is dropped.
void Deliver(TriggerEvent ev, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    Collider2D* s = self.Get();
    if (!s || !other.Get()) return;
    std::vector<Ref<GameObject>> targets{Ref<GameObject>(s->GetGameObject())};
    // The body's object is added only when it differs, or its components would hear the event
    // twice.
    if (Rigidbody2D* body = s->AttachedRigidbody(); body && &body->GetGameObject() != &s->GetGameObject()) {
        targets.emplace_back(body->GetGameObject());
    }
    for (auto& target : targets) {
        GameObject* go = target.Get();
        if (!go) continue;
        // Copied as references, because a callback may add or remove components while the loop
        // runs.
        std::vector<Ref<Component>> comps;
        for (auto& c : go->Components()) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            Component* c = ref.Get();
            // Resolved again for each component, since the previous callback may have destroyed
            // it.
            Collider2D* o = other.Get();
            if (!c || !o) continue;
            // TriggerReceiver2D does not derive from Component, so only a dynamic_cast can get
            // from one to the other.
            if (auto* receiver = dynamic_cast<TriggerReceiver2D*>(c)) {
                if (ev == TriggerEvent::Enter) receiver->OnTriggerEnter2D(*o);
                else receiver->OnTriggerExit2D(*o);
            }
        }
    }
}

}  // namespace

GameObject* RaycastHit2D::HitObject() const {
    Collider2D* c = collider.Get();
    return c ? &c->GetGameObject() : nullptr;
}

// Finds the nearest accepted hit. The direction need not have unit length: (3,0) with distance 5
// still reaches 5 units. A zero or non-finite direction gives an empty hit.
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, unsigned layerMask) {
    State& st = S();
    Vec2 d = direction.Normalized();
    if (d == Vec2{} || !Finite(origin) || !Finite(d)) return {};
    float length = RayLength(distance);
    EnsureSynced(st);
    if (st.prims.empty()) return {};
    uint32_t now = ++st.stampNow;
    float bestT = std::numeric_limits<float>::infinity();
    uint32_t bestEntry = 0;
    Vec2 bestN{};
    bool found = false;
    TraverseRay(st, origin, d, length, [&](int cell, float exitT) {
        for (uint32_t k = st.cellStart[static_cast<size_t>(cell)]; k < st.cellStart[static_cast<size_t>(cell) + 1]; ++k) {
            uint32_t pi = st.cellItems[k];
            if (st.stamp[pi] == now) continue;
            st.stamp[pi] = now;
            const Prim& p = st.prims[pi];
            float t;
            Vec2 n;
            if (!RayPrim(st, p, origin, d, length, t, n)) continue;
            // Among equal distances the collider registered first wins. This runs before Accepts,
            // so that a farther hit skips the layer lookup.
            if (t > bestT || (t == bestT && p.entry >= bestEntry)) continue;
            if (!Accepts(st, st.entries[p.entry], layerMask)) continue;
            bestT = t;
            bestEntry = p.entry;
            bestN = n;
            found = true;
        }
        // A prim reaching over several cells can be hit beyond the current one. With a hit at 5
        // found in a cell that ends at 2, a later cell may still hold one at 3, so the walk
        // continues until a cell's end reaches the best hit.
        return found && bestT <= exitT;
    });
    if (!found) return {};
    return MakeHit(st, bestEntry, origin, d, bestT, bestN, length);
}

// Like Raycast, but the walk goes to the end of the ray and the hits are sorted by distance, then
// by registration.
std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, unsigned layerMask) {
    State& st = S();
    std::vector<RaycastHit2D> out;
    Vec2 d = direction.Normalized();
    if (d == Vec2{} || !Finite(origin) || !Finite(d)) return out;
    float length = RayLength(distance);
    EnsureSynced(st);
    if (st.prims.empty()) return out;
    struct Found {
        float t;
        uint32_t entry;
        Vec2 n;
    };
    std::vector<Found> found;
    uint32_t now = ++st.stampNow;
    TraverseRay(st, origin, d, length, [&](int cell, float) {
        for (uint32_t k = st.cellStart[static_cast<size_t>(cell)]; k < st.cellStart[static_cast<size_t>(cell) + 1]; ++k) {
            uint32_t pi = st.cellItems[k];
            if (st.stamp[pi] == now) continue;
            st.stamp[pi] = now;
            const Prim& p = st.prims[pi];
            float t;
            Vec2 n;
            if (!RayPrim(st, p, origin, d, length, t, n)) continue;
            if (!Accepts(st, st.entries[p.entry], layerMask)) continue;
            found.push_back({t, p.entry, n});
        }
        return false;
    });
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.t != b.t ? a.t < b.t : a.entry < b.entry;
    });
    // An edge chain can be crossed by several of its segments; it reports its nearest one.
    std::vector<uint32_t> seen;
    for (const Found& f : found) {
        // The hits are sorted, so the first one for an entry is its nearest. A chain crossed at 1
        // and 4 with a circle hit at 3 yields the chain at 1, then the circle at 3.
        if (std::find(seen.begin(), seen.end(), f.entry) != seen.end()) continue;
        // A collider with a single prim cannot turn up twice, so it is not remembered.
        if (st.entries[f.entry].primCount > 1) seen.push_back(f.entry);
        out.push_back(MakeHit(st, f.entry, origin, d, f.t, f.n, length));
    }
    return out;
}

RaycastHit2D Physics2D::Linecast(Vec2 start, Vec2 end, unsigned layerMask) {
    Vec2 delta = end - start;
    float len = delta.Length();
    // Equal points have no direction, so the result is empty even inside a collider.
    if (len <= 0.f) return {};
    return Raycast(start, delta, len, layerMask);
}

// When several colliders cover the point, the one registered first is returned, whatever order the
// cells list them in.
Collider2D* Physics2D::OverlapPoint(Vec2 point, unsigned layerMask) {
    State& st = S();
    if (!Finite(point)) return nullptr;
    EnsureSynced(st);
    Collider2D* result = nullptr;
    uint32_t bestEntry = std::numeric_limits<uint32_t>::max();
    ForPrimsInBox(st, point, point, [&](uint32_t pi) {
        const Prim& p = st.prims[pi];
        if (p.entry >= bestEntry || !PointInPrim(st, p, point)) return;
        if (!Accepts(st, st.entries[p.entry], layerMask)) return;
        bestEntry = p.entry;
        result = st.entries[p.entry].collider;
    });
    return result;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, unsigned layerMask) {
    State& st = S();
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.f) return {};
    EnsureSynced(st);
    std::vector<uint32_t> hits;
    Vec2 r{radius, radius};
    ForPrimsInBox(st, center - r, center + r, [&](uint32_t pi) {
        const Prim& p = st.prims[pi];
        if (!CircleOverlapsPrim(st, p, center, radius)) return;
        if (!Accepts(st, st.entries[p.entry], layerMask)) return;
        hits.push_back(p.entry);
    });
    // Sorting by entry puts the result in registration order and brings together the repeats of a
    // chain touched by several segments, which unique then removes.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::vector<Collider2D*> out;
    for (uint32_t e : hits) out.push_back(st.entries[e].collider);
    return out;
}

// Returns the first registered collider in the circle, not the nearest one.
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, unsigned layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

// Advances the bodies and reports trigger changes. A negative dt stands for the frame's own delta
// time. Callbacks run last, when the contact list is already up to date.
void Physics2D::Step(float dt) {
    State& st = S();
    if (dt < 0.f) dt = Time::DeltaTime();
    // With no bodies no pair can form, but remaining contacts still have to get their Exit.
    if (st.bodies.empty() && st.contacts.empty()) return;  // nothing can enter or leave

    // Bodies move first, so the sync below sees where they ended up.
    std::vector<Ref<Rigidbody2D>> bodies(st.bodies.begin(), st.bodies.end());
    for (auto& ref : bodies) {
        Rigidbody2D* b = ref.Get();
        if (!b || b->bodyType_ == RigidbodyType2D::Static) continue;
        Transform& t = b->GetTransform();
        Vec3 pos = t.Position();
        // A requested position wins over velocity for one step and is then used up. z is kept, as
        // the physics only knows x and y. Without a request, velocity (2,0) and dt 0.5 move the
        // body by 1.
        if (b->hasMove_) {
            t.SetPosition({b->movePosition_.x, b->movePosition_.y, pos.z});
            b->hasMove_ = false;
        } else if (b->velocity_ != Vec2{}) {
            t.SetPosition(pos + Vec3(b->velocity_ * dt));
        }
        if (b->hasMoveRotation_) {
            t.SetEulerZ(b->moveRotation_);
            b->hasMoveRotation_ = false;
        } else if (b->angularVelocity_ != 0.f) {
            t.SetEulerZ(t.EulerZ() + b->angularVelocity_ * dt);
        }
    }
    // Unconditional, since the moves above may come after a sync in this same frame.
    Sync(st);

    std::unordered_map<PairKey, Contact, PairKeyHash> detected;
    std::vector<PairKey> order;  // detection order, so callbacks run in a stable order
    for (uint32_t i = 0; i < st.entries.size(); ++i) {
        const Entry& e = st.entries[i];
        // Only colliders with an active body look for partners, so two without one never form a
        // pair.
        if (!e.body || e.primCount == 0) continue;
        // Movement since the end of the last Step, which includes moves made outside it. In a
        // body's first step there is no earlier position yet, so it does not sweep.
        Vec2 disp = e.body->stepped_ ? e.body->Position() - e.body->previousPosition_ : Vec2{};
        // Non-circle bodies sweep as their bounding circle.
        Vec2 end = e.boundCenter;
        float r = e.boundRadius;
        Vec2 start = end - disp;
        Vec2 lo{std::min(start.x, end.x) - r, std::min(start.y, end.y) - r};
        Vec2 hi{std::max(start.x, end.x) + r, std::max(start.y, end.y) + r};
        ForPrimsInBox(st, lo, hi, [&](uint32_t pi) {
            const Prim& p = st.prims[pi];
            const Entry& other = st.entries[p.entry];
            // Colliders of the same body move together and do not report each other.
            if (p.entry == i || (other.body && other.body == e.body)) return;
            if (!e.collider->IsTrigger() && !other.collider->IsTrigger()) return;
            Vec2 otherDisp = other.body && other.body->stepped_ ? other.body->Position() - other.body->previousPosition_ : Vec2{};
            bool overlapping = CircleOverlapsPrim(st, p, end, r);
            // Sweeps in the other collider's frame, as prims hold final positions. If this one
            // goes from 0 to 10 and the other from 10 to 0, otherDisp is -10 and the path runs
            // from -10 to 10, past the other's final 0, so swapping places is noticed.
            if (!overlapping && !SweptCircleHits(st, p, start + otherDisp, end, r)) return;
            PairKey key = MakeKey(e.collider, other.collider);
            // The same pair can come up again through another segment or from the other collider's
            // side. It is listed once, and one final overlap is enough to mark it as overlapping.
            auto [it, inserted] = detected.try_emplace(key);
            if (inserted) {
                it->second.a = Ref<Collider2D>(e.collider);
                it->second.b = Ref<Collider2D>(other.collider);
                order.push_back(key);
            }
            it->second.overlapping = it->second.overlapping || overlapping;
        });
    }
    for (Rigidbody2D* b : st.bodies) {
        // Recorded after detection, which needed the old positions for its sweeps.
        b->previousPosition_ = b->Position();
        b->stepped_ = true;
    }

    struct Event {
        TriggerEvent ev;
        Ref<Collider2D> a, b;
    };
    // Gathered completely before the first callback, so that creating or destroying colliders in
    // one cannot disturb the comparison.
    std::vector<Event> events;
    std::unordered_map<PairKey, Contact, PairKeyHash> next;
    for (PairKey key : order) {
        Contact& c = detected[key];
        bool wasTouching = st.contacts.count(key) != 0;
        if (!wasTouching) events.push_back({TriggerEvent::Enter, c.a, c.b});
        // Only an overlap at the end of the step is carried over. A new pair that just passed
        // through gets Enter and Exit in the same step, and a pair already touching gets Exit
        // alone.
        if (c.overlapping) next.emplace(key, c);
        else events.push_back({TriggerEvent::Exit, c.a, c.b});
    }
    for (auto& [key, c] : st.contacts) {
        // Pairs that were not found at all this time have parted, or one collider was disabled.
        if (!detected.count(key)) events.push_back({TriggerEvent::Exit, c.a, c.b});
    }
    // Replaced before delivery, so a callback that calls Reset clears the new contacts.
    st.contacts = std::move(next);

    for (const Event& ev : events) {
        // Both sides are told, each receiving the other collider.
        Deliver(ev.ev, ev.a, ev.b);
        Deliver(ev.ev, ev.b, ev.a);
    }
}

void Physics2D::SyncTransforms() { Sync(S()); }
void Physics2D::SetAutoSyncTransforms(bool on) { S().autoSync = on; }
bool Physics2D::AutoSyncTransforms() { return S().autoSync; }
void Physics2D::SetQueriesStartInColliders(bool on) { S().startInColliders = on; }
bool Physics2D::QueriesStartInColliders() { return S().startInColliders; }
void Physics2D::SetQueriesHitTriggers(bool on) { S().hitTriggers = on; }
bool Physics2D::QueriesHitTriggers() { return S().hitTriggers; }
size_t Physics2D::ColliderCount() { return S().registered.size(); }

// Restores the settings and forgets contacts without sending Exit. Colliders and bodies stay
// listed, because living components still hold their slots.
void Physics2D::Reset() {
    State& st = S();
    st.contacts.clear();
    st.autoSync = false;
    st.startInColliders = true;
    st.hitTriggers = true;
    st.dirty = st.structureDirty = true;
}

void Physics2D::Register(Collider2D& collider) {
    State& st = S();
    // A slot of 0 or more means already registered, so a repeated call changes nothing.
    if (collider.registryIndex_ >= 0) return;
    collider.registryIndex_ = static_cast<int32_t>(st.registered.size());
    st.registered.push_back(&collider);
    st.dirty = st.structureDirty = true;
}

void Physics2D::Unregister(Collider2D& collider) {
    State& st = S();
    int32_t i = collider.registryIndex_;
    // Both OnDisable and the destructor come here, and the second call ends at this line.
    if (i < 0) return;
    // Keep registration order (it breaks distance ties), so erase rather than swap.
    st.registered.erase(st.registered.begin() + i);
    // Later colliders move down by one and their stored slots must follow: with A, B and C listed,
    // removing A gives B slot 0 and C slot 1.
    for (size_t k = static_cast<size_t>(i); k < st.registered.size(); ++k) st.registered[k]->registryIndex_ = static_cast<int32_t>(k);
    collider.registryIndex_ = -1;
    st.dirty = st.structureDirty = true;
    // The snapshot holds raw pointers to a collider that may be about to be freed, so it is
    // emptied now instead of at the next sync.
    st.entries.clear();
    st.prims.clear();
    st.nx = st.ny = 0;
}

// For changes of shape or pose only. The body lookups stay as they are.
void Physics2D::MarkDirty() { S().dirty = true; }

void Physics2D::RegisterBody(Rigidbody2D& body) {
    State& st = S();
    // Bodies keep no slot number, so the list is searched to prevent a double entry that would
    // move a body twice per step.
    if (std::find(st.bodies.begin(), st.bodies.end(), &body) == st.bodies.end()) st.bodies.push_back(&body);
    st.dirty = st.structureDirty = true;
}

void Physics2D::UnregisterBody(Rigidbody2D& body) {
    State& st = S();
    auto it = std::find(st.bodies.begin(), st.bodies.end(), &body);
    if (it == st.bodies.end()) return;
    st.bodies.erase(it);
    st.dirty = st.structureDirty = true;
}

}  // namespace engine
