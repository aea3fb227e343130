/*
 * Checks date arithmetic, text parsing, formatting and the wall clock. A DateTime counts ticks
 * from the start of year 1, ten million to the second, and the tests compare dates by ticks, by
 * fields or as ISO text. Parsing runs from a table in which a null result marks a text that must
 * be refused. The wall clock tests replace the real time with a fixed one, apart from the last,
 * which compares the real clock with the system's.
 */
#include "engine/base/date_time.h"

#include <ctime>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DateTimeTest, TicksForKnownDates) {
    struct Case {
        int y, m, d, h, mi, s;
        int64_t ticks;
    };
    // The 1970 row is 719162 days of 864000000000 ticks. 1 March 2000 lies 31 + 29 = 60 days after
    // the new year. The last row starts the final second, which has 9999999 more ticks before the
    // maximum.
    const Case kCases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1, 1, 2, 0, 0, 0, TimeSpan::kTicksPerDay},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 1, 1, 0, 0, 0, 630822816000000000},
        {2000, 3, 1, 0, 0, 0, 630822816000000000 + 60 * TimeSpan::kTicksPerDay},  // 2000 is leap
        {2023, 11, 1, 10, 5, 0, 638344299000000000},
        {9999, 12, 31, 23, 59, 59, DateTime::kMaxTicks - 9999999},
    };
    // Each row is checked both ways, from fields to ticks and from ticks back to fields.
    for (const Case& c : kCases) {
        DateTime d(c.y, c.m, c.d, c.h, c.mi, c.s);
        SCOPED_TRACE(d.ToIsoString());
        EXPECT_EQ(d.Ticks(), c.ticks);
        DateTime back = DateTime::FromTicks(c.ticks);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Month(), c.m);
        EXPECT_EQ(back.Day(), c.d);
        EXPECT_EQ(back.Hour(), c.h);
        EXPECT_EQ(back.Minute(), c.mi);
        EXPECT_EQ(back.Second(), c.s);
    }
}

TEST(DateTimeTest, CalendarRoundTripEveryDayAcrossCenturies) {
    // Walks day by day through 1899..2101 (non-leap 1900 and 2100, leap 2000).
    DateTime d(1899, 1, 1);
    // These counters follow the calendar beside the DateTime and share just DaysInMonth with it.
    // The first weekday is taken from the date itself, so the walk proves that weekdays follow one
    // another, not that the first is right; the next test has fixed dates for that.
    int y = 1899, m = 1, day = 1, weekday = d.DayOfWeek(), dayOfYear = 1;
    while (y <= 2101) {
        ASSERT_EQ(d.Year(), y);
        ASSERT_EQ(d.Month(), m);
        ASSERT_EQ(d.Day(), day);
        ASSERT_EQ(d.DayOfWeek(), weekday);
        ASSERT_EQ(d.DayOfYear(), dayOfYear);
        d = d.AddDays(1);
        weekday = (weekday + 1) % 7;
        ++dayOfYear;
        // dayOfYear has already been raised here, so it goes back to 1 when December runs out.
        if (++day > DateTime::DaysInMonth(y, m)) {
            day = 1;
            if (++m > 12) {
                m = 1;
                ++y;
                dayOfYear = 1;
            }
        }
    }
}

TEST(DateTimeTest, DayOfWeekAndDaysInMonth) {
    EXPECT_EQ(DateTime(2023, 11, 1).DayOfWeek(), 3);  // Wednesday
    EXPECT_EQ(DateTime(2024, 3, 3).DayOfWeek(), 0);   // Sunday
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), 1);      // Monday
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    // A month out of range gives 0 days.
    EXPECT_EQ(DateTime::DaysInMonth(2023, 13), 0);
}

TEST(DateTimeTest, ArithmeticAndSpans) {
    DateTime a(2023, 12, 31, 23, 30, 0);
    EXPECT_EQ(a.AddMinutes(45).ToIsoString(), "2024-01-01T00:15:00");
    EXPECT_EQ(a.AddHours(-24).ToIsoString(), "2023-12-30T23:30:00");
    EXPECT_EQ(a.AddSeconds(0.5).Millisecond(), 500);
    EXPECT_EQ(a.Date().ToIsoString(), "2023-12-31T00:00:00");
    // When the target month is too short, the day is cut to its last one: 31 January becomes 29
    // February 2024. Thirteen months back from 31 March 2024 is February 2023, so the day becomes
    // 28.
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1).ToIsoString(), "2024-02-29T00:00:00");
    EXPECT_EQ(DateTime(2024, 3, 31, 8).AddMonths(-13).ToIsoString(), "2023-02-28T08:00:00");
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1).ToIsoString(), "2025-02-28T00:00:00");

    TimeSpan span = DateTime(2024, 1, 2, 3, 4, 5) - DateTime(2024, 1, 1);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 3);
    EXPECT_EQ(span.Minutes(), 4);
    EXPECT_EQ(span.Seconds(), 5);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 27 + 4 / 60.0 + 5 / 3600.0);
    // The days stand before a dot and are left out when zero, as the next check shows.
    EXPECT_EQ(span.ToString(), "1.03:04:05");
    EXPECT_EQ((-TimeSpan::FromMinutes(5)).ToString(), "-00:05:00");
    // The sign applies to the single parts too, so the hours are -3 and not a value borrowed from
    // the days.
    EXPECT_EQ((-span).Hours(), -3);
    EXPECT_EQ(TimeSpan::FromDays(1.5), TimeSpan(1, 12, 0, 0));
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 1, 0, 0, 1));
}

TEST(DateTimeTest, AddClampsAtTheEnds) {
    EXPECT_EQ(DateTime::MinValue().AddDays(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().AddMonths(1), DateTime::MaxValue());
    // A month earlier would fall in year 0, so the result is the minimum itself and the day 5 is
    // not kept.
    EXPECT_EQ(DateTime(1, 1, 5).AddMonths(-1), DateTime::MinValue());
}

TEST(DateTimeTest, UnixSeconds) {
    EXPECT_EQ(DateTime(1970, 1, 1).ToUnixSeconds(), 0);
    EXPECT_EQ(DateTime(2023, 11, 14, 22, 13, 20).ToUnixSeconds(), 1700000000);
    EXPECT_EQ(DateTime::FromUnixSeconds(1700000000), DateTime(2023, 11, 14, 22, 13, 20));
    // Half a second before the epoch rounds down to -1; cutting towards zero would give 0.
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59).AddMilliseconds(500).ToUnixSeconds(), -1);
}

struct ParseCase {
    const char* text;
    const char* iso;  // null when the text must be rejected
};

class DateParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateParseTest, ParsesOrRejects) {
    const ParseCase& c = GetParam();
    auto parsed = DateTime::Parse(c.text);
    if (c.iso == nullptr) {
        // The message is built just when the check fails, and then parsed holds a value to read.
        EXPECT_FALSE(parsed) << parsed->ToIsoString();
    } else {
        // Has to be an assertion that ends the test, as the next line reads the value.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->ToIsoString(), c.iso);
    }
}

// An offset or a final Z is accepted but does not shift the clock time: 10:05:07+07:00 stays
// 10:05:07. Fractions are read but not shown in the ISO text. Spaces around the text are allowed,
// other trailing text is not. The year needs four digits, the two date separators must match, a T
// must be followed by a time, and fields out of range, such as 29 February 2023 or an offset of 99
// hours, are refused.
INSTANTIATE_TEST_SUITE_P(Table, DateParseTest, ::testing::Values(
    ParseCase{"2023/11/1", "2023-11-01T00:00:00"},
    ParseCase{"2023/11/1 10:05:00", "2023-11-01T10:05:00"},
    ParseCase{"2023/1/31 9:05", "2023-01-31T09:05:00"},
    ParseCase{"2023-11-01", "2023-11-01T00:00:00"},
    ParseCase{"2023-11-01T10:05:07", "2023-11-01T10:05:07"},
    ParseCase{"2023-11-01 10:05:07", "2023-11-01T10:05:07"},
    ParseCase{"2023-11-01T10:05:07Z", "2023-11-01T10:05:07"},
    ParseCase{"2023-11-01T10:05:07+07:00", "2023-11-01T10:05:07"},
    ParseCase{"2023-11-01T10:05:07.125-0300", "2023-11-01T10:05:07"},
    ParseCase{"2023-11-01T10:05", "2023-11-01T10:05:00"},
    ParseCase{"  2024-02-29  ", "2024-02-29T00:00:00"},
    ParseCase{"", nullptr},
    ParseCase{"garbage", nullptr},
    ParseCase{"2023-02-29", nullptr},
    ParseCase{"2023-13-01", nullptr},
    ParseCase{"2023-00-10", nullptr},
    ParseCase{"2023/11/1 25:00:00", nullptr},
    ParseCase{"2023/11/1 10:60", nullptr},
    ParseCase{"2023-11/01", nullptr},
    ParseCase{"2023-11-01T", nullptr},
    ParseCase{"2023-11-01T10:05:07 junk", nullptr},
    ParseCase{"0000-01-01", nullptr},
    ParseCase{"23-11-01", nullptr},
    ParseCase{"2023-11-01T10:05:07+99:00", nullptr}));

TEST(DateTimeTest, PlainTextRoundTrips) {
    // Stored dates default to the text of the minimum date and of the Unix epoch.
    for (DateTime d : {DateTime::MinValue(), DateTime(1970, 1, 1), DateTime(2024, 2, 29, 23, 59, 59)}) {
        auto back = DateTime::Parse(d.ToString());
        ASSERT_TRUE(back) << d.ToString();
        EXPECT_EQ(*back, d);
    }
    EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01T00:00:00");
}

TEST(DateTimeTest, ParseKeepsFraction) {
    auto d = DateTime::Parse("2023-11-01T10:05:07.1234567");
    ASSERT_TRUE(d);
    // A seventh decimal is worth one tick, so the digits .1234567 are 1234567 ticks.
    EXPECT_EQ(d->Ticks() % TimeSpan::kTicksPerSecond, 1234567);
}

TEST(DateTimeTest, FormatPatterns) {
    // The day, hour, minute and second have one digit, so doubled letters show their zero padding
    // and single letters its absence. The 42 ms become 042 under fff.
    DateTime d(2023, 11, 1, 9, 5, 3, 42);
    EXPECT_EQ(d.Format("yyyy/MM/dd HH:mm:ss"), "2023/11/01 09:05:03");
    EXPECT_EQ(d.Format("yyyy/M/d H:m:s"), "2023/11/1 9:5:3");
    EXPECT_EQ(d.Format("yyyyMMdd"), "20231101");
    EXPECT_EQ(d.Format("HH:mm:ss.fff"), "09:05:03.042");
    for (const char* iso : {"2023-11-01T09:05:03", "0001-01-01T00:00:00"}) {
        EXPECT_EQ(DateTime::Parse(iso)->ToIsoString(), iso);
    }
}

class WallClockTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a fixed time does not leak into other tests.
    void TearDown() override { WallClock::ResetOverride(); }
};

TEST_F(WallClockTest, OverrideAndAdvance) {
    WallClock::SetOverride(DateTime(2024, 5, 1, 12, 0, 0));
    // The override is local time, so UTC is 12:00 less 7 hours, 05:00, and the Unix seconds follow
    // from UTC.
    WallClock::SetOverrideUtcOffset(TimeSpan::FromHours(7));
    EXPECT_EQ(WallClock::Now(), DateTime(2024, 5, 1, 12, 0, 0));
    EXPECT_EQ(WallClock::UtcNow(), DateTime(2024, 5, 1, 5, 0, 0));
    EXPECT_EQ(WallClock::UnixSeconds(), DateTime(2024, 5, 1, 5, 0, 0).ToUnixSeconds());
    WallClock::Advance(TimeSpan::FromDays(1));
    EXPECT_EQ(WallClock::Today(), DateTime(2024, 5, 2));
    // Drops the fixed offset but keeps the fixed time, so the gap between Now and UtcNow must
    // equal whatever UtcOffset reports on this machine.
    WallClock::SetOverrideUtcOffset(std::nullopt);
    EXPECT_EQ(WallClock::Now() - WallClock::UtcNow(), WallClock::UtcOffset());
}

TEST_F(WallClockTest, RealClockIsNearTheSystemClock) {
    int64_t system = static_cast<int64_t>(std::time(nullptr));
    // The clocks are read one after the other, so a second may turn over in between; the tolerance
    // allows for it.
    EXPECT_NEAR(static_cast<double>(WallClock::UnixSeconds()), static_cast<double>(system), 2.0);
    EXPECT_GE(WallClock::Now().Year(), 2024);
    EXPECT_FALSE(WallClock::IsOverridden());
}

}  // namespace
}  // namespace engine
