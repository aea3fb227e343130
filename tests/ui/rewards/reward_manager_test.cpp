/*
 * Checks how a reward record turns into credited counters, analytics events, a written save and
 * flights on screen. GetReward credits one code and reports which slot has coins or an item to
 * fly; Claim does this for a whole record, logs it, writes the save and starts the flights;
 * DoubleClaim puts a rewarded ad before a doubled claim. The fixture provides the scene objects
 * and services these reach for, with 1000 coins in the save. Credits can be read as soon as Claim
 * returns, but flights and their callbacks need stepped frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/global.h"
#include "core/services.h"
#include "engine/loop/headless.h"
#include "engine/ui/text.h"
#include "platform/analytics.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/ami.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Common::RewardManager;
using Common::RewardType;
using Config::RewardData;

RewardData Record(int id, std::vector<std::pair<int, int>> slots) {
    RewardData data;
    data.id = id;
    // Slots are numbered from 1, so list index 0 goes to slot 1. Each pair is a code and an
    // amount: {{1, 100}, {101, 2}} puts 100 of code 1 in slot 1 and 2 of code 101 in slot 2.
    for (size_t i = 0; i < slots.size(); ++i) data.SetSlot(static_cast<int>(i) + 1, slots[i].first, slots[i].second);
    return data;
}

// A scene with an Ami, a five-slot pop-up with its bag and the main menu's coin label.
class RewardFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        Global::Config::save.coin = 1000;
        platform::Analytics::Clear();
        auto& amiObject = engine::GameObject::Create("Ami");
        ami = &amiObject.AddComponent<Common::Ami>();
        auto& popup = engine::GameObject::Create("RewardPanel");
        auto& panel = popup.AddComponent<UI::Panel::RewardPanel>();
        for (int i = 0; i < 5; ++i) {
            slots.push_back(&engine::GameObject::Create("Item" + std::to_string(i), &popup));
            // Filled in the same order as slots, so slots[i] is the object behind rewardList[i];
            // tests use this to see which icon a claim has hidden.
            panel.rewardList.push_back(&slots.back()->AddComponent<UI::RewardItem>());
        }
        bag = &engine::GameObject::Create("Bag", &popup);
        panel.bag = bag;
        auto& coinObject = engine::GameObject::Create("CoinText");
        coinText = &coinObject.AddComponent<engine::Text>();
        coinText->SetText("1000");
        // menuScope has registered menu since construction, so filling in the field is enough and
        // nothing is registered again.
        menu.coinText = coinText;
    }

    int Events() const { return static_cast<int>(platform::Analytics::Events().size()); }

    // Declared before the engine, so the data directory exists before the engine is built and
    // outlives it.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    Common::Ami* ami = nullptr;
    std::vector<engine::GameObject*> slots;
    engine::GameObject* bag = nullptr;
    engine::Text* coinText = nullptr;
    // The main menu's coin label and the sign-in panel's targets.
    struct Menu final : UI::IMainMenuTargets {
        engine::Text* coinText = nullptr;
        engine::Text* MainCoinText() override { return coinText; }
    };
    struct DailyBonus final : UI::IDailyBonusTargets {
        // Both targets stay null until a test of the sign-in panel sets them.
        engine::Text* coinText = nullptr;
        engine::GameObject* bag = nullptr;
        engine::Text* CoinText() override { return coinText; }
        engine::GameObject* Bag() override { return bag; }
    };
    Menu menu;
    DailyBonus dailyBonus;
    // The scopes come after the objects they register, so they are destroyed first and no service
    // outlives its object.
    Common::Services::Scope<UI::IMainMenuTargets> menuScope{menu};
    Common::Services::Scope<UI::IDailyBonusTargets> bonusScope{dailyBonus};
};

struct CodeCase {
    int code;
    int number;
    int ratio;
    // A pointer to member lets one loop read a different counter of the save for each row.
    int Common::Save::*counter;  // null: no counter moves
    int added;
    bool flies;
};

TEST_F(RewardFixture, EachCodeCreditsItsCounterTimesTheRatio) {
    using S = Common::Save;
    // Code 1 pays coins and reports no item flight; 101 to 107 each raise one item counter and
    // fly; 1000 flies without moving a counter. The codes 0, 50, 108 and -4 still succeed but
    // credit and fly nothing. The amount added is number times ratio, so 4 of code 107 at ratio 2
    // add 8.
    const CodeCase cases[] = {
        {1, 100, 2, &S::coin, 200, false},
        {101, 2, 2, &S::rocketItemCount, 4, true},
        {102, 3, 1, &S::lightningCount, 3, true},
        {103, 1, 2, &S::laserCount, 2, true},
        {104, 5, 1, &S::universalColorCount, 5, true},
        {105, 1, 1, &S::laserAssitCount, 1, true},
        {106, 2, 1, &S::roketAssistCount, 2, true},
        {107, 4, 2, &S::addBallCount, 8, true},
        {1000, 3, 1, nullptr, 0, true},
        {0, 9, 1, nullptr, 0, false},
        {50, 9, 1, nullptr, 0, false},
        {108, 9, 1, nullptr, 0, false},
        {-4, 9, 1, nullptr, 0, false},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Global::Config::save = Common::Save{};
        const Common::Save before = Global::Config::save;
        // The last argument is the slot index. It comes back as coinIndex or flyIndex, and -1
        // there means that the slot has nothing of that kind.
        auto result = RewardManager::GetReward(c.code, c.number, c.ratio, 3);
        ASSERT_TRUE(result);
        if (c.counter) {
            EXPECT_EQ(Global::Config::save.*c.counter - before.*c.counter, c.added);
        }
        // Compares the whole save as text, so a row without a counter proves that nothing else in
        // the save moved either.
        EXPECT_EQ(Global::Config::save.ToText() == before.ToText(), c.counter == nullptr);
        const bool coin = c.code == 1;
        EXPECT_EQ(result->coins, coin ? c.added : 0);
        EXPECT_EQ(result->coinIndex, coin ? 3 : -1);
        EXPECT_EQ(result->flyIndex, c.flies ? 3 : -1);
    }
}

TEST_F(RewardFixture, SeedsAndFertiliserGoToTheBagAndMerge) {
    auto& bagItems = Global::Config::save.bagItems;
    // The bag already holds two of seed 5. Code 1005 stands for that seed, so its one piece must
    // raise the entry to 3 and not add a second entry.
    bagItems = {Common::BagItemData{5, Common::BagItemData::kSeed, 2, 0}};
    ASSERT_TRUE(RewardManager::GetReward(1005, 1, 1, 0));
    ASSERT_TRUE(RewardManager::GetReward(1011, 1, 2, 0));
    ASSERT_TRUE(RewardManager::GetReward(1012, 1, 1, 0));
    // 999 gives three pieces of an item with id 1 and type 2, apart from the seeds, whose id is
    // the code minus 1000.
    ASSERT_TRUE(RewardManager::GetReward(999, 3, 1, 0));
    auto find = [&](int id, int type) -> int {
        for (const auto& item : bagItems)
            if (item.id == id && item.itemType == type) return item.number;
        // -1 tells a missing entry from one that holds nothing.
        return -1;
    };
    EXPECT_EQ(find(5, 1), 3);
    EXPECT_EQ(find(11, 1), 2);
    EXPECT_EQ(find(12, 1), 1);
    EXPECT_EQ(find(1, 2), 3);
}

TEST_F(RewardFixture, HugeAmountsStopAtTheCounterBound) {
    Global::Config::save.coin = 2'000'000'000;
    // 2,000,000,000 times 2 is past the int range before it is even added to the coins, so the
    // product must be bounded as well as the sum.
    auto result = RewardManager::GetReward(1, 2'000'000'000, 2, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(Global::Config::save.coin, std::numeric_limits<int>::max());
}

TEST_F(RewardFixture, EventNamesBySourceAndDoubling) {
    struct Case {
        RewardType type;
        int ratio;
        std::optional<std::string> name;
    };
    // A ratio above 1 counts as doubled, so 3 also gives DoubleClaim, while 0 gives a plain Claim.
    // DailyBonus and DailyTask share the prefix "Daily"; Garden and a value outside the listed
    // sources have no event name.
    const Case cases[] = {
        {RewardType::StageRewards, 1, "Stage_Claim_3"},     {RewardType::StageRewards, 2, "Stage_DoubleClaim_3"},
        {RewardType::DailyBonus, 1, "Daily_Claim_3"},       {RewardType::DailyTask, 2, "Daily_DoubleClaim_3"},
        {RewardType::LuckyWheel, 1, "Wheel_Claim_3"},       {RewardType::DailyCoins, 2, "DailyCoins_DoubleClaim_3"},
        {RewardType::Shop, 1, "Shop_Claim_3"},              {RewardType::Plant, 1, "Plant_Claim_3"},
        {RewardType::CollectBubbles, 3, "CollectBubbles_DoubleClaim_3"},
        {RewardType::PenguinRace, 0, "PenguinRace_Claim_3"}, {RewardType::Garden, 1, std::nullopt},
        {static_cast<RewardType>(10), 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RewardManager::EventName(c.type, c.ratio, 3), c.name);
}

TEST_F(RewardFixture, DoubledStageClaimCreditsFliesLogsAndWrites) {
    int calls = 0;
    // Read beforehand, so the test does not depend on how many rockets a new save starts with.
    const int rockets = Global::Config::save.rocketItemCount;
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::StageRewards, Record(3, {{1, 100}, {101, 2}}), 2,
                                                [&] { ++calls; }));
    EXPECT_EQ(Global::Config::save.coin, 1200);
    EXPECT_EQ(Global::Config::save.rocketItemCount, rockets + 4);
    // For stage rewards the record's id is kept as the last stage received.
    EXPECT_EQ(Global::Config::save.receivedStageRewardsIndex, 3);
    EXPECT_TRUE(platform::Analytics::LastEvent("Stage_DoubleClaim_3"));
    EXPECT_EQ(Events(), 1);
    EXPECT_FALSE(slots[0]->IsActiveSelf());  // coin source
    EXPECT_FALSE(slots[1]->IsActiveSelf());  // rocket icon
    EXPECT_TRUE(slots[2]->IsActiveSelf());
    // Read back from disk before a frame has run: the claim is stored before its flights end, and
    // the callback is still to come.
    EXPECT_EQ(Common::Save::LoadSaveData().coin, 1200);
    EXPECT_EQ(calls, 0);
    eng.Step(60 * 3);
    EXPECT_EQ(calls, 2);  // once after the count-up, once after the item flight
    EXPECT_EQ(coinText->GetText(), "1200");
}

TEST_F(RewardFixture, DailyTaskMarksEveryTaskWithTheId) {
    // Two of the three tasks share id 4. Both must be marked, so the search may not stop at the
    // first match.
    Global::Config::save.dailyTaskInfoList = {{4, 0, 0}, {5, 0, 0}, {4, 2, 0}};
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::DailyTask, Record(4, {{101, 1}}), 1, {}));
    const auto& tasks = Global::Config::save.dailyTaskInfoList;
    EXPECT_EQ(tasks[0].isClaim, 1);
    EXPECT_EQ(tasks[1].isClaim, 0);
    EXPECT_EQ(tasks[2].isClaim, 1);
    EXPECT_TRUE(platform::Analytics::LastEvent("Daily_Claim_4"));
}

TEST_F(RewardFixture, RefusedRecordsCreditNothing) {
    struct Case {
        const char* name;
        RewardType type;
        RewardData data;
    };
    // The first record starts with a valid coin slot and fails on the second one. That the coins
    // still stand at 1000 shows the whole record is checked before anything is credited.
    const Case cases[] = {
        {"code beyond the table", RewardType::DailyCoins, Record(1, {{1, 100}, {1013, 1}})},
        {"source beyond the table", static_cast<RewardType>(12), Record(1, {{1, 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        EXPECT_FALSE(RewardManager::Instance().Claim(c.type, c.data, 1, [&] { ++calls; }));
        eng.Step(60 * 3);
        EXPECT_EQ(Global::Config::save.coin, 1000);
        EXPECT_EQ(Events(), 0);
        EXPECT_EQ(calls, 0);
        // Not even an unchanged save may be written for a refused record.
        EXPECT_FALSE(std::filesystem::exists(dir.SaveFile()));
        EXPECT_TRUE(slots[0]->IsActiveSelf());
    }
}

TEST_F(RewardFixture, PlantWritesAndReturnsWithoutFlightOrCallback) {
    int calls = 0;
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::Plant, Record(2, {{1, 50}}), 1, [&] { ++calls; }));
    EXPECT_EQ(Common::Save::LoadSaveData().coin, 1050);
    eng.Step(60 * 3);
    // Plant claims never call back, so their caller must carry on from the return value instead of
    // waiting.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(slots[0]->IsActiveSelf());
}

TEST_F(RewardFixture, GardenLogsNothingAndAClaimWithoutFlightsStillCloses) {
    int calls = 0;
    // Code 50 credits and flies nothing, so no animation could end and report. The callback
    // therefore runs inside Claim, with no frame stepped, and a caller that closes on it is not
    // left waiting.
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::Garden, Record(1, {{50, 1}}), 1, [&] { ++calls; }));
    EXPECT_EQ(Events(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(RewardFixture, CoinsOnlyInALaterSlotStillFly) {
    int calls = 0;
    // The three empty slots must not end the search: the coins are in the fourth, so the flight
    // starts at slots[3]. One flight means one callback, and 1000 + 30 gives the label's 1030.
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::DailyCoins, Record(1, {{0, 0}, {0, 0}, {0, 0}, {1, 30}}), 1,
                                                [&] { ++calls; }));
    EXPECT_FALSE(slots[3]->IsActiveSelf());
    eng.Step(60 * 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(coinText->GetText(), "1030");
}

TEST_F(RewardFixture, DoubleClaimGrantsOnlyWhenTheAdPays) {
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    // Holds the ad's payout back in pending, so the state between showing the ad and being paid
    // can be checked.
    ads.fake.payAtOnce = false;
    RewardManager::Instance().DoubleClaim(RewardType::DailyCoins, Record(7, {{1, 40}}), {});
    EXPECT_EQ(Global::Config::save.coin, 1000);
    ASSERT_EQ(ads.fake.pending.size(), 1u);
    EXPECT_EQ(ads.fake.shown, std::vector<Common::AdRewardType>{Common::AdRewardType::DoubleReward});
    // Plays the part of the ad paying out. 40 coins at ratio 2 make 80, hence 1080.
    ads.fake.pending[0]();
    EXPECT_EQ(Global::Config::save.coin, 1080);
    EXPECT_TRUE(platform::Analytics::LastEvent("DailyCoins_DoubleClaim_7"));
}

TEST_F(RewardFixture, DailyBonusFliesEachPairToTheSignInPanel) {
    auto& panel = engine::GameObject::Create("DailyBonus");
    auto& signBag = engine::GameObject::Create("Bag", &panel);
    auto& label = engine::GameObject::Create("Coins", &panel).AddComponent<engine::Text>();
    // Starts at 0 although the save holds 1000. The end value of 1010 shows that the count-up runs
    // to the saved total, not to the label's number plus the 10 credited.
    label.SetText("0");
    dailyBonus.bag = &signBag;
    dailyBonus.coinText = &label;
    auto& coinIcon = engine::GameObject::Create("CoinIcon", &panel);
    auto& rocketIcon = engine::GameObject::Create("RocketIcon", &panel);
    int calls = 0;
    // The last argument maps each code to the icon its flight starts from, in place of the
    // pop-up's slots.
    ASSERT_TRUE(RewardManager::Instance().Claim(RewardType::DailyBonus, Record(2, {{1, 10}, {101, 1}}), 1,
                                                [&] { ++calls; }, {{1, &coinIcon}, {101, &rocketIcon}}));
    EXPECT_TRUE(slots[0]->IsActiveSelf());  // the pop-up is not involved
    eng.Step(60 * 3);
    // One call for the coin flight and one for the rocket, as with the pop-up.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(label.GetText(), "1010");
}

}  // namespace
