#pragma once
// The plant event's panel: the title with the edition's days countdown, the flower that
// grows with poured water, the row of the event's levels, the reward bubbles and the guide.
// It is shown and hidden directly (not through the panel queue); the reward bubbles and
// their countdown keep running while the menu scene lives, also with the panel closed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/save.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/base/date_time.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/recycling_list.h"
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

// A flower drawn on the panel's canvas by a skeleton's animation state. Each of the five
// stages has a looping "ani_idle_0N" and a one-shot "ani_appear_0N"; the pose of track 0
// moves the object, and the stage of the animation playing sets the flower's size.
class PlantFlowerSkeleton final : public engine::Component {
public:
    static constexpr int kStages = 5;

    PlantFlowerSkeleton();
    engine::SkeletonAnimationState& AnimationState() { return state_; }
    const std::vector<engine::SkeletonAnimationData>& Animations() const { return animations_; }
    // The stage of the animation on track 0 (0 while none plays).
    int ShownStage() const;

    // The flower's drawing: "<spritePrefix><stage>" on the bloom image.
    std::string spritePrefix;
    engine::Ref<engine::ui::Image> bloom;

protected:
    void Update() override;

private:
    void ApplyPose();
    int drawnStage_ = 0;
    std::vector<engine::SkeletonAnimationData> animations_;
    engine::SkeletonAnimationState state_;
};

// The flower: its stage, the pouring of stored water and the experience bar.
class PlantFlowerController final : public engine::Component {
public:
    static constexpr int kStages = PlantFlowerSkeleton::kStages;

    void Init(int level);
    void UpdateProgress(int level, bool isAnim);
    void ChangeFlowerState(int level);
    void Watering();
    int CurLevel() const { return curLevel; }
    bool Pouring() const { return pouring_; }
    // The skeleton shown (the rose, or the lily of the second edition kind).
    PlantFlowerSkeleton* Shown() const { return shown_.Get(); }

    engine::Ref<PlantFlowerSkeleton> roseSkeleton, lilySkeleton;
    engine::Ref<engine::Button> waterBtn;
    engine::Ref<engine::GameObject> progressContainer;
    engine::Ref<engine::Text> curLevelText, nextLevelText, progressText, waterNum;
    engine::Ref<engine::GameObject> waterBadge;
    engine::Ref<engine::ui::Image> fill;
    engine::Ref<engine::GameObject> feedAnim;

private:
    int curLevel = 0;
    bool pouring_ = false;
    engine::Ref<PlantFlowerSkeleton> shown_;
};

// One cell of the level list: the level's number and icon, and the connectors to its
// neighbours (the right one fills when the level after it opens).
class PlantLevelItem final : public Common::View {
public:
    static constexpr const char* kLook = "UI/PlantLevelItem";

    void ScrollCellIndex(int idx);
    int Index() const { return index_; }

    engine::Ref<engine::Text> text;
    engine::Ref<engine::ui::Image> left, right, icon;
    std::string selectSprite = "button_yellow";
    std::string unselectSprite = "button_gray";
    std::string completeSprite = "button_green";

private:
    int index_ = -1;

protected:
    void BindLook() override;
};

// The list of the event's levels, scrolled so the current one is the third cell shown.
class PlantLevelController final : public engine::Component {
public:
    // -1 until the panel hands over the number of levels.
    int totalCount = -1;
    engine::Ref<engine::RecyclingList> list;

    void Init();
    // Fills a cell of the list for a level index.
    void ProvideData(PlantLevelItem& cell, int idx) { cell.ScrollCellIndex(idx); }
    // The shown cell of a level index, or null when it is out of view.
    PlantLevelItem* ShownCell(int idx) const;

private:
    bool initialised_ = false;
};

// The event's guide: it pops in, then its five parts one after another, then the way to
// close it; a tap there hides it.
class PlantGuidePanel final : public Common::View {
public:
    // Activates the guide and runs its entrance.
    void Show();
    void Hide();
    // Whether the guide is showing.
    bool IsActiveSelf() const { return GetGameObject().IsActiveSelf(); }

    engine::Ref<engine::Button> tapToCloseBtn;
    engine::Ref<engine::GameObject> firstToSecond, second, secondToThird, third, last;

protected:
    void BindLook() override;
};

class PlantPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::PlantPanel;
    static constexpr const char* kLook = "UI/PlantPanel";

    // Opens the panel (the menu's plant button, and the menu's start after a plant level).
    void Init();
    void Hide() override;
    // The level button: the play panel of the current plant level.
    void OnLevelButton();
    void ShowGuide();

    engine::Ref<engine::Button> closeBtn, levelBtn, guideBtn, testBtn;
    engine::Ref<engine::Text> levelLabel, completeAllLevelText, coinText, title;
    engine::Ref<PlantGuidePanel> plantGuidePanel;
    engine::Ref<PlantRewardController> plantRewardController;
    engine::Ref<PlantFlowerController> plantFlowerController;
    engine::Ref<PlantLevelController> plantLevelController;
    engine::Ref<UI::UICountdown> daysUICountdown;
    int plantLevel = 0;

protected:
    void BindLook() override;

private:
    void FirstOpening();
    bool firstActive_ = true;
};

}  // namespace UI::Panel
