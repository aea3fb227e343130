/*
 * Draws images, flat fills and clears on the CPU into a target of 32-bit words, blending in
 * premultiplied 0xAARRGGBB. Two converters turn straight-alpha RGBA or ARGB input into
 * premultiplied bitmaps, so the draws never premultiply a texel again. Each draw clips its
 * rectangle to the caller's clip and to the target, then hands the visible rows to shared row
 * loops that take four pixels at a time with SSE2 and finish one by one. The queue records the
 * same draws, skips those a later opaque write covers, and replays the rest in horizontal bands on
 * Flush. It keeps pointers to the bitmaps, so these must stay alive and in place until Flush
 * returns.
 */
#include "engine/render/soft_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {
namespace {

// Rounded division by 255 without a divide, for products of two bytes (0 to 65025). For 255 * 128
// = 32640: adding 128 gives 32768, its high byte 128 is added to make 32896, and the shift yields
// 128.
inline uint32_t Div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

inline uint32_t TintPixel(uint32_t s, Tint t) {
    // The tint's alpha scales every premultiplied channel; its colour scales rgb.
    uint32_t a = s >> 24, r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
    uint32_t ta = t.a;
    // Colour is scaled by the tint's alpha as well, which keeps the pixel premultiplied: opaque
    // white under a white tint of alpha 128 becomes 128 in all four channels.
    a = Div255(a * ta);
    r = Div255(Div255(r * t.r) * ta);
    g = Div255(Div255(g * t.g) * ta);
    b = Div255(Div255(b * t.b) * ta);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Premultiplied source-over: the source is added as it is and only the destination is scaled, by
// 255 minus the source alpha. 0x80800000 over 0xFF0000FF has inv = 127 and gives 0xFF80007F.
inline uint32_t Over(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    uint32_t inv = 255 - sa;
    uint32_t a = sa + Div255((d >> 24) * inv);
    uint32_t r = ((s >> 16) & 0xFF) + Div255(((d >> 16) & 0xFF) * inv);
    uint32_t g = ((s >> 8) & 0xFF) + Div255(((d >> 8) & 0xFF) * inv);
    uint32_t b = (s & 0xFF) + Div255((d & 0xFF) * inv);
    // The clamps matter when a colour channel exceeds its alpha: a sum above 255 would otherwise
    // carry into the neighbouring channel.
    return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

#if defined(__SSE2__)
// (v * m) / 255 with rounding, on 16-bit lanes.
inline __m128i MulDiv255(__m128i v, __m128i m) {
    // The lanes hold unsigned 16-bit values and cannot wrap: 255 * 255 + 128 = 65153, and adding
    // its high byte 254 gives 65407. The shifts must be logical, as such values have the top bit
    // set.
    __m128i p = _mm_add_epi16(_mm_mullo_epi16(v, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}
// Broadcasts each pixel's alpha to its four 16-bit lanes.
inline __m128i AlphaLanes(__m128i px16) {
    // A widened register holds two pixels as B, G, R, A lanes, so alpha is lane 3 of each half and
    // each half needs its own shuffle.
    __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}
// Over for four pixels, widened to 16 bits in two halves. The final pack saturates at 255, which
// does the work of the scalar clamps. There is no shortcut for alpha 0, so it agrees with Over
// only if such pixels also have zero colour, as premultiplied ones do.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi16(255);
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    __m128i ilo = _mm_sub_epi16(ff, AlphaLanes(slo)), ihi = _mm_sub_epi16(ff, AlphaLanes(shi));
    dlo = _mm_add_epi16(slo, MulDiv255(dlo, ilo));
    dhi = _mm_add_epi16(shi, MulDiv255(dhi, ihi));
    return _mm_packus_epi16(dlo, dhi);
}
// Tints in two rounded steps like TintPixel, so both paths give equal values. The alpha lane of
// tintLanes must be 255: the first step then leaves alpha alone and the second scales all four
// channels.
inline __m128i Tint4(__m128i s, __m128i tintLanes, __m128i alphaLanes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
    lo = MulDiv255(MulDiv255(lo, tintLanes), alphaLanes);
    hi = MulDiv255(MulDiv255(hi, tintLanes), alphaLanes);
    return _mm_packus_epi16(lo, hi);
}
#endif

// Blends n source pixels over dst.
void BlendRow(uint32_t* dst, const uint32_t* src, int n, Tint tint) {
    bool identity = tint.IsIdentity();
    int i = 0;
#if defined(__SSE2__)
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Lanes for B, G, R, A of each pixel (memory order of 0xAARRGGBB).
    const __m128i tl = _mm_set_epi16(255, tint.r, tint.g, tint.b, 255, tint.r, tint.g, tint.b);
    const __m128i al = _mm_set1_epi16(tint.a);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (!identity) s = Tint4(s, tl, al);
        __m128i a = _mm_and_si128(s, amask);
        // Tested after tinting, since a tint can make opaque pixels translucent. Four opaque
        // pixels replace the destination without reading it.
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a, amask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        // Four clear pixels leave the destination as it is, so it is neither read nor written.
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128()));
        if (clear == 0xFFFF) continue;
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(s, d));
    }
#endif
    // Takes the last 0 to 3 pixels, or the whole row without SSE2: with n = 10 the wide loop does
    // 8 and this one 2.
    for (; i < n; ++i) {
        uint32_t s = identity ? src[i] : TintPixel(src[i], tint);
        dst[i] = Over(s, dst[i]);
    }
}

// Writes the word n times. Wide stores: the rows of a window's frame are mostly not in
// the cache, and a miss per four bytes stalls where one per sixteen does not.
void SetRow(uint32_t* dst, uint32_t c, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
#endif
    for (; i < n; ++i) dst[i] = c;
}

// Expects a premultiplied word. Its alpha picks the path once for the row: 255 stores, 0 does
// nothing, anything between blends.
void FillRow(uint32_t* dst, uint32_t c, int n) {
    uint32_t a = c >> 24;
    if (a == 255) {
        SetRow(dst, c, n);
        return;
    }
    if (a == 0) return;
    int i = 0;
#if defined(__SSE2__)
    __m128i s = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(s, d));
    }
#endif
    for (; i < n; ++i) dst[i] = Over(c, dst[i]);
}

// Rectangles that only touch count as disjoint, and out is then left untouched. The edges are
// computed before out is written, so out may be one of the inputs; the callers rely on this to
// narrow a rectangle in place.
bool Intersect(const IntRect& a, const IntRect& b, IntRect* out) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return false;
    *out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

Bitmap FromRgba(std::span<const uint8_t> rgba, int width, int height) {
    Bitmap b;
    b.width = width;
    b.height = height;
    size_t n = static_cast<size_t>(width) * height;
    b.pixels.resize(n);
    // Input shorter than width * height * 4 bytes is allowed: the pixels it does not reach keep
    // the zero from resize and are transparent. A red of 200 at alpha 128 is stored as 100.
    for (size_t i = 0; i < n && i * 4 + 3 < rgba.size(); ++i) {
        uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], bl = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        b.pixels[i] = (a << 24) | (Div255(r * a) << 16) | (Div255(g * a) << 8) | Div255(bl * a);
    }
    // Only complete input can be marked solid. The raw bytes are compared, so clear pixels with
    // differing colours do not count as one colour, and solidRgba holds the colour before
    // premultiplication.
    if (n > 0 && rgba.size() >= n * 4) {
        b.solid = true;
        for (size_t i = 1; i < n && b.solid; ++i) {
            b.solid = rgba[i * 4] == rgba[0] && rgba[i * 4 + 1] == rgba[1] && rgba[i * 4 + 2] == rgba[2] &&
                      rgba[i * 4 + 3] == rgba[3];
        }
        if (b.solid) {
            for (int c = 0; c < 4; ++c) b.solidRgba[c] = rgba[c];
        }
    }
    return b;
}

// The pitch is in bytes and may exceed width * 4; the padding is dropped, so bitmap rows are
// exactly width words apart. Unlike FromRgba, this does not look for a single flat colour.
Bitmap FromArgb(const void* pixels, int width, int height, int pitchBytes) {
    Bitmap b;
    b.width = width;
    b.height = height;
    b.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            uint32_t v = row[x], a = v >> 24;
            b.pixels[static_cast<size_t>(y) * width + x] =
                (a << 24) | (Div255(((v >> 16) & 0xFF) * a) << 16) | (Div255(((v >> 8) & 0xFF) * a) << 8) | Div255((v & 0xFF) * a);
        }
    }
    return b;
}

void Blit(const Target& t, const IntRect& clip, const Bitmap& src, const IntRect& from, const IntRect& to, Tint tint) {
    if (tint.a == 0 || to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
    IntRect bounds{0, 0, t.width, t.height};
    IntRect vis;
    if (!Intersect(to, clip, &vis) || !Intersect(vis, bounds, &vis)) return;
    // A source rectangle that leaves the bitmap drops the whole draw instead of being trimmed,
    // which keeps the row pointers below within the pixels.
    if (from.x < 0 || from.y < 0 || from.x + from.w > src.width || from.y + from.h > src.height) return;
    bool scaled = from.w != to.w || from.h != to.h;
    if (!scaled) {
        for (int y = vis.y; y < vis.y + vis.h; ++y) {
            // What the clip cuts off the destination is skipped in the source too: with to.x = -5
            // and vis.x = 0, reading starts at column from.x + 5.
            const uint32_t* s = &src.pixels[static_cast<size_t>(from.y + (y - to.y)) * src.width + from.x + (vis.x - to.x)];
            // The target's pitch counts 32-bit words, not bytes.
            BlendRow(t.pixels + static_cast<size_t>(y) * t.pitch + vis.x, s, vis.w, tint);
        }
        return;
    }
    // Nearest sampling at pixel centres.
    thread_local std::vector<uint32_t> line;
    // Source column for each visible x, worked out once and reused by every row. The buffers are
    // per thread and keep their capacity between calls.
    thread_local std::vector<int> xs;
    line.resize(static_cast<size_t>(vis.w));
    xs.resize(static_cast<size_t>(vis.w));
    for (int x = 0; x < vis.w; ++x) {
        // Measured from to.x rather than the clip's edge, so clipping never shifts the sampling.
        // Widening 2 texels to 4 pixels gives 2/8, 6/8, 10/8 and 14/8, that is columns 0, 0, 1, 1.
        // The product is 64-bit so large sizes do not overflow.
        int sx = static_cast<int>((static_cast<int64_t>(vis.x - to.x + x) * 2 + 1) * from.w / (2 * to.w));
        xs[static_cast<size_t>(x)] = from.x + std::clamp(sx, 0, from.w - 1);
    }
    for (int y = vis.y; y < vis.y + vis.h; ++y) {
        int sy = static_cast<int>((static_cast<int64_t>(y - to.y) * 2 + 1) * from.h / (2 * to.h));
        const uint32_t* row = &src.pixels[static_cast<size_t>(from.y + std::clamp(sy, 0, from.h - 1)) * src.width];
        for (int x = 0; x < vis.w; ++x) line[static_cast<size_t>(x)] = row[xs[static_cast<size_t>(x)]];
        BlendRow(t.pixels + static_cast<size_t>(y) * t.pitch + vis.x, line.data(), vis.w, tint);
    }
}

void Fill(const Target& t, const IntRect& clip, const IntRect& to, Tint c) {
    if (c.a == 0) return;
    IntRect bounds{0, 0, t.width, t.height};
    IntRect vis;
    if (!Intersect(to, clip, &vis) || !Intersect(vis, bounds, &vis)) return;
    uint32_t a = c.a;
    // The colour arrives with straight alpha and is premultiplied once for all rows: red 255 at
    // alpha 128 becomes 0x80800000.
    uint32_t px = (a << 24) | (Div255(c.r * a) << 16) | (Div255(c.g * a) << 8) | Div255(c.b * a);
    for (int y = vis.y; y < vis.y + vis.h; ++y) FillRow(t.pixels + static_cast<size_t>(y) * t.pitch + vis.x, px, vis.w);
}

// Stores the word as given, alpha included, with no blending and no premultiplying. A word of zero
// therefore does write, erasing the area to transparent.
void Set(const Target& t, const IntRect& clip, const IntRect& to, uint32_t argb) {
    IntRect bounds{0, 0, t.width, t.height};
    IntRect vis;
    if (!Intersect(to, clip, &vis) || !Intersect(vis, bounds, &vis)) return;
    for (int y = vis.y; y < vis.y + vis.h; ++y) SetRow(t.pixels + static_cast<size_t>(y) * t.pitch + vis.x, argb, vis.w);
}

// Maps each pixel centre back into the source and takes the nearest texel. Corner 0 is the
// source's bottom left, 1 its top left and 3 its bottom right; corner 2 only widens the bounding
// box, the mapping taking the shape to be a true parallelogram.
void BlitAffine(const Target& t, const IntRect& clip, const Bitmap& src, const IntRect& from, const Parallelogram& q,
                Tint tint) {
    if (tint.a == 0 || from.w <= 0 || from.h <= 0) return;
    if (from.x < 0 || from.y < 0 || from.x + from.w > src.width || from.y + from.h > src.height) return;
    // P = q0 + s * (q3 - q0) + u * (q1 - q0); s runs left to right over the source, u bottom to top.
    float ex = q.x[3] - q.x[0], ey = q.y[3] - q.y[0];
    float fx = q.x[1] - q.x[0], fy = q.y[1] - q.y[0];
    float det = ex * fy - ey * fx;
    // A shape squashed to a line has no inverse. Written as a negated comparison so that a NaN
    // corner also returns here, before any conversion to int.
    if (!(std::fabs(det) > 1e-6f)) return;
    float minX = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), maxX = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    float minY = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), maxY = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    IntRect box{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), 0, 0};
    box.w = static_cast<int>(std::ceil(maxX)) - box.x;
    box.h = static_cast<int>(std::ceil(maxY)) - box.y;
    IntRect bounds{0, 0, t.width, t.height};
    IntRect vis;
    if (!Intersect(box, clip, &vis) || !Intersect(vis, bounds, &vis)) return;
    // s and u per pixel step, from the inverse of [e f].
    float dsdx = fy / det, dsdy = -fx / det;
    float dudx = -ey / det, dudy = ex / det;
    thread_local std::vector<uint32_t> line;
    line.resize(static_cast<size_t>(vis.w));
    // Stepped from the shape's own left edge, not the clip's, so a pixel samples the same
    // texel however the shape is clipped.
    const int skip = vis.x - box.x;
    for (int y = vis.y; y < vis.y + vis.h; ++y) {
        float py = y + 0.5f - q.y[0];
        float px0 = box.x + 0.5f - q.x[0];
        float s0 = px0 * dsdx + py * dsdy, u0 = px0 * dudx + py * dudy;
        // The run of x where 0 <= s < 1 and 0 <= u < 1.
        float lo = static_cast<float>(skip), hi = static_cast<float>(skip + vis.w);
        // Narrows [lo, hi) to the x where v0 + dv * x lies within 0 to 1. A value that does not
        // change along the row either leaves the run alone or empties it with hi = -1. With a
        // negative step the two crossings come out reversed, hence the swap.
        auto limit = [&](float v0, float dv) {
            if (dv == 0.f) {
                if (v0 < 0.f || v0 >= 1.f) hi = -1.f;
                return;
            }
            float a = (0.f - v0) / dv, b = (1.f - v0) / dv;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        limit(s0, dsdx);
        limit(u0, dudx);
        // Rounding up gives the first whole x inside and an exclusive end: a run from 3.2 to 7
        // draws 4, 5 and 6. The small bias keeps float noise from losing a pixel, so 3.00001 still
        // starts at 3.
        int xa = std::max(skip, static_cast<int>(std::ceil(lo - 1e-4f)));
        int xb = std::min(skip + vis.w, static_cast<int>(std::ceil(hi - 1e-4f)));
        if (xb <= xa) continue;
        for (int x = xa; x < xb; ++x) {
            // The bias above can admit a pixel a hair outside, so both values are clamped. The top
            // stays below 1 to keep the index in range: at width 64, 0.99999 gives column 63.
            float sv = std::clamp(s0 + dsdx * x, 0.f, 0.99999f), uv = std::clamp(u0 + dudx * x, 0.f, 0.99999f);
            int sx = from.x + static_cast<int>(sv * from.w);
            // u grows upwards while bitmap rows run downwards, so u = 0 reads the last row of the
            // source rectangle.
            int sy = from.y + from.h - 1 - static_cast<int>(uv * from.h);
            line[static_cast<size_t>(x - xa)] = src.pixels[static_cast<size_t>(sy) * src.width + sx];
        }
        // Here xa counts from the shape's left edge, so box.x is added to reach the target column,
        // while the line buffer starts at 0.
        BlendRow(t.pixels + static_cast<size_t>(y) * t.pitch + box.x + xa, line.data(), xb - xa, tint);
    }
}

void Queue::BlitAffine(const IntRect& clip, const Bitmap& src, const IntRect& from, const Parallelogram& to, Tint tint) {
    if (tint.a == 0) return;
    float minY = std::min({to.y[0], to.y[1], to.y[2], to.y[3]}), maxY = std::max({to.y[0], to.y[1], to.y[2], to.y[3]});
    // Only the rows of this box mean something: Flush uses them to skip bands and HideCovered
    // takes the columns from the clip. The shape itself travels in the command.
    IntRect box{0, static_cast<int>(std::floor(minY)), 1, 0};
    box.h = static_cast<int>(std::ceil(maxY)) - box.y;
    commands_.push_back({Kind::Affine, &src, clip, from, box, tint, 0, to});
}

void Queue::Blit(const IntRect& clip, const Bitmap& src, const IntRect& from, const IntRect& to, Tint tint) {
    if (tint.a == 0) return;
    commands_.push_back({Kind::Blit, &src, clip, from, to, tint, 0, {}});
}

void Queue::Fill(const IntRect& clip, const IntRect& to, Tint color) {
    if (color.a == 0) return;
    commands_.push_back({Kind::Fill, nullptr, clip, {}, to, color, 0, {}});
}

// Has no early return on alpha, unlike the other recorders, because a zero word still changes
// pixels.
void Queue::Set(const IntRect& clip, const IntRect& to, uint32_t argb) {
    commands_.push_back({Kind::Set, nullptr, clip, {}, to, {}, argb, {}});
}

// Marks commands whose whole reach lies inside one later opaque write, so Flush need not draw
// them. The test is cautious: two covers that only together hide a command do not count, nor does
// an opaque image.
void Queue::HideCovered(const Target& t) {
    const IntRect bounds{0, 0, t.width, t.height};
    // The pixels a command may touch; an affine draw is bounded by its clip and its rows.
    auto reach = [&](const Command& c, IntRect* area) {
        IntRect to = c.kind == Kind::Affine ? IntRect{c.clip.x, c.to.y, c.clip.w, c.to.h} : c.to;
        return Intersect(to, c.clip, area) && Intersect(*area, bounds, area);
    };
    covers_.clear();
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        // A clear writes its word whatever it is; a fill replaces only when opaque.
        if (c.kind != Kind::Set && !(c.kind == Kind::Fill && c.tint.a == 255)) continue;
        IntRect area;
        if (reach(c, &area)) covers_.push_back({i, area});
    }
    if (covers_.empty()) return;
    for (size_t i = 0; i + 1 < commands_.size(); ++i) {
        Command& c = commands_[i];
        IntRect area;
        if (!reach(c, &area)) continue;
        // Covers were collected in drawing order, so walking back from the last one can stop at
        // the first that is not later than the command; an earlier write cannot hide it.
        for (auto k = covers_.rbegin(); k != covers_.rend() && k->index > i; ++k) {
            const IntRect& o = k->area;
            if (o.x <= area.x && o.y <= area.y && o.x + o.w >= area.x + area.w && o.y + o.h >= area.y + area.h) {
                c.hidden = true;
                break;
            }
        }
    }
}

void Queue::Flush(const Target& t, int bandRows) {
    if (commands_.empty()) return;
    HideCovered(t);
    // A band of zero or fewer rows would keep the loop below from advancing.
    bandRows = std::max(bandRows, 1);
    // Every band replays the commands in their recorded order, so overlaps come out as in a single
    // pass. With 100 rows and bands of 32, bands start at 0, 32, 64 and 96, the last having 4
    // rows.
    for (int y0 = 0; y0 < t.height; y0 += bandRows) {
        IntRect band{0, y0, t.width, std::min(bandRows, t.height - y0)};
        for (const Command& c : commands_) {
            if (c.hidden || c.to.y >= band.y + band.h || c.to.y + c.to.h <= band.y) continue;
            IntRect clip;
            // Only the clip is cut to the band; the destination passes through whole. Since
            // sampling is anchored to the destination, scaled and slanted images continue across
            // bands without a seam.
            if (!Intersect(c.clip, band, &clip)) continue;
            switch (c.kind) {
                // The soft:: prefix is needed: inside Queue the plain name would find the
                // recording method instead of the drawing function.
                case Kind::Blit: soft::Blit(t, clip, *c.src, c.from, c.to, c.tint); break;
                case Kind::Fill: soft::Fill(t, clip, c.to, c.tint); break;
                case Kind::Set: soft::Set(t, clip, c.to, c.word); break;
                case Kind::Affine: soft::BlitAffine(t, clip, *c.src, c.from, c.shape, c.tint); break;
            }
        }
    }
    // Drops the bitmap pointers and hidden marks together, so the next frame starts from an empty
    // list.
    commands_.clear();
}

}  // namespace engine::soft
