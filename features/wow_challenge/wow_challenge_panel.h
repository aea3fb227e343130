#pragma once
// The wow challenge's panel: the five stages with their won markers, the three booster slots
// (the win streak selects some for free), the play button of the current stage (locked for
// an hour after a give-up, with its countdown) and, once all five are won, the banner and
// the 500 coins.

#include <vector>

#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "shell/level/booster_item.h"
#include "ui/panel.h"

namespace UI::Panel {

class WowChallengePanel final : public Common::PanelOf<int> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::WowChallengePanel;
    static constexpr const char* kLook = "UI/WowChallengePanel";

    // The stored process (clamped to 0..5).
    void Init(const int& process) override;
    void Show() override;
    void Hide() override;
    // Hides every stage's won marker.
    void Clear();
    // Shows every slot for the stage's level, then selects the ones the win streak gives.
    void InitShoitingPropBtn();
    void OnPlay();
    void OnGetCoin();
    void UpdateCountdownText();

    engine::Ref<engine::Button> closeBtn, playBtn, getCoinBtn, helpBtn, helpCloseBtn;
    engine::Ref<engine::Text> levelText, countdownText, waitText;
    engine::Ref<engine::GameObject> countdownBox, helpPanel, winPanel, levelContainer, boostersBox, boostersTitle;
    std::vector<engine::Ref<Shell::BoosterItem>> shootingPropContant;
    int levelId = 0;
    int currentProcess = 0;

protected:
    void BindLook() override;
    void OnEnable() override;

private:
    engine::Task<> Tick(int generation);
    // The play button pops in once the panel has popped in, and again when a lock ends.
    void Entrance();
    engine::Task<> PopPlayButton(int generation);
    int generation_ = 0;
    int entrance_ = 0;
    bool starting_ = false;
};

}  // namespace UI::Panel
