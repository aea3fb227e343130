/*
 * Checks how random draws are turned into ints, floats and shuffles. Most tests replace the source
 * with a script of fixed numbers between 0 and 1, so each result can be worked out by hand; the
 * others seed the real generator. The source and seed belong to Random as a whole, and a script
 * puts the previous source back when its scope ends.
 */
#include "engine/base/random.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RandomTest, IntRangeBoundsWithScriptedSource) {
    struct Case {
        double u;
        int min, max;
        int expected;
    };
    const Case kCases[] = {
        {0.0, 0, 10, 0},      {0.0999, 0, 10, 0},  {0.1, 0, 10, 1},     {0.9999, 0, 10, 9},
        {1.0, 0, 10, 9},      // the upper bound stays excluded even at u = 1
        {0.5, -3, 3, 0},      {1.0, -3, 3, 2},     {0.7, 5, 5, 5},      {0.7, 5, 2, 5},
        {-1.0, 0, 4, 0},      {2.0, 0, 4, 3},      // out-of-range script values are clamped
        {1.0, INT32_MIN, INT32_MAX, INT32_MAX - 1},  {0.0, INT32_MIN, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.u << " in [" << c.min << ", " << c.max << ")");
        ScopedRandomScript script{c.u};
        // The result is min plus the whole part of u times the span: 0.5 in [-3, 3) gives -3 + 3 =
        // 0. An empty or reversed range returns min. The full int range spans 4294967295, more
        // than an int holds, so the span needs a wider type.
        EXPECT_EQ(Random::Range(c.min, c.max), c.expected);
    }
}

TEST(RandomTest, FloatRangeIncludesBothBounds) {
    ScopedRandomScript script{0.0, 1.0, 0.5, 1.0};
    EXPECT_EQ(Random::Range(2.f, 4.f), 2.f);
    // Here u = 1 gives 2 + 1 * 2 = 4: unlike the int form, the float form includes its upper
    // bound.
    EXPECT_EQ(Random::Range(2.f, 4.f), 4.f);
    EXPECT_EQ(Random::Range(2.f, 4.f), 3.f);
    EXPECT_EQ(Random::Range(4.f, 2.f), 2.f);  // reversed bounds still land inside
    EXPECT_EQ(script.Drawn(), 4u);
}

TEST(RandomTest, ScriptForGivesTheWantedInt) {
    for (int v = -2; v < 5; ++v) {
        // ScriptFor works backwards, from a wanted int to a draw that yields it, so tests need not
        // compute u themselves.
        ScopedRandomScript script{Random::ScriptFor(v, -2, 5)};
        EXPECT_EQ(Random::Range(-2, 5), v);
    }
}

TEST(RandomTest, ScriptCyclesAndRestoresPreviousSource) {
    Random::SetSource([] { return 0.25; });
    {
        ScopedRandomScript script{0.0, 0.99};
        EXPECT_EQ(Random::Range(0, 2), 0);
        EXPECT_EQ(Random::Range(0, 2), 1);
        // The script has two numbers, so the third draw starts again at 0.0. The second gave 0.99
        // * 2 = 1.98, cut to 1.
        EXPECT_EQ(Random::Range(0, 2), 0);
    }
    // The source set before the block is active again, not the default generator.
    EXPECT_EQ(Random::Value(), 0.25f);
    Random::ResetSource();
}

TEST(RandomTest, SeedRepeatsTheSequence) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
    Random::Seed(42);
    std::vector<int> second;
    for (int i = 0; i < 20; ++i) second.push_back(Random::Range(0, 1000));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Random::CurrentSeed(), 42u);
}

TEST(RandomTest, GeneratedValuesStayInRangeAndCoverIt) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
        float u = Random::Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    // The range [-2, 3) holds five ints, and 2000 draws must hit each of them. The fixed seed
    // keeps the outcome the same on every run.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomTest, ShuffleFollowsTheScript) {
    // u = 0 always picks index 0: each step swaps the last unfixed item with the first.
    ScopedRandomScript script{0.0};
    std::vector<int> items{1, 2, 3, 4};
    Random::Shuffle(items);
    // Swapping from the end: 1 2 3 4 becomes 4 2 3 1, then 3 2 4 1, then 2 3 4 1. The one scripted
    // number serves all three draws.
    EXPECT_EQ(items, (std::vector<int>{2, 3, 4, 1}));
}

}  // namespace
}  // namespace engine
