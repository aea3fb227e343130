#pragma once
// Star rewards: the stage the player works on with the stars gathered for it, its rewards and
// the next stage's. A reached stage is received through the reward pop-up (which stores the
// claimed stage); otherwise the button opens the play panel of the current level.

#include <array>
#include <optional>

#include "core/config_tables.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI {

// Opens the play panel of a level; the shell provides it (the default does nothing).
class IPlayPanelOpener {
public:
    virtual ~IPlayPanelOpener() = default;
    virtual void OpenPlayPanel(int levelId) {}
};

class StageRewards final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::StageRewards;
    static constexpr const char* kLook = "UI/StageRewardsPanel";

    // The current stage is reached (false when every stage is claimed).
    static bool CanReceiveRewards();
    // No stage claimed and the stars equal the first stage's need.
    static bool IsOpenStagePanel();

    // Draws, queues the panel and logs "Stage_Open".
    void Show() override;
    void Init();
    void ReceiveRewards();
    void CollectStars();
    // Shakes a button in place without end (a fading 0.5 s shake, repeated), for the look
    // to bind to a button that wants attention.
    static void ButtonJitterAnim(engine::Transform& button);

    struct Slot {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::ui::Image> icon;
        engine::Ref<engine::Text> amount;
    };
    std::array<Slot, 3> curStageRewardList;
    std::array<Slot, 3> nextStageRewardList;
    engine::Ref<engine::ui::Image> fill;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> receiveBtn;
    engine::Ref<engine::LocalizedText> receiveLabel;
    engine::Ref<engine::Text> nextStageTarget;
    engine::Ref<engine::Text> processText;
    std::optional<Config::StageRewardData> currentRewardData;
    std::optional<Config::StageRewardData> nextRewardData;

protected:
    void BindLook() override;

private:
    bool reached_ = false;
};

}  // namespace UI
