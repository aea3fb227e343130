#pragma once
// The win streak: past level 21 each first pass raises it, up to 4; it falls by one every
// 1800 s of wall time after its last change, also while the game is closed. Each step
// frees one more start bonus (laser, extra bubbles, rocket, add-ball). The countdown is
// read from the stored time each frame, so a stopped countdown cannot come back.

#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"
#include "engine/ui/ui_event.h"
#include "engine/base/date_time.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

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

    // Raised with the new count on every set; with the count after a raise; with the count
    // after a fall; and every frame of a running countdown with the whole seconds left.
    static inline engine::UiEvent<int> OnStreakCountChange, OnAddStreakCount, OnStreakBonusComplete,
        OnOneSecondPassEvent;

    int streakCount = 0;

protected:
    void Awake() override;
    void Update() override;

private:
    void OnCompleteCountdown();
    engine::DateTime deadline_ = engine::DateTime::MinValue();
};

}  // namespace Common

namespace engine {
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace UI {

// One step of the streak view: its fill shows whether the count has got to the step.
class StreakBonusItem final : public engine::Component {
public:
    void Init(bool isShow);
    void GetBonus() { target_ = 1.f; }
    void LostBonus() { target_ = 0.f; }

    engine::Ref<engine::ui::Image> fill, icon;

protected:
    void Update() override;

private:
    float target_ = 0.f;
};

// The menu's streak: "Lv.N", the time to the next fall and one step per level. Hidden up
// to the unlock level.
class StreakBonusView final : public engine::Component {
public:
    static std::string FormatCountdown(int seconds);

    engine::Ref<engine::Text> streakCountText, countdownText;
    std::vector<engine::Ref<StreakBonusItem>> streakBonusItems;

    void OnStreakCountChange(int count);
    void OnAddStreakCount(int count);
    void OnStreakBonusComplete(int count);
    void OnOneSecondPass(int seconds);

protected:
    void Awake() override;
    void Start() override;

private:
    int shownSeconds_ = -1;
};

}  // namespace UI
