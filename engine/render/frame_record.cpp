/*
 * Collects a frame's draw calls into lists and works out which pixels differ from the frame
 * before. Start binds the target and empties the lists, so it comes first. A drawing method then
 * appends a Cmd through Add, moves its strings, points and floats into shared pools by offset, and
 * leaves a hash and a pixel box, set by Seal for draws other than Clear. EndFrame alters hashes of
 * sprites whose prepared look changed, so it must run before Damage compares two recordings.
 * MergeDamage turns the resulting boxes into a few rectangles, and Replay issues the kept calls to
 * a real renderer.
 */
#include "engine/render/frame_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "engine/base/redraw.h"
#include "engine/render/sprite_atlas.h"

namespace engine {
namespace {

// Room around a draw's shape for anti-aliased edges and rounding to whole pixels.
constexpr float kPad = 3.f;
// Boxes this far apart (in pixels of wasted area) are still drawn as one rectangle.
constexpr int64_t kJoinSlack = 64 * 64;
// How far ahead the matching looks for a draw that moved in the list.
constexpr size_t kLookAhead = 48;

// Running 64-bit hash in which order counts, so a draw's fields must be fed in one fixed order.
// Damage takes equal hashes as equal draws without comparing the fields, so a parameter that
// affects pixels but is not fed in here would leave stale pixels on screen.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void U(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    // Hashes the bit pattern, not the numeric value: 0.0 and -0.0 count as different, which costs
    // at most a needless redraw.
    void F(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U(bits);
    }
    void V(Vec2 v) {
        F(v.x);
        F(v.y);
    }
    void R(const Rect& r) {
        F(r.x);
        F(r.y);
        F(r.width);
        F(r.height);
    }
    void C(Color c) {
        F(c.r);
        F(c.g);
        F(c.b);
        F(c.a);
    }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // hashes differently from "a" then "bc".
    void S(std::string_view s) {
        U(s.size());
        Bytes(s.data(), s.size());
    }
};

bool Finite(float v) { return std::isfinite(v); }

// Whole pixels holding the float rectangle, with room for edges.
PixelRect Cover(const Rect& r, float pad) {
    // Converting a NaN or infinity to int is undefined, so such a rectangle gives the default box
    // instead.
    if (!Finite(r.x) || !Finite(r.y) || !Finite(r.width) || !Finite(r.height)) return {};
    // The clamp keeps the later int conversions, and sums such as x + w, well inside the int
    // range.
    auto cl = [](float v) { return std::clamp(v, -1e7f, 1e7f); };
    // Min and max over both edges accept a negative width or height. With pad 3, {10.2, 5, 4, 4}
    // spans x 7.2 to 17.2 and y 2 to 12, which rounds outward to {7, 2, 11, 10}.
    float x0 = cl(std::min(r.x, r.x + r.width) - pad), x1 = cl(std::max(r.x, r.x + r.width) + pad);
    float y0 = cl(std::min(r.y, r.y + r.height) - pad), y1 = cl(std::max(r.y, r.y + r.height) + pad);
    int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
    return {ix0, iy0, static_cast<int>(std::ceil(x1)) - ix0, static_cast<int>(std::ceil(y1)) - iy0};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Boxes that only share an edge have no pixel in common and count as disjoint, as they do in
    // Meets.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    // An empty box must not take part in the min and max, or its position would stretch the
    // result; this also lets a union start from a default box.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Meets(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Needs at least one point, since p[0] is read unconditionally; DrawPolyline checks for an empty
// list before calling.
Rect Bounds(const Vec2* p, size_t n) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Greedy joining that starts over after each join, because a grown box can overlap ones it missed
// before. On return no two boxes overlap, so no pixel is drawn twice for one frame's damage. A
// maxRects below 1 is treated as 1.
std::vector<PixelRect> MergeDamage(std::vector<PixelRect> boxes, int maxRects) {
    std::erase_if(boxes, [](const PixelRect& r) { return r.IsEmpty(); });
    maxRects = std::max(maxRects, 1);
    // Each round compares all pairs and removes just one box, so the work grows with the cube of
    // the count; this bound caps it.
    if (boxes.size() > 96) {
        // Too many to pair up cheaply: their common bounds.
        PixelRect all;
        for (const PixelRect& r : boxes) all = Union(all, r);
        return {all};
    }
    // Joins the cheapest pair while a pair overlaps, wastes little, or there are too many.
    for (;;) {
        size_t bi = 0, bj = 0;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                // Pixels the joined box would add beyond the two. Two 10 x 10 boxes at x 0 and x
                // 20 join to 30 x 10, so the waste is 300 - 200 = 100, under kJoinSlack, and they
                // are merged.
                int64_t waste = Union(boxes[i], boxes[j]).Area() - boxes[i].Area() - boxes[j].Area();
                // A thin cross can overlap and still waste a lot: 100 x 2 over 2 x 100 gives 10000
                // - 400 = 9600. Capping at 0 ranks overlapping pairs before any pair that is apart
                // and wastes pixels.
                if (Meets(boxes[i], boxes[j])) waste = std::min<int64_t>(waste, 0);
                if (waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        }
        // Any pair beats the starting value, so equal indices mean fewer than two boxes are left.
        if (bi == bj) break;
        bool overlap = Meets(boxes[bi], boxes[bj]);
        // A best waste above the slack also proves that no other pair overlaps, since that pair
        // would have scored 0 or less. Above maxRects the cheapest pair is joined whatever it
        // wastes.
        if (!overlap && best > kJoinSlack && boxes.size() <= static_cast<size_t>(maxRects)) break;
        boxes[bi] = Union(boxes[bi], boxes[bj]);
        // bj is greater than bi, so erasing it leaves the joined box at bi in place.
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return boxes;
}

// Resets all that a recording holds and decides whether the last one may be drawn from. `before`
// is kept as a bare pointer and read by ReuseDraws, so it has to stay alive and unchanged while
// this frame is recorded. The test for `this` matters because the lists of this object are cleared
// below. The clock test is strict: with a last tick of 40, a global change at 39 still allows
// reuse and one at 40 does not.
void FrameRecorder::Start(Renderer& target, PartialOutput* partial, uint64_t tick, const FrameRecorder* before) {
    target_ = &target;
    partial_ = partial;
    width_ = target.Width();
    height_ = target.Height();
    SetAtlas(&target.Atlas());
    tick_ = tick;
    atlasGeneration_ = target.Atlas().Generation();
    reused_ = 0;
    copiesAtStart_ = partial ? partial->CopiesMade() : 0;
    // Draws of the last frame hold only for the same output, size and sprites, and with no
    // change since that may show anywhere (a scene, the screen, the camera).
    before_ = before && tick != 0 && before->tick_ != 0 && before != this && before->target_ == &target &&
                      before->width_ == width_ && before->height_ == height_ &&
                      before->atlasGeneration_ == atlasGeneration_ && Redraw::GlobalAt() < before->tick_
                  ? before
                  : nullptr;
    // Unique across recorders: the recording this one is compared with must never share it.
    static uint64_t salts = 0;
    salt_ = ++salts;
    cmds_.clear();
    sprites_.clear();
    texts_.clear();
    clips_.clear();
    text_.clear();
    points_.clear();
    floats_.clear();
    floatNames_.clear();
    worldView_ = WorldView{};
}

int FrameRecorder::Width() const { return width_; }
int FrameRecorder::Height() const { return height_; }
// Resets only the clip stack and the view. The recorded draws are emptied by Start, so calling
// this alone would append to the old recording.
void FrameRecorder::BeginFrame() {
    clips_.clear();
    worldView_ = WorldView{};
}

size_t FrameRecorder::DrawCount() const { return cmds_.size(); }

// Copies commands [begin, end) of the last recording into this one, moving their pool offsets. It
// is all or nothing: the checks finish before anything is appended, so after false the caller can
// simply draw anew. Hash, box and view are copied without a new Seal, so the range must be reused
// under the same enclosing clip and view it was recorded under.
bool FrameRecorder::ReuseDraws(uint32_t begin, uint32_t end) {
    if (!before_ || begin > end || end > before_->cmds_.size()) return false;
    const FrameRecorder& b = *before_;
    for (uint32_t i = begin; i < end; ++i) {
        const Cmd& c = b.cmds_[i];
        // A texture may hold new pixels under its old stamp's draw; those are drawn anew.
        if (c.op == Op::Sprite && b.sprites_[c.drawAt].texture.IsValid()) return false;
    }
    // Scratch storage for the span handed to PrepareSprite. The span left in sprites_ goes stale
    // when the next sprite refills it; Replay therefore builds its own.
    thread_local std::vector<MaterialFloat> floats;
    for (uint32_t i = begin; i < end; ++i) {
        Cmd c = b.cmds_[i];
        switch (c.op) {
            case Op::PushClip: {
                // Kept in step so a later draw of this frame seals under the right clip.
                StackClip(c.rect);
                break;
            }
            case Op::PopClip:
                if (!clips_.empty()) clips_.pop_back();
                break;
            case Op::Sprite: {
                SpriteDraw d = b.sprites_[c.drawAt];
                c.drawAt = static_cast<uint32_t>(sprites_.size());
                c.strAt = Keep(std::string_view(b.text_).substr(b.cmds_[i].strAt, c.strLen));
                // The old offset is saved before c.listAt is overwritten, as the loop still reads
                // from the old pool. For the same reason the string offsets are read from
                // b.cmds_[i] and not from c.
                const uint32_t from = c.listAt;
                c.listAt = static_cast<uint32_t>(floats_.size());
                floats.clear();
                for (uint32_t k = 0; k < c.listLen; ++k) {
                    MaterialFloat f = b.floats_[from + k];
                    // The name's length comes from the stored view, but its characters come from
                    // the old recording's text_, as the view's own pointer may no longer be valid.
                    f.name = std::string_view(b.text_).substr(b.floatNames_[from + k], f.name.size());
                    floatNames_.push_back(Keep(f.name));
                    floats_.push_back(f);
                    floats.push_back(f);
                }
                // Taken only after the last Keep for this sprite, because appending to text_ may
                // move its buffer and leave an earlier view dangling.
                d.sprite = std::string_view(text_).substr(c.strAt, c.strLen);
                d.materialFloats = floats;
                sprites_.push_back(d);
                // The backend's copies are kept and made as for a sprite drawn anew.
                if (partial_ && c.again) {
                    if (c.space == Space::World) target_->SetWorldView(c.view);
                    // The kept token is tried first; if that fails the sprite is prepared in full,
                    // which can also replace the token. The view is set beforehand because a world
                    // sprite's size in pixels depends on it.
                    if (!partial_->PrepareAgain(*c.again)) partial_->PrepareSprite(d, c.again);
                }
                break;
            }
            case Op::Text:
                c.drawAt = static_cast<uint32_t>(texts_.size());
                // c.drawAt already holds the new index here, so the old one is read from the
                // source command.
                texts_.push_back(b.texts_[b.cmds_[i].drawAt]);
                c.strAt = Keep(std::string_view(b.text_).substr(b.cmds_[i].strAt, c.strLen));
                break;
            case Op::Polyline: {
                const uint32_t from = c.listAt;
                c.listAt = static_cast<uint32_t>(points_.size());
                // `before` is never this object, so the inserted range cannot lie in the vector
                // that is growing.
                points_.insert(points_.end(), b.points_.begin() + from, b.points_.begin() + from + c.listLen);
                break;
            }
            // Clear, rectangles and circles hold all their data in the Cmd itself and need no
            // offsets moved.
            default: break;
        }
        cmds_.push_back(c);
    }
    reused_ += end - begin;
    return true;
}

void FrameRecorder::EndFrame() {
    // A copy made while this frame was readied changes every draw of it, whichever came
    // first; such draws must match nothing in the last frame.
    if (!partial_ || partial_->CopiesMade() == copiesAtStart_) return;
    for (Cmd& c : cmds_) {
        if (c.op != Op::Sprite || !c.again || !partial_->ChangedLook(*c.again)) continue;
        // Mixing in this recording's salt gives a hash that the last frame does not hold, so
        // Damage reports the sprite's box although its parameters are the same.
        Hasher h;
        h.U(c.hash);
        h.U(salt_);
        c.hash = h.h;
    }
}

// The reference holds only until the next Add, since cmds_ may then reallocate; a drawing method
// therefore adds one command and finishes it before returning. The current view is stored with
// every command, but Seal hashes it for world draws only.
FrameRecorder::Cmd& FrameRecorder::Add(Op op, Space space) {
    Cmd& c = cmds_.emplace_back();
    c.op = op;
    c.space = space;
    c.view = worldView_;
    return c;
}

// Gives an offset and not a view, because later appends may move the buffer.
uint32_t FrameRecorder::Keep(std::string_view s) {
    auto at = static_cast<uint32_t>(text_.size());
    text_.append(s);
    return at;
}

// Pixels per unit of the given space. With a height of 1920 and an orthographicSize of 5, one
// world unit is 1920 / 10 = 192 pixels. It reads the current view, so the view must be set before
// a world draw.
float FrameRecorder::Scale(Space space) const {
    return space == Space::World ? static_cast<float>(height_) / (2.f * worldView_.orthographicSize) : 1.f;
}

Rect FrameRecorder::ToPixels(const Rect& r, Space space) const {
    if (space == Space::Screen) return r;
    // World y points up and pixel y down, so the rectangle's top edge, y + height, becomes the
    // smaller pixel y.
    Vec2 tl = WorldToPixels({r.x, r.y + r.height});
    Vec2 br = WorldToPixels({r.x + r.width, r.y});
    return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

// The last step of a draw, run while its clip is still on the stack. The op is hashed so that
// different shapes with equal parameters stay apart. For a rectangle {10, 10, 20, 20} the padded
// box is {7, 7, 26, 26}; under a clip {0, 0, 20, 20}, widened by 1, it shrinks to {7, 7, 14, 14}.
void FrameRecorder::Seal(Cmd& c, const Rect& pixels, uint64_t hash) {
    Hasher h;
    h.U(hash);
    h.U(static_cast<uint64_t>(c.op));
    PixelRect box = Intersect(Cover(pixels, kPad), {0, 0, width_, height_});
    if (!clips_.empty()) {
        h.R(clips_.back());
        box = Intersect(box, Cover(clips_.back(), 1.f));
    }
    // Screen draws leave the view out, so moving the camera does not mark them as changed.
    if (c.space == Space::World) {
        h.V(c.view.center);
        h.F(c.view.orthographicSize);
    }
    c.box = box;
    c.hash = h.h;
}

// Bypasses Seal: the box is the whole output whatever clip is set. Damage expects this command
// first in both recordings and compares its hash to tell whether the background is the same.
void FrameRecorder::Clear(Color color) {
    Cmd& c = Add(Op::Clear, Space::Screen);
    c.color = color;
    Hasher h;
    h.C(color);
    h.U(static_cast<uint64_t>(width_));
    h.U(static_cast<uint64_t>(height_));
    c.box = {0, 0, width_, height_};
    c.hash = h.h;
}

void FrameRecorder::StackClip(const Rect& rect) {
    Rect r = rect;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.XMax(), o.XMax()), y1 = std::min(r.YMax(), o.YMax());
        // Clips that do not overlap give a size of 0, not a negative one: {150, 20, 50, 50} within
        // {0, 0, 100, 100} becomes {150, 20, 0, 50}.
        r = Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(r);
}

void FrameRecorder::PushClipRect(const Rect& rect) {
    StackClip(rect);
    // Records the rectangle as given, not the intersection, because ReuseDraws stacks it again and
    // Replay hands it to the output. The command has no hash of its own; a clip shows up in the
    // hashes of the draws under it.
    Add(Op::PushClip, Space::Screen).rect = rect;
}

void FrameRecorder::PopClipRect() {
    // A pop without a matching push is dropped and leaves no command behind.
    if (clips_.empty()) return;
    clips_.pop_back();
    Add(Op::PopClip, Space::Screen);
}

void FrameRecorder::DrawSprite(const SpriteDraw& draw) {
    Cmd& c = Add(Op::Sprite, draw.space);
    c.drawAt = static_cast<uint32_t>(sprites_.size());
    sprites_.push_back(draw);
    c.strAt = Keep(draw.sprite);
    c.strLen = static_cast<uint32_t>(draw.sprite.size());
    c.listAt = static_cast<uint32_t>(floats_.size());
    c.listLen = static_cast<uint32_t>(draw.materialFloats.size());
    Hasher h;
    for (const MaterialFloat& f : draw.materialFloats) {
        floatNames_.push_back(Keep(f.name));
        floats_.push_back(f);
        h.S(f.name);
        h.F(f.value);
    }
    if (draw.texture.IsValid()) {
        // With a valid texture the sprite name is not hashed at all; the stamp, or the bare id
        // when there is no partial output, identifies what is shown.
        h.U(partial_ ? partial_->TextureStamp(draw.texture) : draw.texture.id);
    } else {
        h.S(draw.sprite);
        const Sprite* s = draw.resolved ? draw.resolved : Atlas().Find(draw.sprite, draw.materialFloats);
        // The uid is hashed beside the name, so the same name leading to another sprite counts as
        // a change. A name that is not found hashes as 0.
        h.U(s ? s->uid : 0);
    }
    h.R(draw.source);
    for (const Vec2& v : draw.quad.corners) h.V(v);
    h.C(draw.color);
    // One bit for each flag keeps the combinations distinct: flipX with sliced gives 1 + 4 = 5.
    h.U((draw.flipX ? 1u : 0u) | (draw.flipY ? 2u : 0u) | (draw.sliced ? 4u : 0u));
    h.F(draw.sliceScale);
    h.U(static_cast<uint64_t>(draw.fill.method));
    h.F(draw.fill.amount);
    h.U(static_cast<uint64_t>(draw.fill.origin) * 2 + (draw.fill.clockwise ? 1 : 0));
    // The output readies a world sprite for the size it has in this frame's view; a draw
    // whose look that changes is counted as changed when the recording ends.
    if (partial_ && draw.space == Space::World) target_->SetWorldView(worldView_);
    if (partial_) partial_->PrepareSprite(draw, c.again);
    Vec2 q[4];
    // All four corners are converted, so the box also holds a rotated or mirrored quad.
    for (int i = 0; i < 4; ++i) q[i] = draw.space == Space::World ? WorldToPixels(draw.quad.corners[i]) : draw.quad.corners[i];
    Seal(c, Bounds(q, 4), h.h);
}

void FrameRecorder::FillRoundedRect(const Rect& rect, float radius, Color color, Space space) {
    Cmd& c = Add(Op::FillRect, space);
    c.rect = rect;
    c.radius = radius;
    c.color = color;
    Hasher h;
    h.R(rect);
    h.F(radius);
    h.C(color);
    Seal(c, ToPixels(rect, space), h.h);
}

void FrameRecorder::StrokeRoundedRect(const Rect& rect, float radius, float width, Color color, Space space) {
    Cmd& c = Add(Op::StrokeRect, space);
    c.rect = rect;
    c.radius = radius;
    c.width = width;
    c.color = color;
    Hasher h;
    h.R(rect);
    h.F(radius);
    h.F(width);
    h.C(color);
    Rect px = ToPixels(rect, space);
    // The box grows by the full stroke width on each side, which covers the stroke wherever it
    // lies on the edge. A world width of 0.05 at 192 pixels per unit adds 9.6 pixels.
    float w = std::fabs(width * Scale(space));
    Seal(c, {px.x - w, px.y - w, px.width + 2 * w, px.height + 2 * w}, h.h);
}

void FrameRecorder::FillCircle(Vec2 center, float radius, Color color, Space space) {
    Cmd& c = Add(Op::FillCircle, space);
    c.center = center;
    c.radius = radius;
    c.color = color;
    Hasher h;
    h.V(center);
    h.F(radius);
    h.C(color);
    Vec2 p = space == Space::World ? WorldToPixels(center) : center;
    // Hashing uses the values in their own space, while the box needs pixels: a world radius of
    // 0.5 at 192 pixels per unit gives 96, a box 192 wide.
    float r = std::fabs(radius * Scale(space));
    Seal(c, {p.x - r, p.y - r, 2 * r, 2 * r}, h.h);
}

void FrameRecorder::StrokeCircle(Vec2 center, float radius, float width, Color color, Space space) {
    Cmd& c = Add(Op::StrokeCircle, space);
    c.center = center;
    c.radius = radius;
    c.width = width;
    c.color = color;
    Hasher h;
    h.V(center);
    h.F(radius);
    h.F(width);
    h.C(color);
    Vec2 p = space == Space::World ? WorldToPixels(center) : center;
    float r = std::fabs(radius * Scale(space)) + std::fabs(width * Scale(space));
    Seal(c, {p.x - r, p.y - r, 2 * r, 2 * r}, h.h);
}

void FrameRecorder::DrawPolyline(std::span<const Vec2> points, float width, Color color, Space space) {
    Cmd& c = Add(Op::Polyline, space);
    c.width = width;
    c.color = color;
    c.listAt = static_cast<uint32_t>(points_.size());
    c.listLen = static_cast<uint32_t>(points.size());
    Hasher h;
    h.F(width);
    h.C(color);
    std::vector<Vec2>& px = points_;
    for (Vec2 p : points) {
        h.V(p);
        px.push_back(p);
    }
    Rect box;
    // An empty list is still recorded and sealed, with a default rectangle, as Bounds needs a
    // point.
    if (!points.empty()) {
        thread_local std::vector<Vec2> onScreen;
        onScreen.clear();
        for (Vec2 p : points) onScreen.push_back(space == Space::World ? WorldToPixels(p) : p);
        box = Bounds(onScreen.data(), onScreen.size());
        float w = std::fabs(width * Scale(space));
        box = {box.x - w, box.y - w, box.width + 2 * w, box.height + 2 * w};
    }
    Seal(c, box, h.h);
}

void FrameRecorder::DrawText(const TextDraw& draw) {
    Cmd& c = Add(Op::Text, draw.space);
    c.drawAt = static_cast<uint32_t>(texts_.size());
    texts_.push_back(draw);
    c.strAt = Keep(draw.text);
    c.strLen = static_cast<uint32_t>(draw.text.size());
    Hasher h;
    h.S(draw.text);
    h.R(draw.rect);
    h.F(draw.fontSize);
    h.C(draw.color);
    // The factor 16 keeps the two alignments apart as long as valign stays below 16.
    h.U(static_cast<uint64_t>(draw.align) * 16 + static_cast<uint64_t>(draw.valign));
    h.U((draw.bold ? 1u : 0u) | (draw.wrap ? 2u : 0u) | (draw.richText ? 4u : 0u));
    h.F(draw.lineSpacing);
    // The laid-out text may leave its box (no wrapping, too many lines): the box and
    // the measured block placed as the draw places it, with room for glyphs that overhang.
    float scale = Scale(draw.space);
    Rect box = ToPixels(draw.rect, draw.space);
    if (draw.space == Space::World) box = {box.x, box.y, draw.rect.width * scale, draw.rect.height * scale};
    TextMetrics m = MeasureText(draw);
    float tw = m.width * scale, th = m.height * scale;
    float x = box.x, y = box.y;
    // A block wider than its box gets a negative shift. Text 260 wide in a box from 100 to 300
    // starts at 100 - 30 = 70 and ends at 330; at a font size of 40 pixels the pad is 14, giving
    // 56 to 344.
    if (draw.align == TextAlign::Center) x += (box.width - tw) * 0.5f;
    else if (draw.align == TextAlign::Right) x += box.width - tw;
    if (draw.valign == TextVAlign::Middle) y += (box.height - th) * 0.5f;
    else if (draw.valign == TextVAlign::Bottom) y += box.height - th;
    float x0 = std::min(box.x, x), y0 = std::min(box.y, y);
    float x1 = std::max(box.XMax(), x + tw), y1 = std::max(box.YMax(), y + th);
    float pad = std::fabs(draw.fontSize * scale) * 0.3f + 2.f;
    Seal(c, {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad}, h.h);
}

TextMetrics FrameRecorder::MeasureText(const TextDraw& draw) {
    // Laying text out costs far more than drawing a frame of still text, and the same texts
    // are measured frame after frame: kept per output, by everything the layout reads.
    struct Measured {
        std::unordered_map<uint64_t, TextMetrics> byKey;
    };
    static Measured cache;
    Hasher h;
    // One cache serves all recorders, so the target's address is in the key, and its class too, in
    // case another kind of output is later made at the same address. Height, colour and alignment
    // are left out, so texts that differ only in those share an entry.
    h.U(reinterpret_cast<uintptr_t>(target_));
    h.U(typeid(*target_).hash_code());
    h.S(draw.text);
    h.F(draw.rect.width);
    h.F(draw.fontSize);
    h.U((draw.bold ? 1u : 0u) | (draw.wrap ? 2u : 0u) | (draw.richText ? 4u : 0u) | (draw.space == Space::World ? 8u : 0u));
    h.F(draw.lineSpacing);
    h.F(Scale(draw.space));
    auto it = cache.byKey.find(h.h);
    if (it != cache.byKey.end()) return it->second;
    TextMetrics m = target_->MeasureText(draw);
    // Emptying the whole map bounds its memory without tracking use; texts still shown are
    // measured once more.
    if (cache.byKey.size() >= 4096) cache.byKey.clear();
    cache.byKey.emplace(h.h, m);
    return m;
}
TextureHandle FrameRecorder::CreateTexture(int width, int height, std::span<const uint8_t> rgba) {
    return target_->CreateTexture(width, height, rgba);
}
// Reaches the target at once, while recorded draws wait for Replay, so a texture has to outlive
// the replay of the draws that use it.
void FrameRecorder::DestroyTexture(TextureHandle texture) { target_->DestroyTexture(texture); }
Vec2 FrameRecorder::TextureSize(TextureHandle texture) const { return target_->TextureSize(texture); }
// Reads what the target holds now; draws recorded here are not in it until Replay has run.
std::vector<uint8_t> FrameRecorder::ReadPixels() const { return target_->ReadPixels(); }
Color FrameRecorder::PixelAt(int x, int y) const { return target_->PixelAt(x, y); }
void FrameRecorder::RequestCapture() { target_->RequestCapture(); }
bool FrameRecorder::SavePng(const std::filesystem::path& path) const { return target_->SavePng(path); }

void FrameRecorder::Damage(const FrameRecorder& before, std::vector<PixelRect>& out, bool& whole) const {
    out.clear();
    whole = false;
    // Pointers into both recordings' commands, valid only during this call. Clip commands are left
    // out because their effect is already in the hashes of the draws.
    thread_local std::vector<const Cmd*> a, b;
    a.clear();
    b.clear();
    for (const Cmd& c : before.cmds_) {
        if (c.op != Op::PushClip && c.op != Op::PopClip) a.push_back(&c);
    }
    for (const Cmd& c : cmds_) {
        if (c.op != Op::PushClip && c.op != Op::PopClip) b.push_back(&c);
    }
    if (before.width_ != width_ || before.height_ != height_ || a.empty() || b.empty() || a[0]->op != Op::Clear ||
        b[0]->op != Op::Clear || a[0]->hash != b[0]->hash) {
        // `out` stays empty here, so the caller must look at `whole` before taking an empty list
        // as no change.
        whole = true;
        return;
    }
    // Matched in order: any common run of identical draws leaves the pixels they cover
    // alone, so a draw that moved in the list far off simply counts as changed.
    size_t i = 1, j = 1;
    while (i < a.size() && j < b.size()) {
        if (a[i]->hash == b[j]->hash) {
            ++i;
            ++j;
            continue;
        }
        // One past the limit stands for not found. skipA counts old draws gone before the new one
        // matches, skipB new draws put in before the old one matches.
        size_t skipA = kLookAhead + 1, skipB = kLookAhead + 1;
        for (size_t k = 1; k <= kLookAhead && i + k < a.size(); ++k) {
            if (a[i + k]->hash == b[j]->hash) {
                skipA = k;
                break;
            }
        }
        for (size_t k = 1; k <= kLookAhead && j + k < b.size(); ++k) {
            if (b[j + k]->hash == a[i]->hash) {
                skipB = k;
                break;
            }
        }
        // The shorter skip wins, and a tie drops old draws. If P, Q becomes Q, P, both skips are
        // 1: P's old box is reported, Q matches, and P's new box is added by the loop for
        // leftovers below.
        if (skipA <= kLookAhead && skipA <= skipB) {
            for (size_t k = 0; k < skipA; ++k) out.push_back(a[i + k]->box);
            i += skipA;
        } else if (skipB <= kLookAhead) {
            for (size_t k = 0; k < skipB; ++k) out.push_back(b[j + k]->box);
            j += skipB;
        } else {
            // Neither draw has a partner nearby, as when a sprite moved: the old box must be
            // cleared and the new one drawn.
            out.push_back(a[i++]->box);
            out.push_back(b[j++]->box);
        }
    }
    for (; i < a.size(); ++i) out.push_back(a[i]->box);
    for (; j < b.size(); ++j) out.push_back(b[j]->box);
    std::erase_if(out, [](const PixelRect& r) { return r.IsEmpty(); });
}

void FrameRecorder::Replay(Renderer& out, const PixelRect* area) const {
    thread_local std::vector<MaterialFloat> floats;
    for (const Cmd& c : cmds_) {
        // Clip commands always run, or pushes and pops would fall out of balance. Clear runs too,
        // since the area needs its background before the draws that meet it.
        if (area && c.op != Op::PushClip && c.op != Op::PopClip && c.op != Op::Clear && !Meets(c.box, *area)) continue;
        if (c.space == Space::World && !(out.GetWorldView().center == c.view.center &&
                                         out.GetWorldView().orthographicSize == c.view.orthographicSize)) {
            out.SetWorldView(c.view);
        }
        switch (c.op) {
            case Op::Clear: out.Clear(c.color); break;
            case Op::PushClip: out.PushClipRect(c.rect); break;
            case Op::PopClip: out.PopClipRect(); break;
            case Op::Sprite: {
                // Only the plain values of the stored draw can be used as they are. Its string and
                // float views may point at memory that has since been reused, so they are rebuilt
                // from the pools, which do not change during replay. The float span lasts only
                // until the next sprite refills the scratch list.
                SpriteDraw d = sprites_[c.drawAt];
                d.sprite = std::string_view(text_).substr(c.strAt, c.strLen);
                floats.clear();
                for (uint32_t k = 0; k < c.listLen; ++k) {
                    MaterialFloat f = floats_[c.listAt + k];
                    std::string_view name(text_);
                    f.name = name.substr(floatNames_[c.listAt + k], f.name.size());
                    floats.push_back(f);
                }
                d.materialFloats = floats;
                out.DrawSprite(d);
                break;
            }
            case Op::FillRect: out.FillRoundedRect(c.rect, c.radius, c.color, c.space); break;
            case Op::StrokeRect: out.StrokeRoundedRect(c.rect, c.radius, c.width, c.color, c.space); break;
            case Op::FillCircle: out.FillCircle(c.center, c.radius, c.color, c.space); break;
            case Op::StrokeCircle: out.StrokeCircle(c.center, c.radius, c.width, c.color, c.space); break;
            case Op::Polyline:
                out.DrawPolyline(std::span<const Vec2>(points_.data() + c.listAt, c.listLen), c.width, c.color, c.space);
                break;
            case Op::Text: {
                TextDraw d = texts_[c.drawAt];
                d.text = std::string_view(text_).substr(c.strAt, c.strLen);
                out.DrawText(d);
                break;
            }
        }
    }
}

}  // namespace engine

