#pragma once
// The daily-task panel: today's five tasks with their progress, claim through the reward
// pop-up, complete-by-ad, the stage bar of claimed tasks with the chest for all five, and the
// time left until midnight.

#include <array>

#include "core/config_tables.h"
#include "core/save.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/daily_common/daily_panel_kit.h"
#include "ui/panel.h"

namespace UI {

class DailyTask;

// One task row.
class DailyTaskItem final : public Common::View {
public:
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::LocalizedText> taskDescribe;
    engine::Ref<engine::ui::Image> rewardIcon;
    engine::Ref<engine::Text> rewardNum;
    engine::Ref<engine::Text> targetText;
    engine::Ref<engine::Button> completedBtn;
    engine::Ref<engine::Button> claimBtn;
    engine::Ref<engine::GameObject> locked;
    int id = 0;
    int targetNum = 0;
    engine::Ref<DailyTask> panel;

    void Init(const Config::DailyTaskData& taskData, Common::DailyTaskInfo& saveTaskInfo);
    void CompleteTheTaskDirectly();
    void CompleteTheTask();
    void UpdateItem(int progress);
    void Claim(const Config::DailyTaskData& dailyTaskData);

private:
    void ShowClaimed();
    Config::DailyTaskData data_;

protected:
    void BindLook() override;
};

class DailyTask final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::DailyTask;
    static constexpr const char* kLook = "UI/DailyTaskPanel";
    static constexpr int kRows = 5;
    static constexpr int kChestRewardId = 99;

    // Some task reached its target and is not claimed (the menu's badge).
    static bool IsCanCompletedTask();

    void Show() override;
    void Init();
    void DailyTaskCompleted(int progress);
    void DailyTaskChestClaim();
    bool CountdownRunning() const { return countdown_.Running(); }

    std::array<engine::Ref<DailyTaskItem>, kRows> dailyTaskItems;
    std::array<engine::Ref<engine::ui::Image>, kRows> stageImageList;
    engine::Ref<engine::ui::Image> fill;
    engine::Ref<engine::Button> dailyTaskChest;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::GameObject> dog;
    engine::Ref<engine::GameObject> targetText;
    engine::Ref<engine::GameObject> rows;
    engine::Ref<engine::Button> closeBtn;
    std::string completedSprite = "star";

protected:
    void BindLook() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void TomorrowCountdown();
    Daily::LabelCountdown countdown_;
};

}  // namespace UI

// The daily features' names for the task panel, after their folder.
namespace Daily {
using DailyTask = UI::DailyTask;
using DailyTaskItem = UI::DailyTaskItem;
}  // namespace Daily
