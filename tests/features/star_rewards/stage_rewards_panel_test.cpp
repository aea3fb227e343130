/*
 * Plays the star stage panel through claiming a stage, running out of stages and shaking its
 * button. The fixture sets up three stages and a save with 25 stars, and Open shows the panel
 * through the panel manager. What the tests share is receivedStageRewardsIndex, the number of
 * stages already claimed, which decides the stage the panel shows. The one button either starts
 * the reward panel or opens the play panel, according to the state its label was last drawn for.
 */
#include "features/star_rewards/stage_rewards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/tween/transform_tweens.h"

#include "tests/features/daily_common/daily_panel_fixture.h"
#include "ui/reward_panel.h"

namespace daily_test {
namespace {

using Common::Global;

// The stage table is a global list, so it is cleared before the rows for 10, 20 and 30 stars go
// in.
class StageRewardsPanelTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        Global::Config::stageRewardDataList.clear();
        int id = 1;
        for (int star : {10, 20, 30}) {
            Config::StageRewardData row;
            row.id = id++;
            row.star = star;
            row.reward1 = 1;
            row.number1 = 100 * row.id;
            row.reward3 = 101;  // slot 2 empty, slot 3 shown
            row.number3 = 1;
            Global::Config::stageRewardDataList.push_back(row);
        }
        Global::Config::save.levelData = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 1}};  // 25
    }
    UI::StageRewards* Open() {
        auto* panel = Common::PanelManager::Instance().Show<UI::StageRewards>();
        eng.Step();
        return panel;
    }

    // Takes the play panel's place and only notes the level it was asked for; 0 means it was never
    // asked.
    struct Opener final : UI::IPlayPanelOpener {
        int opened = 0;
        void OpenPlayPanel(int levelId) override { opened = levelId; }
    } opener;
    // Declared after opener and so destroyed before it, which ends the registration while the
    // object still exists.
    Common::Services::Scope<UI::IPlayPanelOpener> openerScope{opener};
};

TEST_F(StageRewardsPanelTest, AReachedStageIsReceivedAndTheSurplusCountsForTheNext) {
    UI::StageRewards* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(UI::StageRewards::CanReceiveRewards());
    EXPECT_EQ(panel->processText->GetText(), "25 / 10");
    EXPECT_FLOAT_EQ(panel->fill->FillAmount(), 1.f);
    EXPECT_EQ(panel->receiveLabel->Key(), "Receive");
    EXPECT_TRUE(panel->curStageRewardList[0].root->IsActiveSelf());
    EXPECT_FALSE(panel->curStageRewardList[1].root->IsActiveSelf());
    EXPECT_TRUE(panel->curStageRewardList[2].root->IsActiveSelf());
    EXPECT_EQ(panel->nextStageTarget->GetText(), "x20");

    panel->receiveBtn->Click();
    ASSERT_NE(UI::Panel::RewardPanel::Live(), nullptr);
    // The reward panel needs this time before its claim button is pressed. The index is checked
    // only after the claim.
    StepSeconds(3.2);
    UI::Panel::RewardPanel::Live()->claimBtn->Click();
    StepSeconds(0.5);
    EXPECT_EQ(Global::Config::save.receivedStageRewardsIndex, 1);

    panel = Open();
    // The claimed stage took its 10 stars from the 25, which leaves 15 for the stage of 20.
    EXPECT_EQ(panel->processText->GetText(), "15 / 20");
    EXPECT_EQ(panel->receiveLabel->Key(), "Collect Stars");
    EXPECT_FALSE(UI::StageRewards::CanReceiveRewards());
    panel->receiveBtn->Click();
    EXPECT_EQ(opener.opened, 1) << "collecting stars opens the play panel of the current level";
}

TEST_F(StageRewardsPanelTest, WithEveryStageClaimedTheButtonKeepsWhatItShowed) {
    UI::StageRewards* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->receiveLabel->Key(), "Receive");
    panel->Hide();
    StepSeconds(0.5);
    // 3 lies past the last of the three stages, so the second opening finds no current stage and
    // leaves the texts of the first one.
    Global::Config::save.receivedStageRewardsIndex = 3;
    panel = Open();
    EXPECT_FALSE(UI::StageRewards::CanReceiveRewards());
    EXPECT_EQ(panel->receiveLabel->Key(), "Receive");
    EXPECT_EQ(panel->processText->GetText(), "25 / 10");
    panel->receiveBtn->Click();
    EXPECT_EQ(UI::Panel::RewardPanel::Live(), nullptr) << "nothing is left to receive";
    EXPECT_EQ(opener.opened, 0) << "the button still acts as it read";
}

TEST_F(StageRewardsPanelTest, TheJitterShakesTheButtonWithoutEndAroundItsPlace) {
    UI::StageRewards* panel = Open();
    ASSERT_NE(panel, nullptr);
    engine::Transform& button = panel->receiveBtn->GetTransform();
    const engine::Vec3 home = button.LocalPosition();
    UI::StageRewards::ButtonJitterAnim(button);
    float farthest = 0.f;
    for (int i = 0; i < 60; ++i) {
        StepSeconds(0.05);
        const engine::Vec3 p = button.LocalPosition();
        farthest = std::max(farthest, std::abs(p.x - home.x) + std::abs(p.y - home.y));
        // The reset comes after 46 steps of 0.05 s, or 2.3 s, so the check below sees only the
        // last 14 steps.
        if (i == 45) farthest = 0.f;  // the shake after two seconds: still running
    }
    EXPECT_GT(farthest, 1.f);
    EXPECT_LE(farthest, 100.f);
    UI::StageRewards::ButtonJitterAnim(button);  // binding it again replaces the running shake
    // The shake has no end of its own and has to be stopped here.
    engine::KillTweens(button, true);
}

}  // namespace
}  // namespace daily_test
