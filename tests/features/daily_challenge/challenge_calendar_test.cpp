/*
 * Checks the date arithmetic behind the challenge calendar: the level a date gets, the month grid
 * with its open and free days, and the list of won days stored per month. The grid builds on the
 * first weekday and length of the month and takes each cell's level from the day count since the
 * start date. The functions get "today" as an argument, so no clock is needed; only the won days
 * are read from the key-value store.
 */
#include "features/daily_challenge/challenge_calendar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/kv_store.h"

namespace Daily {
namespace {

using engine::DateTime;

// The level is the day count modulo 150, plus 1, so it runs from 1 to 150 and starts over. Dates
// before the start give 1, and the time of day does not count.
TEST(ChallengeCalendar, TheLevelOfADateFollowsTheDayCount) {
    const DateTime start(2023, 11, 1);
    struct Case {
        DateTime date;
        int level;
    };
    const std::vector<Case> cases = {
        {DateTime(2023, 11, 1, 23, 59), 1},  // the first day
        {DateTime(2023, 11, 2), 2},
        {DateTime(2024, 3, 28), 149},        // day 148
        {DateTime(2024, 3, 29), 150},        // day 149
        {DateTime(2024, 3, 30), 1},          // day 150: back to 1
        {DateTime(2024, 3, 31), 2},
        {DateTime(2023, 10, 31, 23), 1},     // before the start
        {DateTime(2020, 1, 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.ToIsoString());
        EXPECT_EQ(ChallengeLevelOf(start, c.date), c.level);
    }
    EXPECT_EQ(GetInterval(start, DateTime(2024, 3, 30)), 150);
    // The raw interval does go negative before the start, so the level has to handle that case
    // itself.
    EXPECT_EQ(GetInterval(start, DateTime(2023, 10, 31)), -1);
}

TEST(ChallengeCalendar, MonthGridsStartOnSunday) {
    struct Case {
        DateTime month;
        int first, days;
    };
    const std::vector<Case> cases = {
        {DateTime(2023, 10, 15), 0, 31},  // starts on a Sunday: the first cell
        {DateTime(2024, 6, 3), 6, 30},    // starts on a Saturday: six empty cells
        {DateTime(2024, 2, 10), 4, 29},   // February of a leap year
        {DateTime(2023, 2, 10), 3, 28},
    };
    const DateTime start(2023, 11, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.ToIsoString());
        EXPECT_EQ(GetFirstOfWeekInMonth(c.month), std::make_pair(c.first, c.days));
        // Passes a far-off today and no current month, as this test looks at the layout alone.
        const auto cells = BuildMonthGrid(c.month, DateTime(2030, 1, 1), false, start);
        ASSERT_EQ(cells.size(), static_cast<size_t>(kChallengeGridCells));
        int shown = 0;
        for (int i = 0; i < kChallengeGridCells; ++i) {
            const ChallengeCell& cell = cells[static_cast<size_t>(i)];
            // For June 2024 the visible cells are 6 to 35: six blanks, then 30 days.
            EXPECT_EQ(cell.visible, i >= c.first && i < c.first + c.days) << "cell " << i;
            if (!cell.visible) continue;
            ++shown;
            EXPECT_EQ(cell.day, i - c.first + 1);
            EXPECT_EQ(cell.date.Day(), cell.day);
            // Columns are weekdays with Sunday as 0, so 1 June 2024 in cell 6 is a Saturday.
            EXPECT_EQ(cell.date.DayOfWeek(), i % 7);
        }
        EXPECT_EQ(shown, c.days);
    }
}

TEST(ChallengeCalendar, TodayIsFreeLaterDaysClosedAndThePreviousMonthAllOpen) {
    const DateTime start(2023, 11, 1);
    const DateTime today(2024, 3, 12, 18);
    const auto current = BuildMonthGrid(today, today, true, start);
    const auto [first, days] = GetFirstOfWeekInMonth(today);
    for (int day = 1; day <= days; ++day) {
        // Day 1 sits at index `first`. March 2024 begins on a Friday, so first is 5 and the 12th
        // is cell 16.
        const ChallengeCell& cell = current[static_cast<size_t>(first + day - 1)];
        EXPECT_EQ(cell.isFree, day == 12) << day;
        EXPECT_EQ(cell.isActive, day <= 12) << day;
    }
    // The flag is false for a month that is not the current one; its days are then all open and
    // none is free.
    const auto previous = BuildMonthGrid(today.AddMonths(-1), today, false, start);
    for (const ChallengeCell& cell : previous) {
        if (!cell.visible) continue;
        EXPECT_FALSE(cell.isFree);
        EXPECT_TRUE(cell.isActive);  // also the days after the 12th
    }
    // Day 12 is at first + 11. It lies 132 days after the start, which makes level 133.
    EXPECT_EQ(current[static_cast<size_t>(first + 11)].level, ChallengeLevelOf(start, today));
}

TEST(ChallengeCalendar, StoredWonDaysOutsideTheMonthAreIgnored) {
    // Keeps the stored order and drops the second 3, the text entry and numbers outside 1 to 30.
    EXPECT_EQ(ParseDoneDays("[3, 1, 3, 0, 31, 30, -2, \"x\"]", 30), (std::vector<int>{3, 1, 30}));
    EXPECT_TRUE(ParseDoneDays("not json", 30).empty());
    EXPECT_TRUE(ParseDoneDays("{\"a\": 1}", 30).empty());
    // These tests have no fixture, so the shared store is emptied here and again at the end.
    engine::KeyValueStore::DeleteAll();
    engine::KeyValueStore::SetString("2024-02", "[29, 30]");
    // February 2024 has 29 days, so the stored 30 is dropped.
    EXPECT_EQ(DoneDays(DateTime(2024, 2, 1)), (std::vector<int>{29}));
    EXPECT_EQ(MonthKey(DateTime(2024, 2, 1)), "2024-02");
    engine::KeyValueStore::DeleteAll();
}

}  // namespace
}  // namespace Daily
