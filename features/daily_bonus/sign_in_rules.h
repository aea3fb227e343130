#pragma once
// The seven-day sign-in cycle over its two stored keys: cells claimed ("signNum") and the
// moment of the last claim ("signData"). One cell a calendar day, in order, whatever days
// are skipped; after the seventh the cycle starts again on a later day.

#include <cstddef>

#include "engine/base/date_time.h"

namespace Daily {

inline constexpr int kSignInDays = 7;

struct SignInState {
    int signNum = 0;
    engine::DateTime signData = engine::DateTime::MinValue();
};

// The stored keys; a count outside 0..7 is clamped and an unreadable date read as never (logged).
SignInState ReadSignIn();
bool SameDay(const engine::DateTime& a, const engine::DateTime& b);
// Nothing claimed yet on now's date.
bool CanReceiveRewards(const SignInState& state, const engine::DateTime& now);
// The cycle is complete and today is a later date.
bool NeedClean(const SignInState& state, const engine::DateTime& today);
// The cell that can be claimed today, -1 when none (claimed today, cycle complete, or a day
// table without a row for the cell).
int ClaimableCell(const SignInState& state, const engine::DateTime& today, size_t tableRows);
// Starts a new cycle when one is due (deletes both keys) and returns the state after.
SignInState BeginSignInDay(const engine::DateTime& today);
// Signs `cell` on today's date when it is the one claimable cell; false (nothing stored)
// otherwise, so a second claim of the same day, by any button or a late ad, pays nothing.
bool SignCell(int cell, const engine::DateTime& today, size_t tableRows);

}  // namespace Daily
