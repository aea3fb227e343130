/*
 * Checks the plant event in four parts: the table of growth steps, the rule that opens or closes
 * an edition, the schedule that hands out reward bubbles over time, and the placing of bubbles on
 * screen. The opening rule and the schedule work on a save passed in by the test and keep flags
 * and times in the settings store. ApplyOpenRule runs first and marks a new edition, and
 * PrepareOpen then resets the progress for it. The schedule is brought up to date by Init before
 * bubbles are claimed from it.
 */
#include "features/plant/plant_event.h"

#include <gtest/gtest.h>

#include "../../core/core_test_support.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::SettingsStoreManager;
using engine::DateTime;

// Makes one growth step per water amount, with the same period in minutes and the same rewards in
// each. The single edition has number 1 and lasts seven days.
Config::PlantConfig Steps(std::initializer_list<int> waters, int time = 3, std::string props = "") {
    Config::PlantConfig config;
    for (int w : waters) {
        Config::PlantRewardConfigData row;
        row.water = w;
        row.time = time;
        row.num = "5;50";
        row.props = props;
        config.reward_config.push_back(row);
    }
    config.open_config.push_back(Config::PlantOpenConfigData{1, 0, 7, "Rose"});
    return config;
}

TEST(PlantTableTest, WalksTheGrowthSteps) {
    const Config::PlantConfig config = Steps({100, 200, 300});
    struct Case {
        int exp, stage, inside, water, row;
    };
    // Experience is a running total over the steps: 350 passes 100 and 200 and stands 50 into the
    // third. Exactly 100 already belongs to the next step with 0 inside. Past the total of 600 the
    // stage becomes 3 while the row stays at the last, so 700 reads as 100 of 300.
    for (const Case& c : {Case{350, 2, 50, 300, 2}, Case{700, 3, 100, 300, 2}, Case{100, 1, 0, 200, 1},
                          Case{99, 0, 99, 100, 0}, Case{600, 3, 0, 300, 2}}) {
        SCOPED_TRACE(c.exp);
        EXPECT_EQ(PlantTable::GetCurPlantRewardLevel(config, c.exp), c.stage);
        EXPECT_EQ(PlantTable::GetCurLevelExp(config, c.exp), std::make_pair(c.inside, c.water));
        // The result points into the configuration itself, so it must not outlive it.
        EXPECT_EQ(PlantTable::GetPlantRewardConfigData(config, c.exp), &config.reward_config[c.row]);
    }
    EXPECT_EQ(PlantTable::GetPlantRewardConfigData(Config::PlantConfig{}, 100), nullptr);
}

class PlantEventTest : public test_world::WorldTest {
protected:
    // The override is static and would otherwise carry over into the next test.
    void TearDown() override { engine::WallClock::ResetOverride(); }
    core_test::TempDataDir dir_;
    Common::Save save_;
};

TEST_F(PlantEventTest, OpensInsideTheEditionWindowOnly) {
    const Config::PlantConfig config = Steps({100});
    // 31 is the lowest level that opens the event; the closed cases below include 30.
    save_.curLevelId = 31;
    struct Case {
        DateTime now;
        bool open;
    };
    // The start day counts from midnight, and seven days later midnight is already outside: 1
    // January is open, 8 January closed.
    for (const Case& c : {Case{DateTime(2024, 1, 1, 0, 0, 0), true}, Case{DateTime(2024, 1, 7, 18, 0, 0), true},
                          Case{DateTime(2024, 1, 8, 0, 0, 0), false}, Case{DateTime(2023, 12, 31, 23, 0, 0), false}}) {
        engine::WallClock::SetOverride(c.now);
        EXPECT_EQ(PlantEvent::ApplyOpenRule(save_, config, 1, 20240101), c.open) << c.now.ToString();
    }
    auto window = PlantEvent::Window(1, 20240101, config);
    ASSERT_TRUE(window);
    EXPECT_EQ(PlantEvent::DaysLabel(static_cast<int>((window->end - DateTime(2024, 1, 7, 18, 0, 0)).TotalSeconds())),
              "0d 6h");
}

TEST_F(PlantEventTest, ClosedEventResetsTheProgress) {
    const Config::PlantConfig config = Steps({100});
    engine::WallClock::SetOverride(DateTime(2024, 1, 2, 10, 0, 0));
    struct Case {
        int plantConfig, plantData, level;
        Config::PlantConfig table;
    };
    // Each row fails for one reason: the switch is 0, the level is too low, the date does not
    // exist, the table is empty, or edition 2 is not in the table.
    for (const Case& c : {Case{0, 20240101, 40, config}, Case{1, 20240101, 30, config},
                          Case{1, 20241341, 40, config},  // no such date: stays closed
                          Case{1, 20240101, 40, Config::PlantConfig{}}, Case{2, 20240101, 40, config}}) {
        save_.curLevelId = c.level;
        // Written anew for each case, because the case before has already reset them.
        save_.plantExp = 500;
        save_.curPlantLevelId = 9;
        SettingsStoreManager::SetInt(PlantEvent::NewPlant, 1);
        EXPECT_FALSE(PlantEvent::ApplyOpenRule(save_, c.table, c.plantConfig, c.plantData));
        EXPECT_EQ(save_.plantExp, 100);
        EXPECT_EQ(save_.curPlantLevelId, 1);
        // The default of 1 makes a missing key fail here; the flag must really be stored as 0.
        EXPECT_EQ(SettingsStoreManager::GetInt(PlantEvent::NewPlant, 1), 0);
    }
}

TEST_F(PlantEventTest, AVisitBeforeTheStartMarksANewEdition) {
    const Config::PlantConfig config = Steps({100});
    save_.curLevelId = 40;
    SettingsStoreManager::SetInt(PlantEvent::NewPlant, 1);
    // The last visit lies before the start on 1 January, so the progress in the save belongs to an
    // earlier edition.
    SettingsStoreManager::SetDate(PlantEvent::LastPlantLogin, DateTime(2023, 12, 20));
    engine::WallClock::SetOverride(DateTime(2024, 1, 3, 9, 0, 0));
    EXPECT_TRUE(PlantEvent::ApplyOpenRule(save_, config, 1, 20240101));
    EXPECT_EQ(SettingsStoreManager::GetInt(PlantEvent::NewPlant, 1), 0);
    // Set after the opening rule has run, so the reset seen below is the work of PrepareOpen.
    save_.plantExp = 700;
    save_.plantStoreWater = 300;
    EXPECT_TRUE(PlantEvent::PrepareOpen(save_));
    EXPECT_EQ(save_.plantExp, 100);
    EXPECT_EQ(save_.plantStoreWater, 0);
    EXPECT_EQ(SettingsStoreManager::GetInt(PlantEvent::NewPlant, 0), 1);
}

class PlantRewardTest : public PlantEventTest {
protected:
    void SetUp() override { engine::Random::Seed(7); }
    DateTime now_ = DateTime(2024, 1, 3, 12, 0, 0);
};

TEST_F(PlantRewardTest, CatchUpFillsTheTimeAway) {
    const Config::PlantConfig config = Steps({100000}, 3);
    save_.plantCanClaimRewardInfos = {{1, 5}, {1, 50}};
    SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, now_.AddMinutes(-10));
    PlantRewardSchedule schedule(save_, config);
    schedule.Init(DateTime(2024, 1, 1), now_);
    // Ten minutes hold three whole periods of 3, so three bubbles join the two saved ones.
    EXPECT_EQ(schedule.CurCanClaimRewardCount(), 5);
    EXPECT_EQ(save_.plantCanClaimRewardInfos.size(), 5u);
    // The stored time moves by the 9 minutes used, not to the present. The minute left over counts
    // towards the next bubble, which is why 2 minutes remain.
    EXPECT_EQ(SettingsStoreManager::GetDate(PlantEvent::PlantRewardClaimTime, {}), now_.AddMinutes(-1));
    ASSERT_TRUE(schedule.CountdownEnd());
    EXPECT_EQ(*schedule.CountdownEnd() - now_, engine::TimeSpan(0, 0, 2, 0));
    EXPECT_FALSE(schedule.CollectShown());
}

TEST_F(PlantRewardTest, LongAbsenceFillsAllTenAndStopsTheCountdown) {
    const Config::PlantConfig config = Steps({100000}, 3);
    // Two hours are 40 periods, far more than the ten bubbles that fit.
    SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, now_.AddHours(-2));
    PlantRewardSchedule schedule(save_, config);
    schedule.Init(DateTime(2024, 1, 1), now_);
    EXPECT_EQ(schedule.CurCanClaimRewardCount(), 10);
    EXPECT_EQ(save_.plantCanClaimRewardInfos.size(), 10u);
    EXPECT_TRUE(schedule.CollectShown());
    EXPECT_FALSE(schedule.CountdownEnd());
    // A tap at ten restarts the countdown for the rest of the period.
    const Common::RewardInfo first = save_.plantCanClaimRewardInfos.front();
    int credited = 0;
    EXPECT_TRUE(schedule.Claim(first, now_, [&](const Common::RewardInfo&) { return ++credited > 0; }));
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(schedule.CurCanClaimRewardCount(), 9);
    EXPECT_FALSE(schedule.CollectShown());
    ASSERT_TRUE(schedule.CountdownEnd());
    EXPECT_GT(*schedule.CountdownEnd(), now_);
    EXPECT_LE(*schedule.CountdownEnd() - now_, engine::TimeSpan(0, 0, 3, 0));
}

TEST_F(PlantRewardTest, ABubbleStaysUntilItsRewardIsCredited) {
    const Config::PlantConfig config = Steps({100000}, 0);
    save_.plantCanClaimRewardInfos = {{1, 5}, {1, 50}};
    PlantRewardSchedule schedule(save_, config);
    schedule.Init(now_, now_);
    // The callback reports whether the reward was credited. The bubble goes once it returns true,
    // so a refused reward is not lost.
    EXPECT_FALSE(schedule.Claim({1, 5}, now_, [](const Common::RewardInfo&) { return false; }));
    EXPECT_EQ(save_.plantCanClaimRewardInfos.size(), 2u);
    EXPECT_TRUE(schedule.Claim({1, 5}, now_, [](const Common::RewardInfo&) { return true; }));
    EXPECT_EQ(save_.plantCanClaimRewardInfos, (std::vector<Common::RewardInfo>{{1, 50}}));
    // The callback would accept, but no such bubble exists, so the claim fails.
    EXPECT_FALSE(schedule.Claim({1, 999}, now_, [](const Common::RewardInfo&) { return true; }));
}

TEST_F(PlantRewardTest, CollectAllClaimsInOrderAndStartsAFullPeriod) {
    const Config::PlantConfig config = Steps({100000}, 3);
    SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, now_.AddHours(-5));
    PlantRewardSchedule schedule(save_, config);
    schedule.Init(now_, now_);
    // Copied before collecting, because CollectAll empties the list it is compared with.
    const auto saved = save_.plantCanClaimRewardInfos;
    std::vector<Common::RewardInfo> claimed;
    schedule.CollectAll(now_, [&](const Common::RewardInfo& info) {
        claimed.push_back(info);
        return true;
    });
    EXPECT_EQ(claimed, saved);
    EXPECT_TRUE(save_.plantCanClaimRewardInfos.empty());
    EXPECT_EQ(schedule.CurCanClaimRewardCount(), 0);
    EXPECT_EQ(*schedule.CountdownEnd() - now_, engine::TimeSpan(0, 0, 3, 0));
    // The end of each period brings one bubble, up to ten.
    for (int i = 1; i <= 12; ++i) schedule.ResetCountdown(now_.AddMinutes(3 * i));
    // Twelve periods have ended, but the last two find the list full and add nothing.
    EXPECT_EQ(schedule.CurCanClaimRewardCount(), 10);
    EXPECT_EQ(save_.plantCanClaimRewardInfos.size(), 10u);
    EXPECT_TRUE(schedule.CollectShown());
}

TEST_F(PlantRewardTest, AStepWithoutPropsMakesCoinBubblesOnly) {
    const Config::PlantConfig coins = Steps({100000}, 3);
    const Config::PlantConfig items = Steps({100000}, 3, "101;102");
    PlantRewardSchedule onlyCoins(save_, coins);
    for (int i = 0; i < 10; ++i) onlyCoins.GenerateOneRewardInfo();
    for (const auto& info : save_.plantCanClaimRewardInfos) {
        EXPECT_EQ(info.type, 1);
        EXPECT_TRUE(info.num == 5 || info.num == 50);
    }
    onlyCoins.GenerateOneRewardInfo();  // never more than ten
    // The size also shows that the loop over the coin bubbles did not pass on an empty list.
    EXPECT_EQ(save_.plantCanClaimRewardInfos.size(), 10u);
    save_.plantCanClaimRewardInfos.clear();
    PlantRewardSchedule mixed(save_, items);
    int props = 0;
    for (int round = 0; round < 20; ++round) {
        // Generation stops at ten, so without clearing, the later rounds would add nothing.
        save_.plantCanClaimRewardInfos.clear();
        for (int i = 0; i < 10; ++i) mixed.GenerateOneRewardInfo();
        for (const auto& info : save_.plantCanClaimRewardInfos)
            if (info.type != 1) {
                ++props;
                EXPECT_EQ(info.num, 1);
            }
    }
    EXPECT_GT(props, 0);
}

TEST(PlantBubblePlacementTest, PlacementEndsEvenWithoutRoom) {
    std::vector<PlantBubblePlacement::Point> placed;
    // After the first point, a box of 10 by 10 has no place 1000 away from it. The search must
    // give up and still return a point, or this loop would not end.
    for (int i = 0; i < 10; ++i) placed.push_back(PlantBubblePlacement::Place(placed, 1000.f, 0.f, 10.f, 0.f, 10.f));
    EXPECT_EQ(placed.size(), 10u);
    std::vector<PlantBubblePlacement::Point> roomy;
    // Nine points with a spacing of 100 block at most 9 * 40000 = 360000 of the 1000000 square
    // units, so there is still room for the tenth.
    for (int i = 0; i < 10; ++i) {
        auto p = PlantBubblePlacement::Place(roomy, 100.f, -500.f, 500.f, -500.f, 500.f);
        // Tested before the point joins the list, where it would collide with itself.
        EXPECT_TRUE(PlantBubblePlacement::IsFree(roomy, 100.f, p));
        roomy.push_back(p);
    }
}

}  // namespace
}  // namespace Manager
