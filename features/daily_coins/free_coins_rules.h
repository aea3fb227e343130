#pragma once
// The free-coins offer: how many views are left and how long the pause since the last one
// still runs.

#include <string>

#include "engine/base/date_time.h"

namespace Daily {

inline constexpr int kFreeCoinsViewsPerDay = 5;
inline constexpr int kFreeCoinsAmount = 150;
inline constexpr int kFreeCoinsPauseSeconds = 120;
inline constexpr int kFreeCoinsRewardId = 100;

struct FreeCoinsState {
    int viewsLeft = 0;
    // Whole seconds of the pause still to wait (0: the button can be pressed).
    int secondsLeft = 0;
    bool Ready() const { return secondsLeft <= 0; }
    // A press after the pause only shows the limit toast.
    bool LimitReached() const { return viewsLeft <= 0; }
};

// From the views left and the whole seconds since the last view. A last view in the future
// (the clock was set back) waits one full pause at most.
FreeCoinsState FreeCoinsFor(int viewsLeft, long long secondsSinceLastView);
// From the stored keys and the wall clock; an unreadable stored moment counts as long past.
FreeCoinsState FreeCoinsNow();
// "mm:ss".
std::string MinutesSeconds(int seconds);
// Stores one view: one fewer left, the last view now.
void RecordFreeCoinsView();

}  // namespace Daily
