#pragma once
// Calendar time for days, countdowns and stored dates.
//
// DateTime counts 100-nanosecond ticks since 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar and carries no zone: a value is local or UTC by how it was made.
// WallClock is the one place that reads the system clock, and tests override it.
// Frame timing lives in engine::Time, never here.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct TimeSpan {
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    int64_t ticks = 0;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t t) : ticks(t) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds)
        : ticks(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan{}; }
    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan{t}; }
    // Rounded to the nearest tick.
    static TimeSpan FromMilliseconds(double ms);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromDays(double days);

    constexpr int64_t Ticks() const { return ticks; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / kTicksPerMillisecond; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / kTicksPerMinute; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    constexpr double TotalDays() const { return static_cast<double>(ticks) / kTicksPerDay; }

    // Components, each truncated toward zero and carrying the span's sign.
    constexpr int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((ticks / kTicksPerMillisecond) % 1000); }

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan{ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan{ticks - o.ticks}; }
    constexpr TimeSpan operator-() const { return TimeSpan{-ticks}; }
    constexpr TimeSpan& operator+=(TimeSpan o) { ticks += o.ticks; return *this; }
    constexpr TimeSpan& operator-=(TimeSpan o) { ticks -= o.ticks; return *this; }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;

    // "[-][d.]hh:mm:ss", as in "1.02:03:04" or "00:05:00".
    std::string ToString() const;
};

class DateTime {
public:
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;
    // Out-of-range parts are clamped (month to 1..12, day to the month's length, ...).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    static constexpr DateTime FromTicks(int64_t ticks) { return DateTime(ticks, 0); }
    // Nullopt for parts out of range instead of clamping.
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    static constexpr DateTime MinValue() { return DateTime(0, 0); }
    static constexpr DateTime MaxValue() { return DateTime(kMaxTicks, 0); }

    // Seconds since 1970-01-01 00:00:00, read in the same zone as the value.
    static DateTime FromUnixSeconds(int64_t seconds);
    int64_t ToUnixSeconds() const;

    constexpr int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerMillisecond) % 1000); }
    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7); }
    // 1 ... 366.
    int DayOfYear() const;
    // Midnight of the same day.
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::kTicksPerDay, 0); }
    TimeSpan TimeOfDay() const { return TimeSpan{ticks_ % TimeSpan::kTicksPerDay}; }

    // The Add family clamps to MinValue..MaxValue.
    DateTime AddTicks(int64_t ticks) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span.ticks); }
    DateTime AddMilliseconds(double ms) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddHours(double hours) const;
    DateTime AddDays(double days) const;
    // Keeps the time of day; the day is clamped to the new month's length (Jan 31 + 1 = Feb 28/29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const { return AddMonths(years * 12); }

    static bool IsLeapYear(int year);
    // 28..31; 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return TimeSpan{a.ticks_ - b.ticks_}; }
    friend DateTime operator+(const DateTime& a, TimeSpan s) { return a.Add(s); }
    friend DateTime operator-(const DateTime& a, TimeSpan s) { return a.Add(-s); }

    // "YYYY-MM-DDTHH:MM:SS".
    std::string ToIsoString() const;
    // The plain text form stored dates use; Parse reads it back (to the second).
    std::string ToString() const { return ToIsoString(); }
    // Custom pattern with yyyy, MM, M, dd, d, HH, H, mm, m, ss, s, fff; other characters
    // are copied ("yyyy/MM/dd HH:mm" -> "2023/11/01 10:05").
    std::string Format(std::string_view pattern) const;

    // Accepts ISO 8601 ("2023-11-01", "2023-11-01T10:05:00", with optional fraction and
    // a 'Z' or "+03:00" offset, which is ignored: the value is read as written) and the
    // slash forms "2023/11/1" and "2023/11/1 10:05:00" (seconds optional). A space may
    // stand for the 'T'. Anything else, or an impossible date, gives nullopt.
    static std::optional<DateTime> Parse(std::string_view text);

private:
    constexpr DateTime(int64_t ticks, int) : ticks_(ticks) {}
    int64_t ticks_ = 0;
};

// The wall clock. Overridable for tests: with an override set, Now() returns it (moved on
// only by Advance) and UtcNow() is that minus the zone offset.
class WallClock {
public:
    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today() { return Now().Date(); }
    // Local minus UTC: the real zone's offset now, or the override's.
    static TimeSpan UtcOffset();
    // Seconds since 1970-01-01 UTC.
    static int64_t UnixSeconds();

    static void SetOverride(std::optional<DateTime> local);
    static void SetOverrideUtcOffset(std::optional<TimeSpan> offset);
    static bool IsOverridden();
    // Moves the overridden clock on; ignored (with a warning) when not overridden.
    static void Advance(TimeSpan span);
    // Clears both overrides.
    static void ResetOverride();
};

}  // namespace engine
