/*
 * Turns dates into challenge levels and month grids, and reads back which days were won. A level
 * depends on nothing but the day count from the stored start date, so moving that date renumbers
 * the whole calendar. Won days are kept per month under the MonthKey text, and no order of calls
 * is needed because nothing is cached here.
 */
#include "features/daily_challenge/challenge_calendar.h"

#include <algorithm>

#include "core/settings_store_manager.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

namespace Daily {

using Common::SettingsStoreManager;

engine::DateTime ChallengeStartDate() {
    const std::string text = SettingsStoreManager::GetString(kChallengeStartKey, kChallengeStartDefault);
    if (auto date = engine::DateTime::Parse(text)) return *date;
    engine::Log::Warning(std::string("[Challenge] stored start date '") + text + "' is not a date; " +
                         kChallengeStartDefault + " is used");
    // The default is dereferenced unchecked, so the constant must remain a date that Parse
    // accepts.
    return *engine::DateTime::Parse(kChallengeStartDefault);
}

// Both sides drop their time of day first, so 23:59 to 00:01 the next day counts as 1.
int GetInterval(const engine::DateTime& start, const engine::DateTime& date) {
    return (date.Date() - start.Date()).Days();
}

int ChallengeLevelOf(const engine::DateTime& start, const engine::DateTime& date) {
    const int days = GetInterval(start, date);
    if (days < 0) return 1;
    // The cycle wraps after 150 days: with a start of 2023/11/1, day count 29 gives level 30, 149
    // gives 150 and 150 gives level 1 again.
    return days % kChallengeLevelCount + 1;
}

std::pair<int, int> GetFirstOfWeekInMonth(const engine::DateTime& date) {
    const engine::DateTime first(date.Year(), date.Month(), 1);
    return {first.DayOfWeek(), engine::DateTime::DaysInMonth(date.Year(), date.Month())};
}

std::vector<ChallengeCell> BuildMonthGrid(const engine::DateTime& month, const engine::DateTime& today,
                                          bool currentPage, const engine::DateTime& start) {
    const auto [first, days] = GetFirstOfWeekInMonth(month);
    const engine::DateTime firstDay(month.Year(), month.Month(), 1);
    std::vector<ChallengeCell> cells(kChallengeGridCells);
    for (int i = 0; i < kChallengeGridCells; ++i) {
        ChallengeCell& cell = cells[static_cast<size_t>(i)];
        // For November 2023 first is 3 and days is 30, so cells 3 to 32 are shown and the rest
        // keep their hidden defaults. The widest case, 6 + 31 = 37, still fits the 42 cells.
        if (i < first || i >= first + days) continue;
        cell.visible = true;
        cell.day = i - first + 1;
        cell.date = firstDay.AddDays(cell.day - 1);
        cell.level = ChallengeLevelOf(start, cell.date);
        cell.isFree = currentPage && cell.date.Date() == today.Date();
        cell.isActive = !currentPage || cell.date.Date() <= today.Date();
    }
    return cells;
}

std::string MonthKey(const engine::DateTime& date) { return date.Format("yyyy-MM"); }

std::vector<int> ParseDoneDays(std::string_view text, int daysInMonth) {
    std::vector<int> days;
    auto json = engine::JsonParse(text, "the won challenge days");
    if (!json || !json->is_array()) {
        if (json) engine::Log::Warning("[Challenge] the won days are not a list; read as none");
        return days;
    }
    for (const engine::Json& value : *json) {
        if (!value.is_number_integer()) continue;
        const long long day = value.get<long long>();
        // The range is checked on the 64-bit value, before the cast to int could fold a huge
        // number into a valid day. For 30 days, [3, 3, 31] yields just 3.
        if (day < 1 || day > daysInMonth) continue;
        if (std::find(days.begin(), days.end(), static_cast<int>(day)) == days.end()) days.push_back(static_cast<int>(day));
    }
    return days;
}

std::vector<int> DoneDays(const engine::DateTime& month) {
    const std::string text = SettingsStoreManager::GetString(MonthKey(month), "[]");
    return ParseDoneDays(text, engine::DateTime::DaysInMonth(month.Year(), month.Month()));
}

}  // namespace Daily
