#include "shell/level/streak_bonus_system.h"

#include <algorithm>

#include "core/global.h"
#include "core/settings_store_manager.h"

namespace Common {

namespace {
engine::DateTime StoredTime() {
    return SettingsStoreManager::GetDate(StreakBonusSystem::LastStreakBonusTime, engine::DateTime::MinValue());
}
}  // namespace

void StreakBonusSystem::SetStreakCount(int count) {
    streakCount = std::clamp(count, 0, kMaxStreak);
    SettingsStoreManager::SetInt(StreakCountKey, streakCount);
    // A count set from nothing starts its own interval.
    if (streakCount > 0 && deadline_ == engine::DateTime::MinValue()) deadline_ = engine::WallClock::Now().AddSeconds(streakInterval);
}

int StreakBonusSystem::IsPassInterval(const engine::DateTime& start, const engine::DateTime& end, double interval) {
    return static_cast<int>((end - start).TotalSeconds() / interval);
}

void StreakBonusSystem::Load() {
    streakCount = std::clamp(SettingsStoreManager::GetInt(StreakCountKey, 0), 0, kMaxStreak);
    const engine::DateTime now = engine::WallClock::Now();
    engine::DateTime last = StoredTime();
    if (now < last) {
        // The clock went back: nothing decays and the interval restarts from now.
        SettingsStoreManager::SetDate(LastStreakBonusTime, now);
        last = now;
    }
    const int passed = IsPassInterval(last, now, streakInterval);
    if (streakCount < passed) {
        SetStreakCount(0);
    } else {
        // Only the field falls: the stored count and time give the same decay next start.
        streakCount -= passed;
    }
    deadline_ = streakCount > 0 ? last.AddSeconds((passed + 1) * static_cast<double>(streakInterval))
                                : engine::DateTime::MinValue();
}

void StreakBonusSystem::AddStreakCount(int count) {
    if (Global::Config::save.curLevelId <= unlockStreakLevel || streakCount > kMaxStreak - 1) return;
    SetStreakCount(streakCount + count);
    const engine::DateTime now = engine::WallClock::Now();
    deadline_ = now.AddSeconds(streakInterval);
    SettingsStoreManager::SetDate(LastStreakBonusTime, now);
}

int StreakBonusSystem::SecondsLeft() const {
    if (streakCount <= 0) return 0;
    return std::max(0, static_cast<int>((deadline_ - engine::WallClock::Now()).TotalSeconds()));
}

void StreakBonusSystem::OnCompleteCountdown() {
    const engine::DateTime now = engine::WallClock::Now();
    SettingsStoreManager::SetDate(LastStreakBonusTime, now);
    SetStreakCount(streakCount - 1);
    deadline_ = streakCount > 0 ? now.AddSeconds(streakInterval) : engine::DateTime::MinValue();
}

void StreakBonusSystem::Awake() {
    Singleton::Awake();
    if (!IsInstance()) return;
    Load();
}

void StreakBonusSystem::Update() {
    if (streakCount <= 0) return;
    const engine::DateTime now = engine::WallClock::Now();
    if (now < deadline_ - engine::TimeSpan::FromSeconds(streakInterval)) {
        // The clock went back while running: restart the interval from now.
        SettingsStoreManager::SetDate(LastStreakBonusTime, now);
        deadline_ = now.AddSeconds(streakInterval);
        return;
    }
    if (now >= deadline_) OnCompleteCountdown();
}

}  // namespace Common
