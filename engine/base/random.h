#pragma once
// The process-wide random generator. Main thread only.
//
// Seeded from std::random_device unless Seed is called (the "--seed" option).
// Every draw goes through one uniform value u in [0, 1] so tests can script results:
//   Value()                 = u
//   Range(float a, float b) = a + u * (b - a)                  (both bounds reachable)
//   Range(int a, int b)     = a + min(floor(u * (b - a)), b - a - 1)   (b excluded)
// ScriptFor(v, a, b) gives the u that makes Range(a, b) return v.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace engine {

class Random {
public:
    // min when maxExclusive <= min.
    static int Range(int min, int maxExclusive);
    // Inclusive of both bounds; works with min > max too.
    static float Range(float min, float max);
    // In [0, 1].
    static float Value();
    // True with the given chance (0..1).
    static bool Chance(float probability) { return Value() < probability; }

    static void Seed(uint64_t seed);
    // The seed in use (drawn from the system on first use unless Seed was called).
    static uint64_t CurrentSeed();
    // Engine for std::shuffle and distributions; not affected by a scripted source.
    static std::mt19937_64& Generator();

    // Replaces the uniform source (values are clamped to [0, 1]); ResetSource goes back
    // to the generator.
    static void SetSource(std::function<double()> uniform01);
    static void ResetSource();

    // The u in [0, 1] that makes Range(min, maxExclusive) return value.
    static double ScriptFor(int value, int min, int maxExclusive) {
        if (maxExclusive <= min) return 0.0;
        return (static_cast<double>(value - min) + 0.5) / static_cast<double>(maxExclusive - min);
    }

    // Fisher-Yates through Range, so a script decides the order too.
    template <class T>
    static void Shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            int j = Range(0, i + 1);
            using std::swap;
            swap(items[i], items[j]);
        }
    }

private:
    friend class ScopedRandomScript;
    static double Uniform();
    static std::function<double()>& SourceSlot();
};

// Feeds the given u values to Random for the scope, in order, cycling when they run out;
// the previous source comes back on destruction.
class ScopedRandomScript {
public:
    ScopedRandomScript(std::initializer_list<double> values) : ScopedRandomScript(std::vector<double>(values)) {}
    explicit ScopedRandomScript(std::vector<double> values);
    ~ScopedRandomScript();
    ScopedRandomScript(const ScopedRandomScript&) = delete;
    ScopedRandomScript& operator=(const ScopedRandomScript&) = delete;

    // How many values were drawn so far.
    size_t Drawn() const { return *drawn_; }

private:
    std::shared_ptr<size_t> drawn_;
    std::function<double()> previous_;
};

}  // namespace engine
