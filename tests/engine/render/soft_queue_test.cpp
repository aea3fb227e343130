// The software draw queue lands the same pixels as drawing each command at once, whatever
// it leaves out as covered.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/soft_blit.h"

namespace engine::soft {
namespace {

// Shared by both surfaces of a case, so their pixel lists have equal length and can be compared
// directly.
constexpr int kW = 40, kH = 30;

// Starts from an opaque colour that is not black, so a transparent clear can be told from a pixel
// nobody touched. The target points into the vector, so the surface must outlive it.
struct Surface {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0xFF102030u);
    Target target() { return {pixels.data(), kW, kH, kW}; }
};

Bitmap Checker() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Red flips between 40 and 220 and green between 215 and 35, while alpha climbs from
            // 20 at x 0 to 230 at x 7. No texel is fully opaque, so what lies beneath still counts
            // in a blend.
            uint8_t v = (x + y) % 2 ? 220 : 40;
            rgba.insert(rgba.end(), {v, static_cast<uint8_t>(255 - v), 90, static_cast<uint8_t>(x * 30 + 20)});
        }
    }
    return FromRgba(rgba, 8, 8);
}

// One draw, either queued or drawn at once.
using Draw = std::function<void(Queue*, const Target&)>;

// A null queue means draw now into the target. With a queue the target is ignored here and is
// first needed at Flush.
Draw SetAt(IntRect clip, IntRect to, uint32_t word) {
    return [=](Queue* q, const Target& t) { q ? q->Set(clip, to, word) : Set(t, clip, to, word); };
}
Draw FillAt(IntRect clip, IntRect to, Tint c) {
    return [=](Queue* q, const Target& t) { q ? q->Fill(clip, to, c) : Fill(t, clip, to, c); };
}
// The bitmap is captured by reference and must outlive the returned draw, while the rectangles and
// tint are copied. The source is the full 8 by 8 checker.
Draw BlitAt(const Bitmap& b, IntRect clip, IntRect to, Tint c = {}) {
    return [=, &b](Queue* q, const Target& t) {
        q ? q->Blit(clip, b, {0, 0, 8, 8}, to, c) : Blit(t, clip, b, {0, 0, 8, 8}, to, c);
    };
}
Draw AffineAt(const Bitmap& b, IntRect clip, Parallelogram p) {
    return [=, &b](Queue* q, const Target& t) {
        q ? q->BlitAffine(clip, b, {0, 0, 8, 8}, p, {}) : BlitAffine(t, clip, b, {0, 0, 8, 8}, p, {});
    };
}

TEST(SoftQueue, LandsWhatImmediateDrawsLandWhateverCoversThem) {
    const Bitmap checker = Checker();
    const IntRect all{0, 0, kW, kH};
    const Parallelogram tilted{{4, 2, 20, 22}, {20, 4, 2, 18}};
    struct Case {
        const char* what;
        std::vector<Draw> draws;
    };
    // Each row tests one reason to keep or drop an earlier draw. In the clip row the fill names
    // the whole surface but reaches only 12 by 12, so the part of the checker beyond 12 must
    // survive. In the transparent clear row the word 0 replaces pixels instead of blending, so it
    // hides the fill under it.
    const Case cases[] = {
        {"a clear under an opaque fill", {SetAt(all, all, 0xFF000000u), FillAt(all, all, {10, 200, 30, 255}), BlitAt(checker, all, {3, 3, 8, 8})}},
        {"a translucent fill covers nothing",
         {BlitAt(checker, all, {3, 3, 16, 16}), FillAt(all, {0, 0, 30, 30}, {200, 10, 10, 128})}},
        {"a fill that covers only part",
         {BlitAt(checker, all, {3, 3, 16, 16}), FillAt(all, {0, 0, 10, 30}, {200, 10, 10, 255})}},
        {"the cover's clip counts, not its rectangle",
         {BlitAt(checker, all, {3, 3, 16, 16}), FillAt({0, 0, 12, 12}, all, {200, 10, 10, 255})}},
        {"a draw clipped inside a cover",
         {BlitAt(checker, {4, 4, 5, 5}, {0, 0, 30, 30}), FillAt({2, 2, 10, 10}, all, {1, 2, 3, 255})}},
        {"a transparent clear still replaces",
         {FillAt(all, {5, 5, 20, 20}, {90, 90, 90, 255}), SetAt({0, 0, 30, 30}, all, 0x00000000u),
          BlitAt(checker, all, {1, 1, 8, 8})}},
        {"a cover hides only what came before it",
         {FillAt(all, all, {9, 9, 9, 255}), BlitAt(checker, all, {3, 3, 8, 8}, {255, 255, 255, 200})}},
        {"an affine draw wider than its rows' cover",
         {AffineAt(checker, all, tilted), FillAt(all, {0, 0, 12, 30}, {50, 60, 70, 255})}},
        {"an affine draw under a whole cover", {AffineAt(checker, all, tilted), SetAt(all, all, 0xFF445566u)}},
    };
    for (const Case& c : cases) {
        // New surfaces and a new queue for each case keep one case's pixels and commands out of
        // the next.
        Surface direct, queued;
        for (const Draw& d : c.draws) d(nullptr, direct.target());
        Queue q;
        for (const Draw& d : c.draws) d(&q, queued.target());
        q.Flush(queued.target(), 7);
        // Exact equality with no tolerance: a blend that rounds differently in the queue fails
        // too.
        EXPECT_EQ(direct.pixels, queued.pixels) << c.what;
    }
}

}  // namespace
}  // namespace engine::soft
