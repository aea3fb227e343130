/*
 * Works out whether a free-coins view is allowed from two stored values, the views left and the
 * moment of the last view, and records a new view into both.
 */
#include "features/daily_coins/free_coins_rules.h"

#include <algorithm>
#include <cstdio>

#include "core/settings_store_manager.h"
#include "engine/base/log.h"

namespace Daily {

FreeCoinsState FreeCoinsFor(int viewsLeft, long long secondsSinceLastView) {
    FreeCoinsState state;
    state.viewsLeft = std::max(0, viewsLeft);
    // A view 45 s ago leaves 75 s. One 30 s in the future gives 150, which is cut to 120, and one
    // 500 s ago gives -380, raised to 0.
    const long long left = kFreeCoinsPauseSeconds - secondsSinceLastView;
    state.secondsLeft = static_cast<int>(std::clamp<long long>(left, 0, kFreeCoinsPauseSeconds));
    return state;
}

FreeCoinsState FreeCoinsNow() {
    using Common::SettingsStoreManager;
    const std::string text = SettingsStoreManager::GetDailyCoinsTimeSpan();
    auto last = SettingsStoreManager::TextToDate(text);
    if (!last) {
        engine::Log::Warning("[FreeCoins] the stored moment of the last view '" + text + "' is not a date; taken as long past");
        last = engine::DateTime::FromUnixSeconds(0);
    }
    // The division drops fractions, so 119.9 s counts as 119 and one second still remains.
    const long long seconds = (engine::WallClock::Now() - *last).Ticks() / engine::TimeSpan::kTicksPerSecond;
    return FreeCoinsFor(SettingsStoreManager::GetDailyCoinsCount(), seconds);
}

std::string MinutesSeconds(int seconds) {
    seconds = std::max(0, seconds);
    char text[16];
    // 75 becomes 01:15. Minutes wrap at 100 to keep two digits.
    std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 100, seconds % 60);
    return text;
}

void RecordFreeCoinsView() {
    using Common::SettingsStoreManager;
    SettingsStoreManager::SetDailyCoinsCount(std::max(0, SettingsStoreManager::GetDailyCoinsCount() - 1));
    SettingsStoreManager::SetDailyCoinsTimeSpan(SettingsStoreManager::DateToText(engine::WallClock::Now()));
}

}  // namespace Daily
