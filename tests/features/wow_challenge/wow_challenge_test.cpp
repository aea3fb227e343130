/*
 * Checks the challenge's rules by calling WowChallenge directly: which levels a stage may draw,
 * how wins add up, when the window and the lock end, and what a reward pays. Times are passed in
 * as offsets from a fixed start, so no test has to wait. Progress and end times live in
 * SettingsStoreManager, coins and boosters in the save, and a run must be opened and won before it
 * pays.
 */
#include "features/wow_challenge/wow_challenge.h"

#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "../../core/core_test_support.h"
#include "core/settings_store_manager.h"
#include "engine/base/random.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::SettingsStoreManager;
using engine::DateTime;

class WowChallengeTest : public test_world::WorldTest {
protected:
    core_test::TempDataDir dir_;
    Common::Save save_;
    DateTime now_ = DateTime(2024, 3, 1, 12, 0, 0);
};

TEST_F(WowChallengeTest, EachStageDrawsFromItsPool) {
    struct Case {
        int stage;
        std::array<int, 3> pool;
    };
    // Stages outside 0 to 4 take the pool of the nearest end: -2 draws like 0 and 9 draws like 4.
    for (const Case& c : {Case{0, {10005, 10006, 10007}}, Case{3, {13891, 13899, 13914}},
                          Case{4, {13962, 13975, 13995}}, Case{-2, {10005, 10006, 10007}}, Case{9, {13962, 13975, 13995}}}) {
        EXPECT_EQ(WowChallenge::Pool(c.stage), c.pool) << c.stage;
        for (int i = 0; i < 10; ++i) {
            const int level = WowChallenge::PickLevel(c.stage);
            EXPECT_NE(std::find(c.pool.begin(), c.pool.end(), level), c.pool.end());
        }
    }
    // Stored progress is bounded when it is read, so 42 counts as 5 and -1 as 0.
    SettingsStoreManager::SetInt(WowChallenge::Process, 42);
    EXPECT_EQ(WowChallenge::GetProcess(), 5);
    SettingsStoreManager::SetInt(WowChallenge::Process, -1);
    EXPECT_EQ(WowChallenge::GetProcess(), 0);
}

TEST_F(WowChallengeTest, TheWindowTheLockAndTheReward) {
    WowChallenge::OpenWindow(now_);
    for (int i = 0; i < 3; ++i) WowChallenge::OnLevelWon();
    EXPECT_EQ(WowChallenge::GetProcess(), 3);
    EXPECT_FALSE(WowChallenge::CheckWindowEnded(now_.AddHours(6)));
    // The lock lasts one hour with its end excluded: 59 minutes is locked, 60 is not. Giving up
    // doesn't reset the run, as three more wins reach 5, which they could not from 0.
    WowChallenge::OnGiveUp(now_);
    EXPECT_TRUE(WowChallenge::IsLocked(now_.AddMinutes(59)));
    EXPECT_FALSE(WowChallenge::IsLocked(now_.AddHours(1)));
    EXPECT_FALSE(WowChallenge::CollectReward(save_));
    WowChallenge::OnLevelWon();
    WowChallenge::OnLevelWon();
    WowChallenge::OnLevelWon();
    EXPECT_EQ(WowChallenge::GetProcess(), 5);
    const int coins = save_.coin;
    EXPECT_TRUE(WowChallenge::CollectReward(save_));
    EXPECT_EQ(save_.coin, coins + 500);
    EXPECT_FALSE(SettingsStoreManager::HasKey(WowChallenge::EndTime));
    EXPECT_FALSE(SettingsStoreManager::HasKey(WowChallenge::FailEndTime));
    EXPECT_EQ(WowChallenge::GetProcess(), 0);
}

TEST_F(WowChallengeTest, TheRewardStopsAtTheCoinBound) {
    // Coins near the int maximum come from a cloud record or an old file.
    for (int coins : {INT_MAX - 100, INT_MAX}) {
        WowChallenge::OpenWindow(now_);
        for (int i = 0; i < 5; ++i) WowChallenge::OnLevelWon();
        save_.coin = coins;
        // Adding 500 to INT_MAX - 100 would overflow an int, so the sum stops at INT_MAX and the
        // claim still succeeds.
        EXPECT_TRUE(WowChallenge::CollectReward(save_));
        EXPECT_EQ(save_.coin, INT_MAX) << coins;
    }
}

TEST_F(WowChallengeTest, AnEndedWindowDropsTheRun) {
    WowChallenge::OpenWindow(now_);
    WowChallenge::OnLevelWon();
    EXPECT_TRUE(WowChallenge::CheckWindowEnded(now_.AddHours(8)));
    EXPECT_EQ(WowChallenge::GetProcess(), 0);
    // Replaying stage 0 moves the window's end.
    WowChallenge::OpenWindow(now_.AddHours(9));
    // The window lasts seven hours: opened at hour 9, it ends at hour 16.
    EXPECT_EQ(WowChallenge::GetEndTime(), now_.AddHours(16));
}

TEST_F(WowChallengeTest, TheWinStreakGivesBoostersForFree) {
    save_.laserAssitCount = 0;
    save_.roketAssistCount = 2;
    EXPECT_TRUE(WowChallenge::SlotSelectedByStreak(0, 1));
    EXPECT_FALSE(WowChallenge::SlotSelectedByStreak(1, 2));
    EXPECT_EQ(WowChallenge::UseBooster(save_, 1, 1), 1);
    EXPECT_EQ(save_.laserAssitCount, 0);
    // The returned number matches the booster number passed in; the stock change shows only in the
    // save, here from 2 to 1.
    EXPECT_EQ(WowChallenge::UseBooster(save_, 2, 1), 2);
    EXPECT_EQ(save_.roketAssistCount, 1);
    EXPECT_EQ(WowChallenge::UseBooster(save_, 1, 0), 1);
    EXPECT_EQ(save_.laserAssitCount, 0);  // never below 0
}

}  // namespace
}  // namespace Manager
