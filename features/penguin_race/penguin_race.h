#pragma once
// The penguin race's keys and rules. A race runs seven hours over seven floes; each won
// level that was started as the current level moves the player one floe on and drops 5 to
// 7 rivals (never below 1). A lost race level ends the race at once and locks a new start
// for an hour. The prize is due once the floe count has reached 7 and the keys are cleared
// only when it is claimed, so a prize survives a restart until the player takes it.

#include <string>

#include "core/config_tables.h"
#include "engine/base/date_time.h"

namespace Manager {

class PenguinRace {
public:
    static constexpr const char* EndTime = "PenguinComeHomeEndTime";
    static constexpr const char* Process = "PenguinComeHomeProcess";
    static constexpr const char* Penguins = "PenguinComeHomePenguins";
    static constexpr const char* FailEndTime = "PenguinComeHomeFailEndTime";
    static constexpr int Floes = 7;
    static constexpr int Rivals = 50;
    static constexpr int RaceHours = 7;
    static constexpr int LockHours = 1;
    static constexpr int PrizeCoins = 1000;
    static constexpr int OpenLevel = 40;

    // Floes won, 0..7 (a stored value outside is clamped).
    static int GetProcess();
    // Rivals left, 1..50; absent reads as 50.
    static int GetPenguins();
    static engine::DateTime GetEndTime();
    static engine::DateTime GetFailEndTime();
    static bool IsRunning(engine::DateTime now);
    static bool IsLocked(engine::DateTime now);

    // The start button (refused while a race runs or the lock holds).
    static bool Start(engine::DateTime now);
    // A battle counts for the race when it is the current level and the race runs.
    static bool CountsAsRaceLevel(int levelId, int curLevelId, engine::DateTime now);
    // A race level won: one floe on (at most 7), 5..7 rivals fewer (at least 1).
    static void OnLevelWon();
    // A race level given up: the race ends now and the lock starts. Returns the floe the
    // player fell from, for the failure animation.
    static int OnGiveUp(engine::DateTime now);
    // The floe of the last give-up in this run, for the fall the race panel plays (the keys
    // are reset by then).
    static int LastLostFloe() { return lostFloe_; }
    // The rivals left at the last give-up in this run (50 before any).
    static int LastLostPenguins() { return lostPenguins_; }
    // The race ran out before the seventh win: the floes go back to 0. True when it did.
    static bool CheckRunOut(engine::DateTime now);

    static bool PrizeDue();
    // The rivals the prize is shared with, as stored (0..50; a race that somehow kept none
    // shares with nobody and pays nothing).
    static int PrizePenguins();
    // 1000 shared by the rivals left; 0 with no rivals.
    static int PrizeCoinsDue();
    // The reward pop-up of the prize; its claim clears the keys.
    static Config::RewardParam PrizeParam(std::string tip);
    // The prize was taken: the race keys go.
    static void ClearPrize();

    // "HH:MM:SS" of the time left (00:00:00 when none).
    static std::string CountdownText(engine::TimeSpan left);

private:
    static inline int lostFloe_ = 0;
    static inline int lostPenguins_ = Rivals;
};

}  // namespace Manager
