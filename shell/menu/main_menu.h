#pragma once
// The main menu's controller, reachable as Global::Object::main while the "Main" scene
// lives. It builds the bars and the level map, shows each feature button from its unlock
// level, runs the new-day reset, sets the badges, hands out the free garden items once,
// pays a won race, reopens the play panel after a won level, and owns the exit page that
// the back key opens. Every return from a battle builds it anew.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "shell/menu/menu_services.h"
#include "ui/reward_services.h"

class StaticUI;
namespace Shell {
class LevelScroll;
class LevelStateController;
class SettingPanel;
class LocalizationPanel;
}  // namespace Shell

class Main final : public engine::Component, public UI::IMainMenuTargets {
public:
    // Unlock levels of the feature buttons; the A/B switch lowers three of them for the run.
    static inline int LuckyWheelOpenLv = 12;
    static inline int DailyCoinsOpenLv = 23;
    static inline int DailyTaskOpenLv = 27;
    static inline int DailyChallengeOpenLv = 34;
    static inline int PlantOpenLv = 30;
    static inline int WowChallengeOpenLv = 30;
    static inline int CollectBubblesOpenLv = 10;
    static inline int PenguinComeHomeOpenLv = 40;
    static constexpr int kDailyCoinsCooldown = 120;

    // The buttons of the menu, in the order the unlock rules are applied.
    enum class Button {
        DailyBonus, LuckyWheel, StageReward, DailyTask, GetCoins, OpenShop, Shop, DailyChallenge,
        WowChallenge, PenguinComeHome, CollectBubbles, GuardBubblePlanet, Plant,
    };
    static constexpr int kButtonCount = 13;
    // Whether a feature button shows at a level (the guard planet and the plant event have
    // rules of their own and are not decided here).
    static bool ButtonShown(Button button, int curLevelId);
    // The A/B switch's unlock levels, applied once it is above 0.
    static void ApplyAbTest(int abTestSwitch);

    engine::Ref<StaticUI> staticUi;
    engine::Ref<Shell::LevelScroll> levelScroll;
    engine::Ref<Shell::LevelStateController> levelStateController;
    engine::Ref<Shell::SettingPanel> settingPanel;
    engine::Ref<Shell::LocalizationPanel> localizationPanel;
    std::vector<engine::Ref<engine::Button>> buttons;  // by Button, kButtonCount entries
    engine::Ref<engine::Text> getCoinsCountText, getCoinsTimerText, dailyChallengeDateText, plantText;
    engine::Ref<engine::Text> wowChallengeCountdownText, penguinComeHomeCountdownText;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::GameObject> exitPage;
    engine::Ref<engine::Button> exitPageButton, exitPageCancel;
    engine::Tween exitPageTween;
    engine::Tween wowChallengeCountdownTweener, penguincomehomeTweener;

    engine::Button* ButtonOf(Button b) const;
    void ChangeExitPage(bool enable);
    bool ExitPageShown() const;
    void UpdateCoins(int coins);
    void UpdateLevelText(int level);
    void OpenSettings();
    // Tells the player that a feature's panel is not in this build yet.
    static void FeatureMissing();

    void ResetDailyData();
    void UpdateMainBtn() override;
    void UpdateDailyTaskBtn();
    void InitDailyCoinsBtn() override;
    void OnClickGetDailyCoinsBtn();
    void InitPenguinComeHomeBtn() override;
    void InitWowChallengeBtn();
    void UpdateWowChallengeBtn();

    engine::Text* MainCoinText() override;
    void HighlightCoinObj(engine::GameObject& newParent) override;
    void RestoreHighlightCoinObj() override;

    // "mm:ss" of whole seconds.
    static std::string MinutesSeconds(int seconds);
    // The event buttons' countdown: "7h:0m" once over, "{mm}m:{ss}s" within a minute, else
    // "{hh}h:{mm}m" (whole days not shown).
    static std::string EventCountdownText(engine::TimeSpan remaining);
    // Counts down the seconds left of a cool-down from preTime, once a second of game time.
    engine::Task<> Countdown(engine::DateTime preTime, int needSeconds, std::function<void(std::string)> onPerSecond,
                             std::function<void()> onCompleted);
    // Whether the new-day reset ran at this menu start.
    bool NewDay() const { return newDay_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void MainBtnInit();
    void InitPlantBtn();
    void InitAbTest();
    void GiveFreeGardenItems();
    void FinishPenguinRace();
    // A click while cooling down shows the minting tip: as stored text at a menu start, in
    // the player's language right after a claim.
    void StartDailyCoinsCountdown(engine::DateTime from, bool localisedTip);
    void SetBadge(engine::Button* button, bool due);
    engine::Tween EventCountdown(engine::Text* label, std::string_view endKey, std::string_view processKey, bool penguin);
    bool newDay_ = false;
    int countdownSign_ = 0;
};
