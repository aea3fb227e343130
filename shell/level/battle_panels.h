#pragma once
// The battle's level panels: pause (switches, home, retry, the guide), the guide, continue
// (more shots for coins or an ad), retry (boosters, event give-ups), the win panel (score,
// stars, coins, the streak) and the special-victory banner of coin and drop levels.

#include <vector>

#include "battle/match_result.h"
#include "engine/base/object.h"
#include "engine/tween/tween.h"
#include "shell/level/booster_item.h"
#include "shell/level/star_ami.h"
#include "ui/panel.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Shell {

// Leaves a battle for the menu: both event flags are off, so the next ordinary win is not
// counted as an event win.
void LeaveBattleForHome();

class LevelPausePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/LevelPausePanel";

    void Init();
    void Home();
    void Retry();
    void BgmController();
    void SoundController();
    // Shows the panel; its buttons pop in once the panel has.
    void Show() override;

    std::vector<engine::Ref<engine::Button>> btnList;  // the buttons that pop in
    engine::Ref<engine::Button> HomeButton, RetryButton, GuideButton, ResumeButton, CloseButton, MusicButton, SoundButton;
    engine::Ref<engine::GameObject> StopBgmImage, StopsoundImage;
    bool isHaveBgm = true, isHaveSound = true;

protected:
    void BindLook() override;
};

class GuidePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/GuidePanel";
    engine::Ref<engine::Button> closeButton;

protected:
    void BindLook() override;
};

class ContinuePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/ContinuePanel";
    static constexpr int kCostStep = 600;

    // Counts the opening and prices the coin offer.
    void Init();
    int Cost() const { return openCount * kCostStep; }
    void PlayOnCoins();
    void PlayOnAd();
    void Close();
    static void TrackLevelContinue();

    engine::Ref<engine::Button> playOnCoinsBtn, continueBtn, closeBtn;
    engine::Ref<engine::Text> coinText, costText;
    int openCount = 0;

protected:
    void BindLook() override;
};

class RetryPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/RetryPanel";

    void Init();
    // Shows the panel; the retry button pops in once the panel has.
    void Show() override;
    void OnRetry();
    void OnClose();

    std::vector<engine::Ref<engine::Button>> btnList;  // entry 0 the retry button
    engine::Ref<engine::Button> retryBtn, closeBtn;
    engine::Ref<engine::Text> coinText, levelText;
    std::vector<engine::Ref<BoosterItem>> shootingPropContant;
    int leveId = 0;

protected:
    void BindLook() override;
};

class WinPanel final : public Common::PanelOf<::WinPanel::LevelWinResult> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/WinPanel";
    static constexpr int addCount = 10;  // coins per star

    void Init(const ::WinPanel::LevelWinResult& result) override;
    // Shows the panel; the stars start once it has popped in.
    void Show() override;
    void AmiShow();
    // Both buttons come in; a first pass raises the streak.
    void ButtonAmi();
    void BtnAddEvent();
    void Claim();
    void DoubleClaim();
    // Credits the coins at once and flies them from coinStart into the coin label.
    void ButtonCoinAmi(engine::GameObject& coinStart, int addcount);
    void JumpScene();
    bool ButtonsUsable() const;
    // Seconds from Show until the buttons come in.
    float ButtonsAfter() const;

    std::vector<engine::Ref<engine::Button>> btnList;  // 0 claim, 1 double
    std::vector<engine::Ref<engine::GameObject>> btnTarget;
    engine::Ref<engine::Button> claimBtn, doubleBtn;
    engine::Ref<engine::Text> coinText, levelText, scoresText, addCoinCount;
    engine::Ref<engine::GameObject> coin, RewardItem;
    std::vector<engine::Ref<engine::ui::Image>> stars;
    engine::Ref<StarAmi> starAmi;
    int leveId = 0;
    int starCount = 0;
    int scores = 0;
    bool paid = false;

protected:
    void BindLook() override;
    void Update() override;

private:
    void SetButtons(bool usable);
    void Pay(int coins);
    float adWait_ = -1.f;  // game time waited for an ad's payment
    bool buttonsIn_ = false;
    engine::Tween pending_;
};

class SpecialVictoryPanel final : public Common::PanelOf<int> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/SpecialVictoryPanel";

    void Init(const int& levelDataMode) override;

    engine::Ref<engine::Button> claim;
    engine::Ref<engine::Text> coinText, rewardNum;
    engine::Ref<engine::GameObject> banner, coinsIcon, dropsIcon;
    engine::Ref<engine::ui::Image> rewardIcon;

protected:
    void BindLook() override;
};

}  // namespace Shell
