/*
 * Converts between calendar fields, text, Unix seconds and a count of 100-nanosecond ticks from
 * 0001-01-01, and tells the current time. A DateTime holds just the tick count; its date fields
 * are worked out by taking whole days and splitting them into Gregorian cycles. The additions
 * defined here stop at the ends of the supported range instead of wrapping. The clock follows the
 * system unless a local time is pinned, and the pinned values are shared behind one mutex.
 */
#include "engine/base/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/base/log.h"

namespace engine {

namespace {

// Indexed by the leap flag, then by month: entry m counts the days before month m + 1, and entry
// 12 is the whole year. In a leap year March starts after 60 days, entry [1][2].
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};
// 400 years hold 97 leap days: 400 * 365 + 97 = 146097. The next two constants follow the same
// way, with 24 leap days in an ordinary century and 1 in four years.
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719162;

// The month indexes the table unchecked, so callers must pass fields already in range. For
// 1970-01-01, y is 1969 and the sum is 718685 + 492 - 19 + 4 = 719162, the epoch constant above.
int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[DateTime::IsLeapYear(year)][month - 1] + day - 1;
}

struct Civil {
    int year;
    int month;
    int day;
    int dayOfYear;  // 0-based
};

// Inverse of DaysFromCivil for a non-negative day count: it peels off 400-year, 100-year, 4-year
// and single-year blocks in turn, and what remains is the day of the year.
Civil CivilFromDays(int64_t n) {
    int64_t y400 = n / kDaysPer400Years;
    n %= kDaysPer400Years;
    // The fourth century of a cycle is one day longer than 36524, so its last day would divide to
    // 4. Day 146096, which is 0400-12-31, gives 146096 / 36524 = 4 and is held at 3.
    int64_t y100 = std::min<int64_t>(n / kDaysPer100Years, 3);
    n -= y100 * kDaysPer100Years;
    int64_t y4 = n / kDaysPer4Years;
    n %= kDaysPer4Years;
    // The same guard for the last day of a leap year: a remainder of 1460 gives 4, is held at 3
    // and leaves day 365, counted from 0.
    int64_t y1 = std::min<int64_t>(n / 365, 3);
    n -= y1 * 365;
    Civil c{};
    c.year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    c.dayOfYear = static_cast<int>(n);
    const int* table = kDaysBeforeMonth[DateTime::IsLeapYear(c.year)];
    // Moves on while the next month has already begun by day n. In a common year n = 59 passes 31
    // and 59, stops before 90 and gives month 3, day 1.
    int m = 1;
    while (m < 12 && table[m] <= n) ++m;
    c.month = m;
    c.day = static_cast<int>(n - table[m - 1] + 1);
    return c;
}

// The range test is made in long double because converting an out-of-range value to int64_t is
// undefined.
int64_t ClampTicks(long double ticks) {
    if (!(ticks >= 0)) return 0;  // also NaN
    if (ticks > static_cast<long double>(DateTime::kMaxTicks)) return DateTime::kMaxTicks;
    return static_cast<int64_t>(ticks);
}

int64_t RoundTicks(double value, int64_t ticksPerUnit) {
    double t = std::round(value * static_cast<double>(ticksPerUnit));
    // A NaN or infinite input counts as zero ticks, as does a product that overflows to infinity.
    if (!std::isfinite(t)) return 0;
    // Just under the int64_t maximum of about 9.22e18, so the cast below stays in range.
    constexpr double kLimit = 9.2e18;
    return static_cast<int64_t>(std::clamp(t, -kLimit, kLimit));
}

// Minimal cursor over the text being parsed.
struct Cursor {
    std::string_view s;
    size_t i = 0;

    bool AtEnd() const { return i >= s.size(); }
    // The NUL returned at the end matches none of the characters the parser asks for, so Take
    // fails there without a bounds test of its own.
    char Peek() const { return AtEnd() ? '\0' : s[i]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++i;
        return true;
    }
    // Reads between minDigits and maxDigits digits.
    bool Number(int minDigits, int maxDigits, int& out) {
        int n = 0;
        int value = 0;
        while (n < maxDigits && !AtEnd() && s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        // On failure out keeps its old value, but the digits already read stay consumed.
        if (n < minDigits) return false;
        out = value;
        return true;
    }
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

struct ClockState {
    std::mutex mutex;
    // Pinned local time; it stands still until Advance or SetOverride changes it.
    std::optional<DateTime> local;
    std::optional<TimeSpan> offset;
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

// The zone's offset at moment t, daylight saving included; tm_gmtoff is in seconds and positive
// east of UTC.
TimeSpan RealOffsetAt(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return TimeSpan::FromSeconds(static_cast<double>(tm.tm_gmtoff));
}

DateTime RealUtcNow() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // One tick is 100 ns. The system clock counts from 1970, so the epoch's days are added below
    // to count from year 1.
    int64_t ticks100ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime::FromTicks(kUnixEpochDays * TimeSpan::kTicksPerDay + ticks100ns);
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double ms) { return TimeSpan{RoundTicks(ms, kTicksPerMillisecond)}; }
TimeSpan TimeSpan::FromSeconds(double seconds) { return TimeSpan{RoundTicks(seconds, kTicksPerSecond)}; }
TimeSpan TimeSpan::FromMinutes(double minutes) { return TimeSpan{RoundTicks(minutes, kTicksPerMinute)}; }
TimeSpan TimeSpan::FromHours(double hours) { return TimeSpan{RoundTicks(hours, kTicksPerHour)}; }
TimeSpan TimeSpan::FromDays(double days) { return TimeSpan{RoundTicks(days, kTicksPerDay)}; }

std::string TimeSpan::ToString() const {
    char buffer[48];
    const char* sign = ticks < 0 ? "-" : "";
    // The parts come from the magnitude so that the sign is printed once: minus 90 seconds gives
    // "-00:01:30". Days appear only when there are some, so 25 hours gives "1.01:00:00".
    TimeSpan a{ticks < 0 ? -ticks : ticks};
    if (a.Days() != 0) {
        std::snprintf(buffer, sizeof buffer, "%s%d.%02d:%02d:%02d", sign, a.Days(), a.Hours(), a.Minutes(), a.Seconds());
    } else {
        std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d", sign, a.Hours(), a.Minutes(), a.Seconds());
    }
    return buffer;
}

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    const int* table = kDaysBeforeMonth[IsLeapYear(year)];
    // The difference of two neighbouring starts: February of a leap year is 60 - 31 = 29.
    return table[month] - table[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // Must follow the year and month clamps, since its limit depends on both: 2023-02-31 becomes
    // 2023-02-28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    millisecond = std::clamp(millisecond, 0, 999);
    ticks_ = DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
             minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
             millisecond * TimeSpan::kTicksPerMillisecond;
}

// The strict counterpart of the constructor: 2023-02-29 gives nullopt instead of being moved to
// the 28th, and a leap second written as 60 is refused.
std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    return DateTime(year, month, day, hour, minute, second, millisecond);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    // Computed in long double because a large seconds value times the ticks per second could
    // overflow int64_t before the clamp sees it.
    long double ticks = static_cast<long double>(kUnixEpochDays) * TimeSpan::kTicksPerDay +
                        static_cast<long double>(seconds) * TimeSpan::kTicksPerSecond;
    return FromTicks(ClampTicks(ticks));
}

int64_t DateTime::ToUnixSeconds() const {
    int64_t delta = ticks_ - kUnixEpochDays * TimeSpan::kTicksPerDay;
    // Floor, so a moment before 1970 rounds down like the positive side.
    int64_t s = delta / TimeSpan::kTicksPerSecond;
    // Integer division truncates toward zero: half a second before 1970 gives a quotient of 0 and
    // a negative remainder, so the result becomes -1.
    if (delta % TimeSpan::kTicksPerSecond < 0) --s;
    return s;
}

// Each of these getters repeats the whole conversion, so code that needs several fields calls
// CivilFromDays once instead.
int DateTime::Year() const { return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay).day; }
int DateTime::DayOfYear() const { return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay).dayOfYear + 1; }

// The other Add methods for fixed units end here, so this clamp covers them too.
DateTime DateTime::AddTicks(int64_t ticks) const {
    return FromTicks(ClampTicks(static_cast<long double>(ticks_) + static_cast<long double>(ticks)));
}

DateTime DateTime::AddMilliseconds(double ms) const { return AddTicks(RoundTicks(ms, TimeSpan::kTicksPerMillisecond)); }
DateTime DateTime::AddSeconds(double seconds) const { return AddTicks(RoundTicks(seconds, TimeSpan::kTicksPerSecond)); }
DateTime DateTime::AddMinutes(double minutes) const { return AddTicks(RoundTicks(minutes, TimeSpan::kTicksPerMinute)); }
DateTime DateTime::AddHours(double hours) const { return AddTicks(RoundTicks(hours, TimeSpan::kTicksPerHour)); }
DateTime DateTime::AddDays(double days) const { return AddTicks(RoundTicks(days, TimeSpan::kTicksPerDay)); }

DateTime DateTime::AddMonths(int months) const {
    Civil c = CivilFromDays(ticks_ / TimeSpan::kTicksPerDay);
    // Counts months from year 0, which makes January of year 1 equal to 12 and December 9999 equal
    // to 119999, the two limits tested below.
    int64_t total = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    if (total < 12) return MinValue();
    if (total > 9999LL * 12 + 11) return MaxValue();
    int year = static_cast<int>(total / 12);
    int month = static_cast<int>(total % 12) + 1;
    // Keeps the day inside the new month: 2023-01-31 plus one month has total 24277, giving year
    // 2023 and month 2, and the day drops to 28.
    int day = std::min(c.day, DaysInMonth(year, month));
    return FromTicks(DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + ticks_ % TimeSpan::kTicksPerDay);
}

std::string DateTime::ToIsoString() const {
    Civil c = CivilFromDays(ticks_ / TimeSpan::kTicksPerDay);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, Hour(), Minute(),
                  Second());
    return buffer;
}

// A run of one pattern letter makes one field, and its length sets the width; other characters are
// copied. For 2024-03-05, "d/MM/yy" gives "5/03/24". There is no quoting, so the pattern letters
// cannot appear as literal text.
std::string DateTime::Format(std::string_view pattern) const {
    Civil c = CivilFromDays(ticks_ / TimeSpan::kTicksPerDay);
    std::string out;
    size_t i = 0;
    auto run = [&](char ch) {
        size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == ch) ++n;
        return n;
    };
    auto number = [&](int value, size_t width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(width), value);
        out += buffer;
    };
    while (i < pattern.size()) {
        char ch = pattern[i];
        size_t n = run(ch);
        switch (ch) {
            case 'y': number(n <= 2 ? c.year % 100 : c.year, n <= 2 ? n : 4); break;
            case 'M': number(c.month, std::min<size_t>(n, 2)); break;
            case 'd': number(c.day, std::min<size_t>(n, 2)); break;
            case 'H': number(Hour(), std::min<size_t>(n, 2)); break;
            case 'm': number(Minute(), std::min<size_t>(n, 2)); break;
            case 's': number(Second(), std::min<size_t>(n, 2)); break;
            case 'f': {
                int fraction = static_cast<int>(ticks_ % TimeSpan::kTicksPerSecond);  // 7 digits
                size_t digits = std::min<size_t>(n, 7);
                // Drops digits from the right, truncating rather than rounding: 1234567 with "fff"
                // is divided four times and leaves 123.
                for (size_t k = digits; k < 7; ++k) fraction /= 10;
                number(fraction, digits);
                break;
            }
            default: out.append(n, ch); break;
        }
        // The run includes the current character, so n is at least 1 and the loop always advances.
        i += n;
    }
    return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    Cursor cur{Trim(text)};
    if (cur.s.empty()) return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int64_t fractionTicks = 0;
    if (!cur.Number(4, 4, year)) return std::nullopt;
    char sep = cur.Peek();
    if (sep != '-' && sep != '/') return std::nullopt;
    cur.Take(sep);
    // The second separator must equal the first, so "2024-03/05" is refused.
    if (!cur.Number(1, 2, month) || !cur.Take(sep) || !cur.Number(1, 2, day)) return std::nullopt;
    // A date alone is complete and means midnight; a zone is accepted only after a time.
    if (!cur.AtEnd()) {
        if (!cur.Take('T') && !cur.Take(' ')) return std::nullopt;
        while (cur.Take(' ')) {
        }
        if (!cur.Number(1, 2, hour) || !cur.Take(':') || !cur.Number(2, 2, minute)) return std::nullopt;
        if (cur.Take(':')) {
            if (!cur.Number(2, 2, second)) return std::nullopt;
            if (cur.Take('.') || cur.Take(',')) {
                int digits = 0;
                int64_t scale = TimeSpan::kTicksPerSecond;
                while (!cur.AtEnd() && cur.Peek() >= '0' && cur.Peek() <= '9') {
                    // Digits past the seventh are finer than a tick and are skipped. For ".25" the
                    // sum is 2 * 1000000 + 5 * 100000 = 2500000 ticks, a quarter of a second.
                    if (digits < 7) {
                        scale /= 10;
                        fractionTicks += (cur.Peek() - '0') * scale;
                    }
                    ++digits;
                    ++cur.i;
                }
                if (digits == 0) return std::nullopt;
            }
        }
        // The zone is checked for form only: the value is read as written.
        if (cur.Take('Z') || cur.Take('z')) {
        } else if (cur.Peek() == '+' || cur.Peek() == '-') {
            ++cur.i;
            int zh = 0, zm = 0;
            if (!cur.Number(2, 2, zh)) return std::nullopt;
            if (cur.Take(':')) {
                if (!cur.Number(2, 2, zm)) return std::nullopt;
            } else {
                // Zone minutes are optional here: "+07" leaves zm at 0, and "+0730" sets it to 30.
                cur.Number(2, 2, zm);
            }
            if (zh > 14 || zm > 59) return std::nullopt;
        }
        if (!cur.AtEnd()) return std::nullopt;
    }
    // Up to this point only the digit counts were checked; a date such as 2023-02-30 is refused
    // here.
    auto value = TryCreate(year, month, day, hour, minute, second);
    if (!value) return std::nullopt;
    // Added afterwards because TryCreate goes no finer than milliseconds and would lose the last
    // four digits.
    return value->AddTicks(fractionTicks);
}

DateTime WallClock::Now() {
    {
        std::lock_guard lock(Clock().mutex);
        if (Clock().local) return *Clock().local;
    }
    return RealUtcNow() + RealOffsetAt(std::time(nullptr));
}

DateTime WallClock::UtcNow() {
    std::lock_guard lock(Clock().mutex);
    if (Clock().local) {
        TimeSpan offset = Clock().offset ? *Clock().offset : RealOffsetAt(std::time(nullptr));
        // The pinned time is local, so UTC is found backwards: 12:00 with an offset of +3 hours
        // gives 09:00.
        return *Clock().local - offset;
    }
    return RealUtcNow();
}

TimeSpan WallClock::UtcOffset() {
    std::lock_guard lock(Clock().mutex);
    if (Clock().offset) return *Clock().offset;
    return RealOffsetAt(std::time(nullptr));
}

int64_t WallClock::UnixSeconds() { return UtcNow().ToUnixSeconds(); }

// Passing nullopt returns to real time but leaves any offset override in place; ResetOverride
// clears both.
void WallClock::SetOverride(std::optional<DateTime> local) {
    std::lock_guard lock(Clock().mutex);
    Clock().local = local;
}

void WallClock::SetOverrideUtcOffset(std::optional<TimeSpan> offset) {
    std::lock_guard lock(Clock().mutex);
    Clock().offset = offset;
}

bool WallClock::IsOverridden() {
    std::lock_guard lock(Clock().mutex);
    return Clock().local.has_value();
}

void WallClock::Advance(TimeSpan span) {
    {
        std::lock_guard lock(Clock().mutex);
        if (Clock().local) {
            Clock().local = Clock().local->Add(span);
            return;
        }
    }
    // Reached after the inner block has released the mutex, so logging does not hold up other
    // readers of the clock.
    Log::Warning("[WallClock] Advance ignored: the clock is not overridden");
}

void WallClock::ResetOverride() {
    std::lock_guard lock(Clock().mutex);
    Clock().local.reset();
    Clock().offset.reset();
}

}  // namespace engine
