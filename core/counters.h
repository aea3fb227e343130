#pragma once
// The save's counters (coins, items, boosters, seeds, event points) are plain ints, and a cloud
// record or an old file may hold any int: every growth stops at the bound instead of wrapping.

#include <limits>

namespace Common {

// value + add, held at the int range.
constexpr int SaturatingAdd(int value, long long add) {
    constexpr long long kMax = std::numeric_limits<int>::max();
    constexpr long long kMin = std::numeric_limits<int>::min();
    // add itself may be far outside the int range; clamp it first so the sum cannot overflow.
    const long long step = add > kMax - kMin ? kMax - kMin : add < kMin - kMax ? kMin - kMax : add;
    const long long sum = static_cast<long long>(value) + step;
    return sum > kMax ? static_cast<int>(kMax) : sum < kMin ? static_cast<int>(kMin) : static_cast<int>(sum);
}

// n * r, held at the int range.
constexpr int SaturatingMul(int n, int r) {
    const long long product = static_cast<long long>(n) * r;
    constexpr long long kMax = std::numeric_limits<int>::max();
    constexpr long long kMin = std::numeric_limits<int>::min();
    return product > kMax ? static_cast<int>(kMax) : product < kMin ? static_cast<int>(kMin) : static_cast<int>(product);
}

// Grows a counter by add without wrapping.
constexpr void AddTo(int& counter, long long add) { counter = SaturatingAdd(counter, add); }

}  // namespace Common
