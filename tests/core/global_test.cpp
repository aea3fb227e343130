/*
 * Checks the game's global state: what the two resets clear and what they keep, how the rewarded
 * ad helper behaves, some start values and the bubble colour table. The state is static and these
 * tests have no fixture to restore it, so a value set in one test is still there in the next.
 */
#include "core/global.h"

#include <gtest/gtest.h>

#include <string>

#include "core/constant.h"
#include "engine/base/log.h"
#include "tests/core/fake_services.h"

namespace {

using Common::Constant;
using Common::Global;

TEST(GlobalTest, ResetsKeepWhatTheyMustKeep) {
    Global::BattleData::GameMode = Common::GameMode::CollectCoins;
    Global::BattleData::levelId = 42;
    Global::BattleData::freeBomb = Global::BattleData::twoRocket = true;
    Global::BattleData::addSlot = Global::BattleData::addBall = true;
    // These two flags and levelId have to survive the reset, while the mode and the four flags
    // above go back to their defaults.
    Global::BattleData::isWowchallenge = Global::BattleData::isPenguinComeHome = true;
    Global::ResetBattleData();
    EXPECT_EQ(Global::BattleData::GameMode, Common::GameMode::Normal);
    EXPECT_FALSE(Global::BattleData::freeBomb || Global::BattleData::twoRocket || Global::BattleData::addSlot ||
                 Global::BattleData::addBall);
    EXPECT_EQ(Global::BattleData::levelId, 42);
    EXPECT_TRUE(Global::BattleData::isWowchallenge && Global::BattleData::isPenguinComeHome);

    Global::BattleResult::starCount = 3;
    Global::BattleResult::levelId = 9;
    Global::BattleResult::isPlayAmi = true;
    Global::ResetBattleResult();
    EXPECT_EQ(Global::BattleResult::starCount, 0);
    EXPECT_EQ(Global::BattleResult::levelId, 0);
    EXPECT_TRUE(Global::BattleResult::isPlayAmi);
    // The reset leaves this flag alone, so it is put back by hand for the tests that follow.
    Global::BattleResult::isPlayAmi = false;
}

TEST(GlobalTest, RewardAdsCommonMethod) {
    struct Case {
        const char* name;
        bool ready;
        bool withCallback;
        bool expectAd;
        bool expectTip;
    };
    const Case cases[] = {
        {"NotReady", false, true, false, true},
        {"Ready", true, true, true, false},
        {"ReadyWithoutCallback", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool paid = false;
        // Made anew for each case, so that an ad or a tip recorded in one case cannot satisfy the
        // next.
        testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
        testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;
        ads.fake.ready = c.ready;
        std::function<void()> callback;
        // In the third case the function stays empty: the ad is still shown, but nothing sets
        // paid.
        if (c.withCallback) callback = [&] { paid = true; };
        Global::RewardAdsCommonMethod(callback, {});
        // Compares the whole list, so a second ad or one of another type would fail as well.
        const bool adShown = ads.fake.shown == std::vector<Common::AdRewardType>{Common::AdRewardType::GetMoney};
        const std::string tip = toasts.fake.texts.empty() ? "" : toasts.fake.texts.back();
        EXPECT_EQ(adShown, c.expectAd);
        EXPECT_EQ(paid, c.expectAd && c.withCallback);
        EXPECT_EQ(tip, c.expectTip ? "The Ad is loading. Please try again later." : "");
    }
    // Without an ad service at all it behaves as "not ready".
    bool paid = false;
    // The fakes ended with the loop body, so neither service is provided by this test any more.
    Global::RewardAdsCommonMethod([&] { paid = true; }, {});
    EXPECT_FALSE(paid);
}

TEST(GlobalTest, ProcessStartValues) {
    EXPECT_EQ(Global::Misc::firstHarvestFlowerId, -1);
    EXPECT_EQ(Global::BattleData::dateInfo, engine::DateTime::MinValue());
    EXPECT_TRUE(Global::Object::battle.Id().IsNull());
    // Checked while compiling, so changing either constant stops the build and not just this test.
    static_assert(Constant::GamePlayConfig::MaxLevel == 5500);
    static_assert(Constant::GamePlayConfig::HealthRestorationInterval == 1200);
}

TEST(GlobalTest, BubbleColorsCoverEveryColourAndOutOfRangeIsSafe) {
    auto map = Common::BubbleColorMap::Default();
    // Eight colours give the indices 0 to 7. Index 4 returns its own entry, and 8 is the first one
    // out of range, which gives white and an error in the log.
    EXPECT_EQ(map.bubbleColors.size(), 8u);
    EXPECT_EQ(map.GetBubbleColor(4), map.bubbleColors[4]);
    engine::ScopedLogCapture log;
    EXPECT_EQ(map.GetBubbleColor(8), engine::Color::White());
    EXPECT_TRUE(log.Contains("no colour", engine::LogLevel::Error));
}

}  // namespace
