#pragma once
// The win streak: past level 21 each first pass raises it, up to 4; it falls by one every
// 1800 s of wall time after its last change, also while the game is closed. Each step
// frees one more start bonus (laser, extra bubbles, rocket, add-ball). The countdown is
// read from the stored time each frame, so a stopped countdown cannot come back.

#include <string>
#include <string_view>

#include "core/singleton.h"
#include "engine/base/date_time.h"

namespace Common {

class StreakBonusSystem final : public GameMain::Singleton<StreakBonusSystem> {
public:
    static constexpr std::string_view StreakCountKey = "streakCount";
    static constexpr std::string_view LastStreakBonusTime = "lastStreakBonusTime";
    static constexpr int kMaxStreak = 4;
    static constexpr float streakInterval = 1800.f;
    static constexpr int unlockStreakLevel = 21;

    int StreakCount() const { return streakCount; }
    // Clamps to 0..4 and stores at once.
    void SetStreakCount(int count);
    int UnlockStreakLevel() const { return unlockStreakLevel; }
    // A first pass: raises by count past the unlock level, restarting the interval.
    void AddStreakCount(int count);
    // Whole intervals between two date-times, toward zero.
    static int IsPassInterval(const engine::DateTime& start, const engine::DateTime& end, double interval);
    // Whole seconds to the next fall; 0 when the count is 0.
    int SecondsLeft() const;
    // Reads the stored count and time and makes up the intervals passed.
    void Load();

    int streakCount = 0;

protected:
    void Awake() override;
    void Update() override;

private:
    void OnCompleteCountdown();
    engine::DateTime deadline_ = engine::DateTime::MinValue();
};

}  // namespace Common
