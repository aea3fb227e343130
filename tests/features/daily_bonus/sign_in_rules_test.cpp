#include "features/daily_bonus/sign_in_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/daily_tables.h"
#include "core/settings_store_manager.h"
#include "engine/base/kv_store.h"
#include "tests/support/test_world.h"

namespace Daily {
namespace {

using engine::DateTime;
using Store = Common::SettingsStoreManager;

class SignInTest : public test_world::WorldTest {
protected:
    static constexpr size_t kRows = 7;
};

// Claims by date across a week and its restart: each step opens the calendar on a date and
// tries to claim the cell it offers (or a given cell).
TEST_F(SignInTest, ClaimsByDateAcrossAWeekAndItsRestart) {
    struct Step {
        DateTime day;
        int offered;  // the cell the calendar offers that day, -1 none
        bool claim;
    };
    const std::vector<Step> steps = {
        {DateTime(2024, 1, 1, 9), 0, true},    // first start ever: cell 0
        {DateTime(2024, 1, 1, 22), -1, false}, // same date: nothing
        {DateTime(2024, 1, 4, 8), 1, true},    // Monday then Thursday: cells 0 and 1
        {DateTime(2024, 1, 5), 2, true},
        {DateTime(2024, 1, 6), 3, true},
        {DateTime(2024, 1, 7), 4, true},
        {DateTime(2024, 1, 8), 5, true},
        {DateTime(2024, 1, 9), 6, true},
        {DateTime(2024, 1, 9, 23, 59), -1, false},  // all seven locked the same day
        {DateTime(2024, 1, 10), 0, true},           // next date: a new cycle
        {DateTime(2024, 1, 11), 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.day.ToIsoString());
        const SignInState state = BeginSignInDay(s.day);
        EXPECT_EQ(ClaimableCell(state, s.day, kRows), s.offered);
        EXPECT_EQ(CanReceiveRewards(state, s.day), s.offered >= 0);
        if (s.claim) {
            EXPECT_TRUE(SignCell(s.offered, s.day, kRows));
        }
    }
}

TEST_F(SignInTest, ADayPaysOnceWhateverOrderThePlainClaimAndALateAdComeIn) {
    const DateTime day(2024, 3, 2, 12);
    BeginSignInDay(day);
    EXPECT_TRUE(SignCell(0, day, kRows));          // the plain claim
    EXPECT_FALSE(SignCell(0, day.AddHours(1), kRows));  // the ad's reward arrives later
    EXPECT_EQ(Store::GetSignNum(), 1);
    // The next day only that day's cell pays, not a cell bound earlier.
    const DateTime next = day.AddDays(1);
    EXPECT_FALSE(SignCell(0, next, kRows));
    EXPECT_FALSE(SignCell(2, next, kRows));
    EXPECT_TRUE(SignCell(1, next, kRows));
    EXPECT_EQ(Store::GetSignNum(), 2);
}

TEST_F(SignInTest, StoredValuesOutOfRangeAreClampedAndAShortTableOffersNothing) {
    Store::SetSignNum(42);
    Store::SetString(Store::SignData, "garbage");
    const SignInState read = ReadSignIn();
    EXPECT_EQ(read.signNum, 7);
    EXPECT_EQ(read.signData, DateTime::MinValue());
    // A complete cycle on a later date restarts.
    EXPECT_EQ(BeginSignInDay(DateTime(2024, 1, 1)).signNum, 0);
    Store::SetSignNum(-3);
    EXPECT_EQ(ReadSignIn().signNum, 0);
    EXPECT_EQ(ClaimableCell(ReadSignIn(), DateTime(2024, 1, 1), 6), -1);
    EXPECT_FALSE(SignCell(0, DateTime(2024, 1, 1), 6));

    std::vector<Config::RewardData> table(6);
    Config::CheckDailyBonus(table);
    EXPECT_TRUE(table.empty());
    std::vector<Config::RewardData> full(7);
    Config::CheckDailyBonus(full);
    EXPECT_EQ(full.size(), 7u);
}

}  // namespace
}  // namespace Daily
