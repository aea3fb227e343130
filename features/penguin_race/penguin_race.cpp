/*
 * Keeps a race in four stored keys and works out its state from them and the time passed in. Start
 * writes the end time and the counts, OnLevelWon moves the counts on, and a race is wound up by
 * OnGiveUp, by CheckRunOut after its time, or by ClearPrize once the prize is claimed. Seven
 * stored floes mean a prize is due; that blocks both Start and CheckRunOut, so neither of them
 * wipes an unclaimed prize.
 */
#include "features/penguin_race/penguin_race.h"

#include <algorithm>
#include <cstdio>

#include "core/settings_store_manager.h"
#include "engine/base/random.h"

namespace Manager {

using Common::SettingsStoreManager;

int PenguinRace::GetProcess() { return std::clamp(SettingsStoreManager::GetInt(Process, 0), 0, Floes); }

int PenguinRace::GetPenguins() { return std::clamp(SettingsStoreManager::GetInt(Penguins, Rivals), 1, Rivals); }

engine::DateTime PenguinRace::GetEndTime() { return SettingsStoreManager::GetDate(EndTime, engine::DateTime::MinValue()); }

engine::DateTime PenguinRace::GetFailEndTime() {
    return SettingsStoreManager::GetDate(FailEndTime, engine::DateTime::MinValue());
}

bool PenguinRace::IsRunning(engine::DateTime now) { return GetEndTime() > now; }

bool PenguinRace::IsLocked(engine::DateTime now) { return GetFailEndTime() > now; }

bool PenguinRace::Start(engine::DateTime now) {
    if (IsRunning(now) || IsLocked(now) || PrizeDue()) return false;
    SettingsStoreManager::SetDate(EndTime, now.AddHours(RaceHours));
    SettingsStoreManager::SetInt(Process, 0);
    SettingsStoreManager::SetInt(Penguins, Rivals);
    return true;
}

bool PenguinRace::CountsAsRaceLevel(int levelId, int curLevelId, engine::DateTime now) {
    return levelId == curLevelId && IsRunning(now) && GetProcess() < Floes;
}

void PenguinRace::OnLevelWon() {
    SettingsStoreManager::SetInt(Process, std::min(Floes, GetProcess() + 1));
    // With 5 to 7 rivals gone per win, seven wins from 50 leave between 1 (50 - 49) and 15 (50 -
    // 35).
    SettingsStoreManager::SetInt(Penguins, std::max(1, GetPenguins() - engine::Random::Range(5, 8)));
}

int PenguinRace::OnGiveUp(engine::DateTime now) {
    // Floe and rivals are read before the reset below, since the fall animation needs the values
    // the race was lost with.
    const int floe = GetProcess();
    lostFloe_ = floe;
    lostPenguins_ = GetPenguins();
    SettingsStoreManager::SetDate(FailEndTime, now.AddHours(LockHours));
    SettingsStoreManager::SetDate(EndTime, engine::DateTime::MinValue());
    SettingsStoreManager::SetInt(Process, 0);
    SettingsStoreManager::SetInt(Penguins, Rivals);
    return floe;
}

bool PenguinRace::CheckRunOut(engine::DateTime now) {
    if (IsRunning(now) || PrizeDue() || !SettingsStoreManager::HasKey(Process)) return false;
    // A count already at 0 has nothing to reset, so a race that ran out is reported only once.
    if (SettingsStoreManager::GetInt(Process, 0) == 0) return false;
    SettingsStoreManager::SetInt(Process, 0);
    return true;
}

bool PenguinRace::PrizeDue() { return GetProcess() >= Floes; }

int PenguinRace::PrizePenguins() { return std::clamp(SettingsStoreManager::GetInt(Penguins, Rivals), 0, Rivals); }

int PenguinRace::PrizeCoinsDue() {
    const int penguins = PrizePenguins();
    // Whole coins only: 15 rivals left give 66, a single one gives the full 1000.
    return penguins > 0 ? PrizeCoins / penguins : 0;
}

Config::RewardParam PenguinRace::PrizeParam(std::string tip) {
    Config::RewardData data;
    data.reward1 = 1;
    data.number1 = PrizeCoinsDue();
    return Config::RewardParam(Common::RewardType::PenguinRace, data, false, std::move(tip), false, true,
                               [] { ClearPrize(); });
}

// Without the floe count PrizeDue turns false, and the lock goes too, so Start is possible again
// at once.
void PenguinRace::ClearPrize() {
    SettingsStoreManager::SetDate(EndTime, engine::DateTime::MinValue());
    SettingsStoreManager::DeleteKey(Process);
    SettingsStoreManager::DeleteKey(Penguins);
    SettingsStoreManager::DeleteKey(FailEndTime);
}

std::string PenguinRace::CountdownText(engine::TimeSpan left) {
    if (left.Ticks() <= 0) return "00:00:00";
    // Parts of a second are cut off and hours do not wrap at 24: 3661.9 s gives 01:01:01.
    const int64_t total = left.Ticks() / engine::TimeSpan::kTicksPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    return text;
}

}  // namespace Manager
