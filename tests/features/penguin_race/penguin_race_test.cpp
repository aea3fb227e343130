/*
 * Checks the rules of a timed race kept in the settings store: a start gives 50 rivals and seven
 * hours, a win adds a floe and removes rivals, and the seventh floe makes a coin prize due. The
 * race calls are static and take the time as an argument, so the tests move through a race by
 * passing offsets from one fixed moment. Some tests write the stored counters directly to reach a
 * state that the random drops would not give on demand.
 */
#include "features/penguin_race/penguin_race.h"

#include <gtest/gtest.h>

#include "../../core/core_test_support.h"
#include "core/settings_store_manager.h"
#include "engine/base/random.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::SettingsStoreManager;
using engine::DateTime;

class PenguinRaceTest : public test_world::WorldTest {
protected:
    core_test::TempDataDir dir_;
    DateTime now_ = DateTime(2024, 3, 1, 12, 0, 0);
};

TEST_F(PenguinRaceTest, StartRunsSevenHoursAndCountsOnlyTheCurrentLevel) {
    EXPECT_FALSE(PenguinRace::IsRunning(now_));
    ASSERT_TRUE(PenguinRace::Start(now_));
    EXPECT_EQ(PenguinRace::GetEndTime(), now_.AddHours(7));
    EXPECT_EQ(PenguinRace::GetProcess(), 0);
    EXPECT_EQ(PenguinRace::GetPenguins(), 50);
    EXPECT_FALSE(PenguinRace::Start(now_));  // one race at a time
    EXPECT_TRUE(PenguinRace::CountsAsRaceLevel(41, 41, now_.AddHours(6)));
    EXPECT_FALSE(PenguinRace::CountsAsRaceLevel(12, 41, now_));
    // The end itself lies outside the race: six hours in still counts, exactly seven does not.
    EXPECT_FALSE(PenguinRace::CountsAsRaceLevel(41, 41, now_.AddHours(7)));
}

TEST_F(PenguinRaceTest, WinsDropRivalsWithAFloorAndThePrizeIsPaidAtSevenFloes) {
    PenguinRace::Start(now_);
    engine::Random::Seed(3);
    int before = PenguinRace::GetPenguins();
    for (int win = 1; win <= 6; ++win) {
        PenguinRace::OnLevelWon();
        const int after = PenguinRace::GetPenguins();
        EXPECT_GE(before - after, 5);
        EXPECT_LE(before - after, 7);
        before = after;
        EXPECT_FALSE(PenguinRace::PrizeDue());
    }
    // Six rivals make the floor visible whatever is drawn: a drop of 5, 6 or 7 would leave 1, 0 or
    // -1, and the result must be 1 each time.
    SettingsStoreManager::SetInt(PenguinRace::Penguins, 6);
    PenguinRace::OnLevelWon();
    EXPECT_EQ(PenguinRace::GetPenguins(), 1);
    PenguinRace::OnLevelWon();  // the floe count stops at 7
    EXPECT_EQ(PenguinRace::GetProcess(), 7);
    EXPECT_TRUE(PenguinRace::PrizeDue());
    // The time is still inside the seven hours, so it is the finished floe count that stops
    // further levels from counting.
    EXPECT_FALSE(PenguinRace::CountsAsRaceLevel(41, 41, now_));
    // A known rival count makes the prize exact: 1000 coins shared by 9 and rounded down fit the
    // 111.
    SettingsStoreManager::SetInt(PenguinRace::Penguins, 9);
    EXPECT_EQ(PenguinRace::PrizeCoinsDue(), 111);
    // Opening the pop-up keeps the prize; claiming it clears the keys.
    Config::RewardParam param = PenguinRace::PrizeParam("9");
    EXPECT_EQ(param.rewardData.number1, 111);
    EXPECT_EQ(param.rewardType, Common::RewardType::PenguinRace);
    EXPECT_TRUE(PenguinRace::PrizeDue());
    ASSERT_TRUE(param.callback);
    param.callback();
    EXPECT_FALSE(PenguinRace::PrizeDue());
    EXPECT_FALSE(SettingsStoreManager::HasKey(PenguinRace::Process));
    EXPECT_FALSE(PenguinRace::IsRunning(now_));
}

TEST_F(PenguinRaceTest, AGiveUpEndsTheRaceAtOnceAndLocksForAnHour) {
    PenguinRace::Start(now_);
    for (int i = 0; i < 3; ++i) PenguinRace::OnLevelWon();
    // The floes reached are returned before the reset, so the caller still learns the 3 that
    // GetProcess no longer gives.
    EXPECT_EQ(PenguinRace::OnGiveUp(now_.AddHours(1)), 3);
    EXPECT_FALSE(PenguinRace::IsRunning(now_.AddHours(1)));
    EXPECT_EQ(PenguinRace::GetProcess(), 0);
    EXPECT_EQ(PenguinRace::GetPenguins(), 50);
    EXPECT_TRUE(PenguinRace::IsLocked(now_.AddMinutes(119)));
    // The lock runs from the give-up at minute 60 to minute 120: a start at 119 is refused, one at
    // 120 succeeds.
    EXPECT_FALSE(PenguinRace::Start(now_.AddMinutes(119)));
    EXPECT_TRUE(PenguinRace::Start(now_.AddHours(2)));
}

TEST_F(PenguinRaceTest, ARaceThatRunsOutPaysNothing) {
    PenguinRace::Start(now_);
    PenguinRace::OnLevelWon();
    PenguinRace::OnLevelWon();
    EXPECT_FALSE(PenguinRace::CheckRunOut(now_.AddHours(6)));
    EXPECT_TRUE(PenguinRace::CheckRunOut(now_.AddHours(7)));
    EXPECT_EQ(PenguinRace::GetProcess(), 0);
    EXPECT_FALSE(PenguinRace::PrizeDue());
}

TEST_F(PenguinRaceTest, StoredValuesOutOfRangeAreClamped) {
    SettingsStoreManager::SetInt(PenguinRace::Process, 99);
    SettingsStoreManager::SetInt(PenguinRace::Penguins, 0);
    EXPECT_EQ(PenguinRace::GetProcess(), 7);
    EXPECT_EQ(PenguinRace::PrizeCoinsDue(), 0);  // no rivals: nothing to share
    // 80 is read as the starting 50, and 1000 / 50 gives the 20 coins; an unclamped 80 would give
    // 12.
    SettingsStoreManager::SetInt(PenguinRace::Penguins, 80);
    EXPECT_EQ(PenguinRace::PrizeCoinsDue(), 20);
    EXPECT_EQ(PenguinRace::CountdownText(engine::TimeSpan(0, 0, 30, 0)), "00:30:00");
    EXPECT_EQ(PenguinRace::CountdownText(engine::TimeSpan(0, 0, 0, -5)), "00:00:00");
}

}  // namespace
}  // namespace Manager
