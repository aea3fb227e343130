#pragma once
// The wheel's draw and stop angle as pure functions, so the odds can be checked without
// spinning anything.

#include <optional>
#include <vector>

#include "core/config_tables.h"

namespace Daily {

// The size of the random range of a draw: the sum of the weights, or the row count when no
// row weighs anything (a uniform draw); 0 for an empty table.
int WheelDrawRange(const std::vector<Config::LuckyWheelRewardData>& rows);
// The row drawn by the random value r in [0, WheelDrawRange): the first row whose running
// weight total exceeds r, or row r of a uniform draw. Nullopt for an empty table or an r
// outside the range.
std::optional<size_t> WheelPick(const std::vector<Config::LuckyWheelRewardData>& rows, int r);
// WheelPick with engine::Random; nullopt for an empty table.
std::optional<size_t> WheelDraw(const std::vector<Config::LuckyWheelRewardData>& rows);
// The wheel's end angle that brings the slot at slotAngle under the pointer after the turns.
inline float WheelStopAngle(int turns, float slotAngle) { return static_cast<float>(turns) * 360.f - slotAngle; }

}  // namespace Daily
