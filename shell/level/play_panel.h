#pragma once
// The door into a battle: the level's title, goal and stars (or the drop icon), three
// booster slots preselected by the win streak, and the start buttons. A start checks the
// lives, turns the boosters and the streak into the battle's flags and loads the battle.

#include <vector>

#include "core/game_mode.h"
#include "engine/base/object.h"
#include "shell/level/booster_item.h"
#include "ui/panel.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Shell {

// Both event flags follow from the start: the race flag by the race rule, the challenge
// flag off (a play-panel start is never a challenge level).
void SetEventFlagsForStart(int levelId);
// Whether the level's file exists for the coming mode; false shows a toast.
bool LevelFileReady(int levelId, Common::GameMode gameMode);
// The ids a panel may offer: 1..MaxLevel.
int ClampLevelId(int levelId);

class PlayPanel final : public Common::PanelOf<int> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::EnterLevel;
    static constexpr const char* kLook = "UI/PlayPanel";
    enum Button { kPlain = 0, kStart = 1, kAdStart = 2 };

    void Init(const int& levelId) override;
    void Hide() override;
    void InitShoitingPropBtn();
    void BtnAddEvent(int currentLevel);
    void StartLevel(StartKind kind);

    engine::Ref<engine::Button> closeBtn;
    std::vector<engine::Ref<engine::Button>> btnList;
    engine::Ref<engine::Text> levelText, description;
    std::vector<engine::Ref<BoosterItem>> shootingPropContant;
    std::vector<engine::Ref<engine::ui::Image>> star;
    std::string starBright = "star", starDim = "star_empty";
    engine::Ref<engine::GameObject> starsContainer, modeIcon;
    int levelId = 0;

protected:
    void BindLook() override;
    void Update() override;

private:
    float popIn_ = -1.f;
};

// Binds the three slots below a panel's "Popup/Boosters" (laser, rocket, add-ball).
std::vector<engine::Ref<BoosterItem>> BindBoosterSlots(engine::Component& panel);
// Shows the slots for a level and preselects the ones the streak covers.
void ShowBoosterSlots(const std::vector<engine::Ref<BoosterItem>>& slots, int levelId);
std::vector<AssistType> SelectedBoosters(const std::vector<engine::Ref<BoosterItem>>& slots);

}  // namespace Shell
