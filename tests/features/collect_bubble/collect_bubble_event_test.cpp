/*
 * Checks a timed event in which bubbles of one colour pay for a ladder of 15 rewards. CheckPeriod
 * opens or renews the period, CreditPassedLevel moves counts from the task manager into the stored
 * number, and Claim spends that number and moves to the next step. Progress lives in the settings
 * store, so the tests write values there to jump straight to a given step.
 */
#include "features/collect_bubble/collect_bubble_event.h"

#include <gtest/gtest.h>

#include "../../core/core_test_support.h"
#include "core/settings_store_manager.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::SettingsStoreManager;
using engine::DateTime;

// Steps alternate between colours 4 and 1, beginning with 4, and each asks for 20 bubbles. The
// last number is the reward amount, 100 for the first step and 114 for the last, so a claim shows
// which step paid.
std::vector<Config::CollectBubbleTaskData> Table() {
    std::vector<Config::CollectBubbleTaskData> table;
    for (int k = 0; k < 15; ++k) table.push_back({k + 1, k % 2 ? 1 : 4, 20, 1, 100 + k});
    return table;
}

class CollectBubbleEventTest : public test_world::WorldTest {
protected:
    core_test::TempDataDir dir_;
    DateTime now_ = DateTime(2024, 3, 1, 12, 0, 0);
    std::vector<Config::CollectBubbleTaskData> table_ = Table();
};

TEST_F(CollectBubbleEventTest, APeriodStartsWhenAbsentOrRunOut) {
    EXPECT_TRUE(CollectBubbleEvent::CheckPeriod(now_));
    EXPECT_EQ(CollectBubbleEvent::GetEndTime(), now_.AddDays(2));
    // A period lasts two days, so 47 hours is still inside it and 49 hours, below, is past the
    // end.
    EXPECT_FALSE(CollectBubbleEvent::CheckPeriod(now_.AddHours(47)));
    SettingsStoreManager::SetInt(CollectBubbleEvent::Level, 6);
    // One character per step, '1' for claimed; here the first six.
    SettingsStoreManager::SetString(CollectBubbleEvent::Rewards, "111111000000000");
    EXPECT_TRUE(CollectBubbleEvent::CheckPeriod(now_.AddHours(49)));
    EXPECT_EQ(CollectBubbleEvent::GetLevel(), 0);
    EXPECT_FALSE(CollectBubbleEvent::IsClaimed(0));
}

TEST_F(CollectBubbleEventTest, APassedLevelCreditsAtMostFifteenOfTheStepsColourAtOnce) {
    CollectBubbleEvent::CheckPeriod(now_);
    auto& counter = CollectBubbleTaskManager::Instance();
    counter.red = 40;
    // The first step wants colour 4, which is red. Of the 40 counted, 15 are credited and the
    // other 25 are lost, because taking the count empties it.
    EXPECT_EQ(CollectBubbleEvent::CreditPassedLevel(table_), 15);
    EXPECT_EQ(SettingsStoreManager::GetInt(CollectBubbleEvent::Num), 15);  // stored before any fly-in
    EXPECT_EQ(counter.GetCount(4), 0);
    counter.blue = 10;
    EXPECT_EQ(CollectBubbleEvent::CreditPassedLevel(table_), 0);
    EXPECT_EQ(counter.GetCount(1), 0);  // the other colours are dropped
    EXPECT_EQ(SettingsStoreManager::GetInt(CollectBubbleEvent::Num), 15);
}

TEST_F(CollectBubbleEventTest, ClaimsWalkTheStepsAndTheLastStartsANewPeriod) {
    CollectBubbleEvent::CheckPeriod(now_);
    // Nothing is stored yet, so the 20 needed are not reached.
    EXPECT_FALSE(CollectBubbleEvent::Claim(table_, now_));
    // Three more than needed; the surplus is not carried over, and the number goes back to 0.
    SettingsStoreManager::SetInt(CollectBubbleEvent::Num, 23);
    auto reward = CollectBubbleEvent::Claim(table_, now_);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->number1, 100);
    EXPECT_EQ(CollectBubbleEvent::GetNum(), 0);
    EXPECT_EQ(CollectBubbleEvent::GetLevel(), 1);
    EXPECT_TRUE(CollectBubbleEvent::IsClaimed(0));
    // Index 14 is the last of the 15 steps.
    SettingsStoreManager::SetInt(CollectBubbleEvent::Level, 14);
    SettingsStoreManager::SetInt(CollectBubbleEvent::Num, 20);
    ASSERT_TRUE(CollectBubbleEvent::Claim(table_, now_.AddHours(30)));
    EXPECT_EQ(CollectBubbleEvent::GetLevel(), 0);
    EXPECT_FALSE(CollectBubbleEvent::IsClaimed(0));
    // The new period runs from the moment of the claim, not from the end of the old one.
    EXPECT_EQ(CollectBubbleEvent::GetEndTime(), now_.AddHours(30).AddDays(2));
}

TEST_F(CollectBubbleEventTest, BrokenStoredValuesAreClamped) {
    SettingsStoreManager::SetInt(CollectBubbleEvent::Level, 99);
    SettingsStoreManager::SetString(CollectBubbleEvent::Rewards, "1x");
    EXPECT_EQ(CollectBubbleEvent::GetLevel(), 14);
    // The valid first flag is kept, the 'x' becomes '0' and the text is filled up to 15 flags.
    EXPECT_EQ(CollectBubbleEvent::GetRewards(), "100000000000000");
    EXPECT_FALSE(CollectBubbleEvent::IsClaimed(20));
    // The result points into the table passed in, so it is valid only as long as that table.
    EXPECT_EQ(CollectBubbleEvent::CurrentStep(table_), &table_[14]);
    EXPECT_EQ(CollectBubbleEvent::CurrentStep({}), nullptr);
    EXPECT_EQ(CollectBubbleEvent::CountdownText(engine::TimeSpan(1, 6, 5, 0)), "01d:06h:05m");
    // Below one day the text switches from days, hours and minutes to hours, minutes and seconds.
    EXPECT_EQ(CollectBubbleEvent::CountdownText(engine::TimeSpan(0, 5, 0, 9)), "05:00:09");
}

}  // namespace
}  // namespace Manager
