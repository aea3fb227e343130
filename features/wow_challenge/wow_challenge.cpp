/*
 * Keeps a run's state in three stored settings, the wins, the window's end and the lock's end, so
 * it outlives the screens that ask about it. OpenWindow starts a run by zeroing the wins,
 * OnLevelWon counts up, and CollectReward pays at the full count and then deletes all three keys.
 * The booster functions stand apart from the run: they work from the win streak, and UseBooster
 * spends from the save.
 */
#include "features/wow_challenge/wow_challenge.h"

#include <algorithm>

#include "core/counters.h"
#include "core/settings_store_manager.h"
#include "engine/base/random.h"

namespace Manager {

using Common::SettingsStoreManager;

int WowChallenge::GetProcess() { return std::clamp(SettingsStoreManager::GetInt(Process, 0), 0, Stages); }

const std::array<int, 3>& WowChallenge::Pool(int stage) { return levels[std::clamp(stage, 0, Stages - 1)]; }

// A pool has indexes 0 to 2, so the draw counts on Range leaving out its upper bound.
int WowChallenge::PickLevel(int stage) { return Pool(stage)[engine::Random::Range(0, 3)]; }

engine::DateTime WowChallenge::GetFailEndTime() {
    return SettingsStoreManager::GetDate(FailEndTime, engine::DateTime::MinValue());
}

engine::DateTime WowChallenge::GetEndTime() { return SettingsStoreManager::GetDate(EndTime, engine::DateTime::MinValue()); }

bool WowChallenge::IsLocked(engine::DateTime now) { return GetFailEndTime() > now; }

void WowChallenge::OpenWindow(engine::DateTime now) {
    SettingsStoreManager::SetDate(EndTime, now.AddHours(WindowHours));
    SettingsStoreManager::SetInt(Process, 0);
}

bool WowChallenge::CheckWindowEnded(engine::DateTime now) {
    // An end equal to now still counts as open. With no end stored the date reads as MinValue, so
    // the window counts as ended.
    if (GetEndTime() >= now) return false;
    const bool had = SettingsStoreManager::GetInt(Process, 0) != 0;
    SettingsStoreManager::SetInt(Process, 0);
    return had;
}

void WowChallenge::OnLevelWon() { SettingsStoreManager::SetInt(Process, std::min(Stages, GetProcess() + 1)); }

void WowChallenge::OnGiveUp(engine::DateTime now) { SettingsStoreManager::SetDate(FailEndTime, now.AddHours(LockHours)); }

bool WowChallenge::CollectReward(Common::Save& save) {
    if (GetProcess() < Stages) return false;
    Common::AddTo(save.coin, RewardCoins);
    save.WriteData();
    // Without the keys the wins read as 0, so a second call returns false and pays nothing.
    SettingsStoreManager::DeleteKey(FailEndTime);
    SettingsStoreManager::DeleteKey(EndTime);
    SettingsStoreManager::DeleteKey(Process);
    return true;
}

bool WowChallenge::BoosterFree(int assistType, int streak) {
    switch (assistType) {
    case 1: return streak > 0;
    case 2: return streak > 2;
    case 3: return streak > 3;
    default: return false;
    }
}

bool WowChallenge::SlotSelectedByStreak(int slot, int streak) {
    switch (slot) {
    case 0: return streak > 0;
    case 1: return streak > 2;
    case 2: return streak > 3;
    default: return false;
    }
}

int WowChallenge::UseBooster(Common::Save& save, int assistType, int streak) {
    int* counter = nullptr;
    switch (assistType) {
    case 1: counter = &save.laserAssitCount; break;
    case 2: counter = &save.roketAssistCount; break;
    case 3: counter = &save.addBallCount; break;
    default: return 0;
    }
    // At streak 3, type 2 is free and its counter stays as it was, while type 3 still costs one: 1
    // becomes 0, and 0 stays 0.
    if (!BoosterFree(assistType, streak)) *counter = std::max(0, *counter - 1);
    save.WriteData();
    return assistType;
}

}  // namespace Manager
