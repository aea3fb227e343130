#pragma once
// The wow challenge's keys and rules: five stages played in a row inside a seven-hour
// window that the first stage's play opens, a level drawn from each stage's pool of
// three, a one-hour lock after a give-up and 500 coins once all five are won.

#include <array>

#include "core/game_mode.h"
#include "core/save.h"
#include "engine/base/date_time.h"

namespace Manager {

class WowChallenge {
public:
    static constexpr const char* EndTime = "WowChallengeEndTime";
    static constexpr const char* Process = "WowChallengProcess";
    static constexpr const char* FailEndTime = "WowChallengeFailEndTime";
    static constexpr int Stages = 5;
    static constexpr int WindowHours = 7;
    static constexpr int LockHours = 1;
    static constexpr int RewardCoins = 500;
    static constexpr int OpenLevel = 30;
    static constexpr Common::GameMode GameMode = Common::GameMode::WowChallenge;

    static constexpr std::array<std::array<int, 3>, Stages> levels = {{
        {10005, 10006, 10007},
        {10008, 10010, 10012},
        {10015, 10018, 10020},
        {13891, 13899, 13914},
        {13962, 13975, 13995},
    }};

    // Stages won, 0..5 (a stored value outside is clamped).
    static int GetProcess();
    // The pool of a stage; the stage is clamped to 0..4.
    static const std::array<int, 3>& Pool(int stage);
    // A level drawn from the stage's pool.
    static int PickLevel(int stage);
    static bool IsLocked(engine::DateTime now);
    static engine::DateTime GetFailEndTime();
    static engine::DateTime GetEndTime();

    // The play press at stage 0 opens (or moves) the window.
    static void OpenWindow(engine::DateTime now);
    // The menu: a window that has ended drops the run. True when it did.
    static bool CheckWindowEnded(engine::DateTime now);
    // A wow level won: one stage on (at most 5).
    static void OnLevelWon();
    // A wow level given up: the play button locks for an hour.
    static void OnGiveUp(engine::DateTime now);
    // The reward of a completed run: 500 coins, the keys go. False before the fifth win.
    static bool CollectReward(Common::Save& save);

    // A booster slot is free by the win streak: type 1 above 0, type 2 above 2, type 3 above 3.
    static bool BoosterFree(int assistType, int streak);
    // The slots the streak selects for free: slot 0 above 0, slot 1 above 2, slot 2 above 3.
    static bool SlotSelectedByStreak(int slot, int streak);
    // Spends one booster of the type unless the streak gives it; never below 0. Returns the
    // battle flag the booster sets (1 freeBomb, 2 twoRocket, 3 addSlot; 0 none).
    static int UseBooster(Common::Save& save, int assistType, int streak);
};

}  // namespace Manager
