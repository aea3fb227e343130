/*
 * Fills the task rows from the saved task list, lets a row be completed by an ad or claimed
 * through the reward pop-up, and shows the claimed count on a bar that gives way to a chest at
 * five. Show runs DailyTask::Init, which pairs saved entry i with row i and hands the claimed
 * count to DailyTaskCompleted. Rows and panel share the save: its progress and isClaim fields
 * decide what pays, and a claimed row calls back into the panel. Until BindLook has attached the
 * rows, Init works on the saved list alone.
 */
#include "features/daily_task/daily_task.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/daily_task/daily_task_manager.h"
#include "ui/reward_manager.h"

namespace UI {

namespace {

Common::Save& TheSave() { return Common::Global::Config::save; }

// Counts from the save, not from what the rows show: a row that Claim has just locked counts here
// once its isClaim is above 0.
int ClaimedCount() {
    int claimed = 0;
    for (const auto& info : TheSave().dailyTaskInfoList)
        if (info.isClaim > 0) ++claimed;
    return claimed;
}

// 3661 gives 01:01:01. The hours wrap at 100, so a count of 0 or more stays at eight characters
// and fits the buffer.
std::string HoursMinutesSeconds(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

void DailyTaskItem::BindLook() {
    engine::ui::Bind(icon, *this, "Icon");
    engine::ui::Bind(rewardIcon, *this, "Reward");
    engine::ui::Bind(rewardNum, *this, "Reward/Num");
    engine::ui::Bind(targetText, *this, "Progress");
    engine::ui::Bind(locked, *this, "Locked");
    engine::Ref<engine::GameObject> describe;
    if (engine::ui::Bind(describe, *this, "Describe")) {
        auto* text = describe->GetComponent<engine::LocalizedText>();
        taskDescribe = text ? text : &describe->AddComponent<engine::LocalizedText>();
    }
    Common::BindButton(completedBtn, *this, "Complete", [this] { CompleteTheTaskDirectly(); });
    // Bound once, but data_ is read at each press, so the row pays for the task of its latest
    // Init.
    Common::BindButton(claimBtn, *this, "Claim", [this] { Claim(data_); });
}

void DailyTaskItem::Init(const Config::DailyTaskData& taskData, Common::DailyTaskInfo& info) {
    data_ = taskData;
    id = taskData.id;
    targetNum = taskData.targetNum;
    if (auto* img = icon.Get()) {
        auto* values = panel ? panel->GetGameObject().GetComponent<engine::ui::LookValues>() : nullptr;
        // Type 3 looks up taskIcon3, then taskIcon, then falls back to bubble_blue; without a
        // panel or its LookValues the last is used at once.
        const std::string key = "taskIcon" + std::to_string(taskData.taskType);
        img->SetSprite(values ? values->String(key, values->String("taskIcon", "bubble_blue")) : "bubble_blue");
    }
    if (auto* t = taskDescribe.Get()) t->SetKey(taskData.taskDescribe, {std::to_string(taskData.targetNum)});
    Daily::ShowRewardSlot(nullptr, rewardIcon.Get(), rewardNum.Get(), taskData.reward1, taskData.num1);
    // Battles can push progress past the target: 7 of 5 becomes 5, in the save entry itself
    // because info is a reference. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow.
    info.taskProgress = std::clamp(info.taskProgress, 0, std::max(0, targetNum));
    // A claimed row returns before UpdateItem, which would show one of the two buttons again.
    if (info.isClaim > 0) {
        engine::SetText(targetText, std::to_string(info.taskProgress) + "/" + std::to_string(targetNum));
        ShowClaimed();
        return;
    }
    engine::SetActive(locked, false);
    UpdateItem(info.taskProgress);
}

void DailyTaskItem::ShowClaimed() {
    engine::SetActive(locked, true);
    engine::SetActive(completedBtn, false);
    engine::SetActive(claimBtn, false);
}

// One button shows at a time: with a target of 5, progress 4 offers completion by ad and progress
// 5 offers the claim. The save is not touched here.
void DailyTaskItem::UpdateItem(int progress) {
    engine::SetText(targetText, std::to_string(progress) + "/" + std::to_string(targetNum));
    engine::SetActive(claimBtn, progress >= targetNum);
    engine::SetActive(completedBtn, progress < targetNum);
}

void DailyTaskItem::CompleteTheTaskDirectly() {
    // The ad may pay after the row is gone, so the callback keeps a Ref and checks it instead of
    // holding a bare this.
    engine::Ref<DailyTaskItem> self = this;
    Daily::OfferRewardedAd(Common::AdRewardType::DailyTask, [self] {
        if (DailyTaskItem* item = self.Get()) item->CompleteTheTask();
    });
}

void DailyTaskItem::CompleteTheTask() {
    // The save has to be raised as well as the label, because Claim checks the saved progress. An
    // entry already claimed keeps its value.
    for (auto& info : TheSave().dailyTaskInfoList)
        if (info.id == id && info.isClaim == 0) info.taskProgress = targetNum;
    UpdateItem(targetNum);
    TheSave().WriteData();
}

void DailyTaskItem::Claim(const Config::DailyTaskData& row) {
    // Only an open task at its target pays; a second press before the pop-up's claim does not.
    bool open = false;
    for (const auto& info : TheSave().dailyTaskInfoList)
        if (info.id == row.id && info.isClaim == 0 && info.taskProgress >= row.targetNum) open = true;
    if (!open) return;
    Config::RewardData reward;
    reward.id = row.id;
    reward.reward1 = row.reward1;
    reward.number1 = row.num1;
    Common::RewardManager::Instance().Show(Common::RewardType::DailyTask, reward, true);
    ShowClaimed();
    // Nothing in this method sets isClaim, so this claim is added to the saved count by hand: with
    // two saved claims the bar moves to 3.
    if (DailyTask* p = panel.Get()) p->DailyTaskCompleted(ClaimedCount() + 1);
}

// Reads just the save and the table, so the menu can ask without a panel. A saved id that has no
// table row does not light the badge.
bool DailyTask::IsCanCompletedTask() {
    const auto& table = Common::Global::Config::dailyTaskDataList;
    for (const auto& info : TheSave().dailyTaskInfoList) {
        if (info.isClaim != 0) continue;
        for (const auto& row : table)
            if (row.id == info.id && info.taskProgress >= row.targetNum) return true;
    }
    return false;
}

void DailyTask::BindLook() {
    engine::ui::Bind(rows, *this, "Popup/Rows");
    for (int i = 0; i < kRows; ++i) {
        engine::Ref<engine::GameObject> row;
        if (engine::ui::Bind(row, *this, "Popup/Rows/Row" + std::to_string(i))) {
            auto& item = Common::AttachView<DailyTaskItem>(*row);
            // The row reaches the panel through this link, for the icon names in Init and for the
            // stage bar in Claim.
            item.panel = this;
            dailyTaskItems[static_cast<size_t>(i)] = &item;
        }
        engine::ui::Bind(stageImageList[static_cast<size_t>(i)], *this, "Popup/Bar/Stage" + std::to_string(i));
    }
    engine::ui::Bind(fill, *this, "Popup/Bar/Fill");
    engine::ui::Bind(dog, *this, "Popup/Bar/Dog");
    engine::ui::Bind(targetText, *this, "Popup/Target");
    engine::ui::Bind(countdownText, *this, "Popup/Countdown/Text");
    Common::BindButton(dailyTaskChest, *this, "Popup/Chest", [this] { DailyTaskChestClaim(); });
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    if (auto* values = GetGameObject().GetComponent<engine::ui::LookValues>())
        completedSprite = values->String("completedSprite", completedSprite);
}

void DailyTask::Show() {
    Init();
    Common::Panel::Show();
}

void DailyTask::Init() {
    auto& tasks = TheSave().dailyTaskInfoList;
    const Manager::DailyTaskManager& manager = Manager::DailyTaskManager::Instance();
    int claimed = 0;
    for (size_t i = 0; i < tasks.size() && i < dailyTaskItems.size(); ++i) {
        DailyTaskItem* item = dailyTaskItems[i].Get();
        if (!item) {
            // A panel not yet woken (the menu fills it hidden at each start) still stores
            // the progress clamped to the target, as its row would.
            const Config::DailyTaskData& row = manager.GetTaskDataById(tasks[i].id);
            tasks[i].taskProgress = std::clamp(tasks[i].taskProgress, 0, std::max(0, row.targetNum));
            if (tasks[i].isClaim > 0) ++claimed;
            continue;
        }
        item->Init(manager.GetTaskDataById(tasks[i].id), tasks[i]);
        if (tasks[i].isClaim > 0) {
            // Claimed rows move behind the open ones on screen. The array keeps its order, so row
            // i still belongs to saved task i.
            item->GetTransform().SetAsLastSibling();
            ++claimed;
        }
    }
    DailyTaskCompleted(claimed);
}

void DailyTask::DailyTaskCompleted(int progress) {
    engine::GameObject* bar = fill ? fill->GetGameObject().Parent() : nullptr;
    engine::GameObject* chest = dailyTaskChest ? &dailyTaskChest->GetGameObject() : nullptr;
    // With 2 claimed, the fill is 2/5 = 0.4, marks 0 to 2 get the completed sprite and the dog
    // stands at mark 2. At 5 the chest replaces the bar, and this branch is skipped because there
    // is no mark 5.
    if (progress < kRows) {
        if (bar) bar->SetActive(true);
        if (chest) chest->SetActive(false);
        if (auto* f = fill.Get()) f->SetFillAmount(static_cast<float>(progress) / static_cast<float>(kRows));
        for (int i = 0; i < kRows; ++i)
            if (auto* mark = stageImageList[static_cast<size_t>(i)].Get(); mark && i <= progress)
                mark->SetSprite(completedSprite);
        auto* dogRect = dog ? dog->GetComponent<engine::RectTransform>() : nullptr;
        engine::ui::Image* mark = stageImageList[static_cast<size_t>(std::max(0, progress))].Get();
        auto* markRect = mark ? mark->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (dogRect && markRect) dogRect->SetAnchoredPosition({markRect->AnchoredPosition().x, dogRect->AnchoredPosition().y});
        engine::SetActive(targetText, true);
        return;
    }
    if (bar) bar->SetActive(false);
    engine::SetActive(targetText, false);
    if (chest) chest->SetActive(true);
    if (auto* b = dailyTaskChest.Get()) b->SetInteractable(!TheSave().isClaimDailyTaskReward);
}

void DailyTask::DailyTaskChestClaim() {
    Common::Save& save = TheSave();
    // Uses saved claims, so a chest shown early by the added 1 in Claim pays nothing until the
    // fifth claim is in the save.
    if (save.isClaimDailyTaskReward || ClaimedCount() < kRows) return;
    Config::RewardData reward;
    reward.id = kChestRewardId;
    reward.reward1 = 1;
    reward.number1 = 300;
    reward.reward2 = 103;
    reward.number2 = 1;
    Common::RewardManager::Instance().Show(Common::RewardType::DailyTask, reward, true);
    // Stored at once, so a later press, even after a restart, stops at the check above.
    save.isClaimDailyTaskReward = true;
    save.WriteData();
    if (auto* b = dailyTaskChest.Get()) b->SetInteractable(false);
}

void DailyTask::OnEnable() { TomorrowCountdown(); }
void DailyTask::OnDisable() { countdown_.Stop(); }

void DailyTask::TomorrowCountdown() {
    const engine::DateTime now = engine::WallClock::Now();
    // Time to the next midnight: at 23:58:30 this is 90 seconds, shown first as 00:01:30. Parts of
    // a second are dropped. The end action is empty, so reaching 0 does not draw new tasks.
    const int64_t ticks = (now.Date().AddDays(1) - now).Ticks();
    const int seconds = static_cast<int>(ticks / engine::TimeSpan::kTicksPerSecond);
    countdown_.Start(*this, countdownText, seconds, [](int left) { return HoursMinutesSeconds(left); }, {});
}

}  // namespace UI
