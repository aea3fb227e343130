#pragma once
// The plant event's panel: the title with the edition's days countdown, the flower that
// grows with poured water, the row of the event's levels, the reward bubbles and the guide.
// It is shown and hidden directly (not through the panel queue); the reward bubbles and
// their countdown keep running while the menu scene lives, also with the panel closed.

#include <memory>
#include <optional>
#include <vector>

#include "core/save.h"
#include "engine/base/date_time.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/plant/plant_event.h"
#include "ui/panel.h"
#include "ui/ui_countdown.h"

namespace UI::Panel {

class PlantRewardController;

// One reward bubble: floats up and down and is claimed by a tap.
class PlantRewardItem final : public engine::Component {
public:
    static constexpr const char* kLook = "UI/PlantRewardBubble";

    void Init(const Common::RewardInfo& info, PlantRewardController& owner);
    // The claimed bubble shows its amount rising and fading, then goes.
    void DestroyAnim();
    int Num() const { return num; }
    int TypeIndex() const { return typeIndex; }
    Common::RewardInfo Info() const { return {typeIndex, num}; }

    engine::Ref<engine::Button> rewardBtn;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::GameObject> bubble;
    engine::Ref<engine::Text> numText;

protected:
    void Awake() override;
    void Start() override;

private:
    int num = 0;
    int typeIndex = 0;
    bool claimed_ = false;
};

// The reward bubbles over the panel and the countdown to the next one.
class PlantRewardController final : public engine::Component {
public:
    static constexpr int MaxCanRewardCount = Manager::PlantRewardSchedule::MaxCanRewardCount;

    void Init(engine::DateTime startDateTime);
    void OnClickReward(PlantRewardItem& item);
    void OnClickCollectBtn();
    void ResetCountdown();
    int CurCanClaimRewardCount() const { return schedule_ ? schedule_->CurCanClaimRewardCount() : 0; }
    const std::vector<engine::Ref<PlantRewardItem>>& RewardItems() const { return rewardItems; }

    engine::Ref<UI::UICountdown> rewardUICountdown;
    engine::Ref<engine::Button> collectBtn;
    engine::Ref<engine::GameObject> rewardRandomContainer;

private:
    void GenerateRewards();
    void Apply();
    void StartCountdown(engine::DateTime end);
    static bool Credit(const Common::RewardInfo& info);

    std::unique_ptr<Manager::PlantRewardSchedule> schedule_;
    std::vector<engine::Ref<PlantRewardItem>> rewardItems;
};

// The flower: its stage, the pouring of stored water and the experience bar.
class PlantFlowerController final : public engine::Component {
public:
    static constexpr int kStages = 5;

    void Init(int level);
    void UpdateProgress(int level, bool isAnim);
    void ChangeFlowerState(int level);
    void Watering();
    int CurLevel() const { return curLevel; }
    bool Pouring() const { return pouring_; }

    engine::Ref<engine::GameObject> flower;  // the bloom that breathes and grows by stage
    engine::Ref<engine::ui::Image> bloom;
    engine::Ref<engine::Button> waterBtn;
    engine::Ref<engine::GameObject> progressContainer;
    engine::Ref<engine::Text> curLevelText, nextLevelText, progressText, waterNum;
    engine::Ref<engine::GameObject> waterBadge;
    engine::Ref<engine::ui::Image> fill;
    engine::Ref<engine::GameObject> feedAnim;

private:
    void PlayIdle(int stage);
    int curLevel = 0;
    bool pouring_ = false;
    engine::Tween idle_;
};

class PlantPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::PlantPanel;
    static constexpr const char* kLook = "UI/PlantPanel";
    static constexpr int kLevelCells = 5;

    // Opens the panel (the menu's plant button, and the menu's start after a plant level).
    void Init();
    void Hide() override;
    // The level button: the play panel of the current plant level.
    void OnLevelButton();
    void ShowGuide();

    engine::Ref<engine::Button> closeBtn, levelBtn, guideBtn, testBtn;
    engine::Ref<engine::Text> levelLabel, completeAllLevelText, coinText, title;
    engine::Ref<engine::GameObject> levelRow, plantGuidePanel;
    engine::Ref<engine::Button> tapToCloseBtn;
    engine::Ref<PlantRewardController> plantRewardController;
    engine::Ref<PlantFlowerController> plantFlowerController;
    engine::Ref<UI::UICountdown> daysUICountdown;
    int plantLevel = 0;

protected:
    void BindLook() override;

private:
    void FirstOpening();
    void FillLevels();
    bool firstActive_ = true;
};

}  // namespace UI::Panel
