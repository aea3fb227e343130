/*
 * Draws random numbers from one lazily seeded 64-bit generator, or from a replacement source when
 * one is set. Value and both Range overloads go through Uniform, which picks between the two,
 * while Generator bypasses the source. A scripted scope swaps the source slot and later restores
 * it.
 */
#include "engine/base/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct RandomState {
    std::mt19937_64 generator;
    uint64_t seed = 0;
    bool seeded = false;
};

RandomState& State() {
    static RandomState state;
    return state;
}

RandomState& Seeded() {
    RandomState& s = State();
    if (!s.seeded) {
        std::random_device device;
        // Combines two draws, one shifted into the high 32 bits, to fill the 64-bit seed.
        uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
        s.seed = seed;
        s.generator.seed(seed);
        s.seeded = true;
    }
    return s;
}

}  // namespace

std::function<double()>& Random::SourceSlot() {
    static std::function<double()> source;
    return source;
}

double Random::Uniform() {
    double u;
    if (auto& source = SourceSlot()) {
        u = source();
        if (!(u >= 0.0)) u = 0.0;  // also catches NaN
        if (u > 1.0) u = 1.0;
    } else {
        // 53 random bits over 2^53 - 1, so both 0 and 1 can come out.
        uint64_t bits = Seeded().generator() >> 11;
        u = static_cast<double>(bits) / static_cast<double>((uint64_t{1} << 53) - 1);
    }
    return u;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // 64-bit because the span of two ints can exceed the int range.
    int64_t span = static_cast<int64_t>(maxExclusive) - min;
    int64_t offset = static_cast<int64_t>(std::floor(Uniform() * static_cast<double>(span)));
    // Uniform can return exactly 1: Range(0, 10) then gets offset 10, which is held at 9 to keep
    // the upper bound excluded.
    offset = std::clamp<int64_t>(offset, 0, span - 1);
    return static_cast<int>(min + offset);
}

float Random::Range(float min, float max) {
    float u = static_cast<float>(Uniform());
    float value = min + u * (max - min);
    // Rounding must not step outside the bounds.
    float lo = std::min(min, max);
    float hi = std::max(min, max);
    return std::clamp(value, lo, hi);
}

float Random::Value() { return static_cast<float>(Uniform()); }

void Random::Seed(uint64_t seed) {
    // Uses State, not Seeded, so an explicit seed needs no draw from the system. A source that is
    // set stays in place.
    RandomState& s = State();
    s.seed = seed;
    s.generator.seed(seed);
    s.seeded = true;
}

uint64_t Random::CurrentSeed() { return Seeded().seed; }

std::mt19937_64& Random::Generator() { return Seeded().generator; }

void Random::SetSource(std::function<double()> uniform01) { SourceSlot() = std::move(uniform01); }

void Random::ResetSource() { SourceSlot() = nullptr; }

ScopedRandomScript::ScopedRandomScript(std::vector<double> values) : drawn_(std::make_shared<size_t>(0)) {
    previous_ = std::move(Random::SourceSlot());
    // An empty script would make the modulo below divide by zero, so it becomes a constant 0.
    if (values.empty()) values.push_back(0.0);
    Random::SourceSlot() = [values = std::move(values), drawn = drawn_]() {
        double v = values[*drawn % values.size()];
        ++*drawn;
        return v;
    };
}

// Nested scopes must end in reverse order of creation, or an older source is put back too early.
ScopedRandomScript::~ScopedRandomScript() { Random::SourceSlot() = std::move(previous_); }

}  // namespace engine
