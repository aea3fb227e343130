#pragma once
// The bubble-collecting event's screens: the button view (on the main menu and inside the
// panel) with the fly-in after a passed level, and the panel of the fifteen steps with the
// period's countdown and the claim of the current step.

#include <string>

#include "engine/base/math.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/scroll_rect.h"
#include "ui/panel.h"

namespace UI::Panel {

// The view of the current step: its colour, its reward and the progress.
class CollectBubblesMainUI final : public engine::Component {
public:
    // Checks the period and draws the current step.
    void Init();
    // Credits the bubbles counted since the last passed level (at most 15) at once, then
    // flies them from startPos (a world position) into the colour icon. Returns the count.
    int DoAnimation(engine::Vec3 startPos);
    // The bubbles of a fly-in still on their way.
    int FlyingCount() const;
    // Every live view (the menu's button, the panel's) draws the current step again.
    static void RedrawAll();
    static std::string ColourSprite(int colour);
    static constexpr const char* kFlyName = "FlyBubble";

    engine::Ref<engine::ui::Image> needCollectBubbleImage, rewardImage, progressImage;
    engine::Ref<engine::Text> RewardNumText, progressText;

protected:
    void Awake() override;
};

class CollectBubblesPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::CollectBallPanel;
    static constexpr const char* kLook = "UI/CollectBubblesPanel";
    static constexpr int kSteps = 15;

    void Init();
    void Show() override;
    // The current step's claim: the reward pop-up once the step is full.
    bool GetRewards();
    void UpdateCountdownText();
    int CurrentLevel() const { return currentLevel; }

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Text> levelText, countdownText;
    engine::Ref<engine::GameObject> itemTransfrom;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<CollectBubblesMainUI> collectbubblesMainUI;
    // The step whose cell holds the claim (the cell the view scrolls to).
    int currentLevelIndex = 0;

protected:
    void BindLook() override;
    void OnEnable() override;

private:
    engine::Task<> Tick(int generation);
    engine::GameObject* Cell(int step) const;
    int generation_ = 0;
    int currentLevel = 0;
};

}  // namespace UI::Panel
