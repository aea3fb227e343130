#pragma once
// The daily challenge's calendar: the level of each date, counted in days from a stored
// start date, and the month grids of the panel (seven cells a week row, Sunday first).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"

namespace Daily {

inline constexpr int kChallengeLevelCount = 150;
// Six week rows hold any month.
inline constexpr int kChallengeGridCells = 42;
inline constexpr const char* kChallengeStartKey = "challengeData";
inline constexpr const char* kChallengeStartDefault = "2023/11/1";

// The stored start date; an unreadable one is logged and the default is used.
engine::DateTime ChallengeStartDate();
// Whole days from start's date to date's date (negative before it).
int GetInterval(const engine::DateTime& start, const engine::DateTime& date);
// 1..150 by the day count, 1 for any date before the start.
int ChallengeLevelOf(const engine::DateTime& start, const engine::DateTime& date);
// (weekday of the 1st, Sunday 0 .. Saturday 6; days in the month).
std::pair<int, int> GetFirstOfWeekInMonth(const engine::DateTime& date);

struct ChallengeCell {
    bool visible = false;
    int day = 0;
    int level = 0;
    bool isFree = false;    // today
    bool isActive = false;  // can be chosen
    engine::DateTime date;
};

// The grid of the month holding `month`. On the current month's page today is free and later
// days are closed; on the previous month's page every day is open and none is free.
std::vector<ChallengeCell> BuildMonthGrid(const engine::DateTime& month, const engine::DateTime& today,
                                          bool currentPage, const engine::DateTime& start);
// "yyyy-MM", the key of a month's won days.
std::string MonthKey(const engine::DateTime& date);
// The won days of a month from their stored text: days outside the month and repeats are
// ignored, text that is not a list of numbers reads as none (logged).
std::vector<int> ParseDoneDays(std::string_view text, int daysInMonth);
std::vector<int> DoneDays(const engine::DateTime& month);

}  // namespace Daily
