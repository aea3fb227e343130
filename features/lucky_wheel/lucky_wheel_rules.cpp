/*
 * Turns row weights into a draw: the range covers the positive weights, a random number is taken
 * from it, and running totals find its row.
 */
#include "features/lucky_wheel/lucky_wheel_rules.h"

#include "engine/base/random.h"

namespace Daily {

namespace {
long long WeightSum(const std::vector<Config::LuckyWheelRewardData>& rows) {
    long long sum = 0;
    for (const auto& row : rows)
        if (row.weight > 0) sum += row.weight;
    return sum;
}
}  // namespace

int WheelDrawRange(const std::vector<Config::LuckyWheelRewardData>& rows) {
    const long long sum = WeightSum(rows);
    if (sum <= 0) return static_cast<int>(rows.size());
    return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

// Weights 10, 0 and 30 give a range of 40: r = 9 draws row 0, and r = 10 draws row 2, because 10 >
// 10 fails and the zero weight adds nothing to the total.
std::optional<size_t> WheelPick(const std::vector<Config::LuckyWheelRewardData>& rows, int r) {
    if (rows.empty() || r < 0 || r >= WheelDrawRange(rows)) return std::nullopt;
    if (WeightSum(rows) <= 0) return static_cast<size_t>(r);
    long long running = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].weight > 0) running += rows[i].weight;
        if (running > r) return i;
    }
    return std::nullopt;
}

std::optional<size_t> WheelDraw(const std::vector<Config::LuckyWheelRewardData>& rows) {
    const int range = WheelDrawRange(rows);
    if (range <= 0) return std::nullopt;
    return WheelPick(rows, engine::Random::Range(0, range));
}

}  // namespace Daily
