#pragma once
// The penguin race's screens: the entry panel (start, the one-hour lock after a lost race,
// the matching count) and the race panel (the floes, the rivals, the player's penguin, the
// countdown and the fall after a lost race level).

#include <functional>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI::Panel {

class PenguinComeHomePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::PenguinComeHomePanel;
    static constexpr const char* kLook = "UI/PenguinComeHomePanel";
    static constexpr float kMatchSeconds = 3.f;

    void Show() override;
    // Pops the panel's buttons in once the panel has popped in, then gives the start
    // button its action.
    engine::Task<> AmiShow();
    void BtnAddEvent(int currentLevel);
    void OnStart();
    void OnContinue();
    void UpdateCountdownText();
    bool Matching() const;

    engine::Ref<engine::Button> closeBtn, startBtn, continueBtn, helpBtn, helpCloseBtn;
    // The buttons that pop in with the panel; the first is the start button.
    std::vector<engine::Ref<engine::Button>> btnList;
    engine::Ref<engine::Text> countdownText, waitText, matchText;
    engine::Ref<engine::GameObject> penguinMatchingPanel, helpPanel;
    engine::Ref<engine::ui::Image> line;

protected:
    void BindLook() override;
    void OnEnable() override;

private:
    engine::Task<> Tick(int generation);
    // Hides the buttons and pops them in again (each time the lock is over on showing).
    void ShowAction();
    int generation_ = 0;
};

// What the race panel shows: the race, or the result of the last race level.
struct PenguinRaceParam {
    bool showResult = false;  // the result of the last race level
    bool won = false;         // not used by the game's flows
    int floe = 0;             // the floe the player stood on when the level was lost
    int penguins = 0;         // the rivals left then (0: those of the last give-up)
};

class PenguinRacePanel final : public Common::PanelOf<PenguinRaceParam> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::PenguinComeHomeRacingPanel;
    static constexpr const char* kLook = "UI/PenguinRacePanel";
    static constexpr int kFloes = 8;
    static constexpr int kRivals = 5;

    void Init(const PenguinRaceParam& param) override;
    // Marks the failure display: the panel cannot close until the fall has played.
    void SetPenguinRaceFail();
    // The end of the fall: the close button returns to the menu.
    void PenguinRaceFail();
    void UpdateCountdownText();
    engine::Vec3 GetTargetPos(int level, int index) const;
    engine::Vec3 GetMidpointPos(int level) const;
    bool IsPenguinRaceFail = false;
    bool FallDone() const { return fallDone_; }
    // Canvas units in one unit of the fall's jump heights.
    static constexpr float kUnit = 100.f;

    engine::Ref<engine::Button> closeBtn, helpBtn, helpCloseBtn;
    engine::Ref<engine::Text> countdownText, levelText, penguinText;
    engine::Ref<engine::GameObject> player, helpPanel, floes, rivals;
    // The rivals shown, and those made for the next floe while the fall plays.
    std::vector<engine::Ref<engine::GameObject>> allPenguin;
    std::vector<engine::Ref<engine::GameObject>> winPenguin;

protected:
    void BindLook() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::GameObject* Floe(int k) const;
    engine::GameObject* Rival(int i) const;
    engine::Task<> Tick(int generation);
    void PlayFall(int floe);
    void FallOff(int floe);
    int generation_ = 0;
    bool fallDone_ = false;
    bool bannerHidden_ = false;
};

}  // namespace UI::Panel
