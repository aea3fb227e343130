/*
 * Plays through the daily task panel with the shipped task table: progress shown against its
 * target, claims, the chest after the fifth claim and the countdown to midnight. The panel works
 * on the task list in the global save, so the tests set progress there before Open and read the
 * results from it afterwards. Rewards pass through the reward pop-up, which ClosePopup waits for
 * and claims before a test goes on.
 */
#include "features/daily_task/daily_task.h"

#include <gtest/gtest.h>

#include "features/daily_task/daily_task_manager.h"
#include "tests/features/daily_common/daily_panel_fixture.h"
#include "ui/reward_panel.h"

namespace daily_test {
namespace {

using Common::Global;

class DailyTaskPanelTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        auto table = Config::LoadTableList<Config::DailyTaskData>("Config/DailyTasksConfig");
        ASSERT_TRUE(table);
        Global::Config::dailyTaskDataList = *table;
        // Runs after the table is loaded, because Init maps the seeded tasks to its rows. The
        // tests then count on five tasks in the save.
        Manager::DailyTaskManager::Instance().Init();
    }
    UI::DailyTask* Open() {
        auto* panel = Common::PanelManager::Instance().Show<UI::DailyTask>();
        eng.Step();
        return panel;
    }
    static int Target(int index) {
        const auto& info = Global::Config::save.dailyTaskInfoList[static_cast<size_t>(index)];
        return Manager::DailyTaskManager::Instance().GetTaskDataById(info.id).targetNum;
    }
    // The pop-up's plain claim, once its buttons are up.
    void ClosePopup() {
        StepSeconds(3.2);
        auto* popup = UI::Panel::RewardPanel::Live();
        ASSERT_NE(popup, nullptr);
        popup->claimBtn->Click();
        // Gives the claim time to finish, so the caller can check the save right after this
        // helper.
        StepSeconds(0.5);
    }
};

TEST_F(DailyTaskPanelTest, ProgressAboveTheTargetIsShownAndStoredAsTheTarget) {
    auto& tasks = Global::Config::save.dailyTaskInfoList;
    tasks[0].taskProgress = Target(0) + 50;
    UI::DailyTask* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Opening the panel cuts the saved value itself, not just the text: 50 above the target
    // becomes the target.
    EXPECT_EQ(tasks[0].taskProgress, Target(0));
    auto* row = panel->dailyTaskItems[0].Get();
    EXPECT_EQ(row->targetText->GetText(), std::to_string(Target(0)) + "/" + std::to_string(Target(0)));
    EXPECT_TRUE(row->claimBtn->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(row->completedBtn->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(UI::DailyTask::IsCanCompletedTask());
}

TEST_F(DailyTaskPanelTest, ClaimingAllFiveTurnsTheBarIntoTheChestWhichPaysOnce) {
    ads.fake.ready = true;
    UI::DailyTask* panel = Open();
    for (size_t i = 0; i < 5; ++i) {
        auto* row = panel->dailyTaskItems[i].Get();
        row->completedBtn->Click();  // complete by ad
        EXPECT_EQ(Global::Config::save.dailyTaskInfoList[i].taskProgress, Target(static_cast<int>(i)));
        row->claimBtn->Click();
        EXPECT_TRUE(row->locked->IsActiveSelf());
        // The pop-up is closed before the next row, and the claim is checked in the save only
        // after that.
        ClosePopup();
        EXPECT_EQ(Global::Config::save.dailyTaskInfoList[i].isClaim, 1);
    }
    EXPECT_TRUE(panel->dailyTaskChest->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(panel->fill->GetGameObject().Parent()->IsActiveSelf());
    // The chest is still unclaimed here, so it doesn't count as a task to claim.
    EXPECT_FALSE(UI::DailyTask::IsCanCompletedTask());
    // Read after the five task rewards, so the 300 below come from the chest alone.
    const int coins = Global::Config::save.coin;
    panel->dailyTaskChest->Click();
    ClosePopup();
    EXPECT_EQ(Global::Config::save.coin, coins + 300);
    EXPECT_TRUE(Global::Config::save.isClaimDailyTaskReward);
    EXPECT_FALSE(panel->dailyTaskChest->Interactable());
    // Called directly, past the disabled button, so the second payout has to be refused by the
    // method itself.
    panel->DailyTaskChestClaim();
    EXPECT_EQ(Global::Config::save.coin, coins + 300) << "the chest pays once a day";
}

TEST_F(DailyTaskPanelTest, TheCountdownShowsTheTimeToMidnightAndEndsWithThePanel) {
    engine::WallClock::SetOverride(engine::DateTime(2024, 3, 12, 23, 59, 58));
    UI::DailyTask* panel = Open();
    EXPECT_EQ(panel->countdownText->GetText(), "00:00:02");
    EXPECT_TRUE(panel->CountdownRunning());
    StepSeconds(1.0);
    EXPECT_EQ(panel->countdownText->GetText(), "00:00:01");
    panel->Hide();
    eng.Step();
    EXPECT_FALSE(panel->CountdownRunning());
    panel = Open();
    EXPECT_TRUE(panel->CountdownRunning());
    // Reopened with one second left, this runs two seconds past midnight. The text stays at zero
    // and does not start on the next day's 24 hours.
    StepSeconds(3.0);
    EXPECT_EQ(panel->countdownText->GetText(), "00:00:00");
    EXPECT_FALSE(panel->CountdownRunning());
}

}  // namespace
}  // namespace daily_test
