/*
 * Drives the garden's flower pots through the headless fixture and checks what a player would see
 * and what ends up in the save: pot states, captions, sprites, bag counts and logged errors. A
 * case first fills the global save, and at times the pot table, then calls OpenGarden, because the
 * pots are built from the save as it stands at that moment. After that it acts through Click or by
 * calling StateChange or Planting on a pot. Animations move on with StepSeconds, while growth
 * depends on the wall clock. A case that needs a second screen destroys the first and steps a
 * frame before it opens another.
 */
#include <set>

#include "engine/base/random.h"
#include "garden/garden_rules.h"
#include "tests/garden/garden_fixture.h"

namespace garden_test {
namespace {

class FlowerPotTest : public GardenFixture {
protected:
    // Replaces the rows of the global pot table with the given pairs of id and unlock level. The
    // tests call it before OpenGarden, so that the pots are built against these levels. The
    // fixture loads the table afresh in SetUp and empties it in TearDown, so the change does not
    // reach the next test.
    void SetPots(std::vector<std::pair<int, int>> idAndLevel) {
        auto& pots = Global::Config::nurturingConfigTable.flowerPotDataList;
        pots.clear();
        for (auto [id, level] : idAndLevel) pots.push_back({id, level});
    }
};

// Pins the edge of the unlock rule: a pot with unlock level 8 is still locked while the current
// level is 8 and opens at 9, so the comparison is strict.
TEST_F(FlowerPotTest, LockedAtItsUnlockLevelAndOpenOneAbove) {
    struct Case { int curLevel; FlowerPotState state; const char* label; };
    const Case cases[] = {{8, FlowerPotState::Lock, "Unlock after lv8"}, {9, FlowerPotState::Empty, ""}};
    for (const Case& c : cases) {
        // The other five rows sit at 100, far above both levels, so pot 0 is the one whose state
        // differs between the two rounds.
        SetPots({{1, 8}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 100}});
        Global::Config::save.curLevelId = c.curLevel;
        OpenGarden();
        FlowerPot& pot = Pot(0);
        EXPECT_EQ(pot.potState, c.state) << c.curLevel;
        EXPECT_EQ(pot.text->GetText(), c.label) << c.curLevel;
        EXPECT_EQ(pot.locked->IsActiveSelf(), c.state == FlowerPotState::Lock);
        // A pot takes its state when it is built, so the next level needs a new screen, and the
        // old one has to be gone before that.
        engine::Destroy(screen->GetGameObject());
        eng.Step();
    }
}

// At level 3 the unlock levels 5, 10 and 20 are all ahead. Pot 0 at level 5 is the nearest and
// reads "Lock", while those behind it read "UnLock". The caption therefore depends on a pot's
// place in the queue, not just on its being locked.
TEST_F(FlowerPotTest, OnlyTheNextPotToOpenLeadsToALevelTheLaterOnesShowTheHint) {
    SetPots({{1, 5}, {2, 10}, {3, 20}, {4, 20}, {5, 20}, {6, 20}});
    Global::Config::save.curLevelId = 3;
    OpenGarden();
    EXPECT_EQ(Caption(Pot(0)), "Lock");
    EXPECT_EQ(Caption(Pot(1)), "UnLock");
    EXPECT_EQ(Caption(Pot(2)), "UnLock");
    EXPECT_FLOAT_EQ(screen->tip->Alpha(), 0.f);
    // A later pot raises the tip and leaves the garden open. The tip is fully visible straight
    // after the click and has faded out again 2.7 seconds later.
    Click(Pot(1).stateBtn);
    EXPECT_FLOAT_EQ(screen->tip->Alpha(), 1.f);
    StepSeconds(2.7);
    EXPECT_FLOAT_EQ(screen->tip->Alpha(), 0.f);
    // The next pot closes the garden on its way to the level.
    Click(Pot(0).stateBtn);
    EXPECT_FALSE(screen->GetGameObject().IsActiveSelf());
}

TEST_F(FlowerPotTest, BloomsByWallTimeOnlyOnceTheWholeGrowingTimeHasPassed) {
    // Daisy grows for 30 minutes.
    struct Case { double minutesAgo; FlowerPotState state; };
    for (const Case& c : {Case{30.0, FlowerPotState::Bloom}, Case{29.5, FlowerPotState::Seed}}) {
        // Without this the 30-minute planting of the first round would still be in the save next
        // to the new one for the same pot.
        Global::Config::save.plantingList.clear();
        Plant(1, 1, kNow.AddMinutes(-c.minutesAgo));
        OpenGarden();
        EXPECT_EQ(Pot(0).potState, c.state) << c.minutesAgo;
        engine::Destroy(screen->GetGameObject());
        eng.Step();
    }
    EXPECT_TRUE(IsBloom(kNow.AddMinutes(-30), 30));
    // 29 * 60 + 30 is 1770 seconds, 30 short of the 1800 the flower needs. Rounding the age up to
    // whole minutes would make this fail.
    EXPECT_FALSE(IsBloom(kNow.AddSeconds(-29 * 60 - 30), 30));
}

// A planting time that does not parse must cost the player neither the flower nor the pot: the
// error is logged, the pot comes up as Seed and growth starts from now.
TEST_F(FlowerPotTest, AnUnreadablePlantingTimeIsLoggedAndCountsAsPlantedNow) {
    Common::PlantingData bad;
    bad.id = 1;
    bad.flowerId = 1;
    bad.flowerState = 2;
    bad.plantingTime = "yesterday-ish";
    Global::Config::save.plantingList.push_back(bad);
    engine::ScopedLogCapture log;
    OpenGarden();
    EXPECT_TRUE(log.Contains("cannot be read", engine::LogLevel::Error));
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Seed);
    // The replacement time has to be stored in the save too. If it were used for this screen
    // alone, every reopening would start the 30 minutes again and the flower would never bloom.
    EXPECT_EQ(Global::Config::save.plantingList[0].plantingTime, kNow.ToString());
    // Thirty minutes on, a rebuilt pot blooms.
    engine::WallClock::Advance(engine::TimeSpan(0, 0, 30, 0));
    engine::Destroy(screen->GetGameObject());
    eng.Step();
    OpenGarden();
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Bloom);
}

// Flower 42 has no row in the table, so the pot has nothing to grow. It comes up Empty with an
// error in the log instead of blocking the slot.
TEST_F(FlowerPotTest, APlantingOfAFlowerWithoutARowIsSkippedAndThePotCanBePlantedAgain) {
    Plant(1, 42, kNow);
    engine::ScopedLogCapture log;
    OpenGarden();
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Empty);
    EXPECT_TRUE(log.Contains("no row", engine::LogLevel::Error));
    Pot(0).Planting(2);
    // Exactly one entry: the one for flower 42 must not remain beside the new planting of the same
    // pot.
    ASSERT_EQ(Global::Config::save.plantingList.size(), 1u);
    EXPECT_EQ(Global::Config::save.plantingList[0].flowerId, 2);
}

TEST_F(FlowerPotTest, RandomSeedsDrawTheirFlowerFromTheSeededGenerator) {
    std::set<int> ordinary, rare;
    // A fixed seed makes the 400 rounds repeatable, and there are enough of them for each flower
    // in both ranges to turn up. The sets then show the exact ranges, 1 to 7 and 7 to 9, with
    // flower 7 in both.
    engine::Random::Seed(7);
    for (int i = 0; i < 400; ++i) {
        ordinary.insert(ResolveRandomSeed(kRandomOrdinarySeed));
        rare.insert(ResolveRandomSeed(kRandomRareSeed));
    }
    EXPECT_EQ(ordinary, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rare, (std::set<int>{7, 8, 9}));
    // An id that is not one of the two random seeds comes back unchanged.
    EXPECT_EQ(ResolveRandomSeed(4), 4);
    // Seeding twice with the same number must repeat the draw, which shows that the result depends
    // on the engine's generator alone.
    engine::Random::Seed(99);
    const int first = ResolveRandomSeed(kRandomOrdinarySeed);
    engine::Random::Seed(99);
    EXPECT_EQ(ResolveRandomSeed(kRandomOrdinarySeed), first);
}

// The drawn flower has to be in the save file by the time the click returns. If the file still
// held the random seed, a reload could draw a different flower from the one the player was given.
TEST_F(FlowerPotTest, ARandomSeedRipenedWithFertiliserIsStoredAsItsFlowerBeforeTheSaveIsWritten) {
    Global::Config::save.bagItems.push_back({1, BagItemData::kFertilizer, 1, 0});
    Plant(1, kRandomOrdinarySeed, kNow);
    OpenGarden();
    ASSERT_EQ(Caption(Pot(0)), "* 1");
    engine::Random::Seed(3);
    Click(Pot(0).stateBtn);
    // Read before any time is stepped, so the draw belongs to the click and not to the end of the
    // feed animation that follows.
    const int drawn = Global::Config::save.plantingList.at(0).flowerId;
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 7);
    const std::string file = dir.ReadSaveText();
    EXPECT_NE(file.find("\"flowerId\": " + std::to_string(drawn)), std::string::npos);
    // The last fertiliser leaves the bag.
    EXPECT_TRUE(Global::Config::save.bagItems.empty());
    StepSeconds(1.3);
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    EXPECT_EQ(Pot(0).flowerId, drawn);
    Click(Pot(0).stateBtn);
    // The guide list is indexed by flower id minus one, so a drawn flower 4 is counted at index 3.
    EXPECT_EQ(Global::Config::save.gardenGuideList.at(static_cast<size_t>(drawn - 1)).owendNumber, 1);
}

// The bag holds a fertiliser with id 5, for which the table has no row. The click logs an error
// and must leave both the bag and the pot as they were.
TEST_F(FlowerPotTest, FertiliserWithoutATableRowIsNotSpent) {
    Global::Config::save.bagItems.push_back({5, BagItemData::kFertilizer, 1, 0});
    Plant(1, 1, kNow);
    OpenGarden();
    engine::ScopedLogCapture log;
    Click(Pot(0).stateBtn);
    EXPECT_EQ(Count(5, BagItemData::kFertilizer), 1);
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Seed);
    EXPECT_TRUE(log.Contains("Error Config"));
}

TEST_F(FlowerPotTest, FertilisingTakesTheFertiliserNotTheSeedOfTheSameId) {
    // Seed and fertiliser share id 1 and the seed comes first, so a lookup by id alone would take
    // a seed. Both id and type have to match.
    Global::Config::save.bagItems = {{1, BagItemData::kSeed, 2, 0}, {1, BagItemData::kFertilizer, 1, 0}};
    Plant(1, 2, kNow);
    OpenGarden();
    Click(Pot(0).stateBtn);
    EXPECT_EQ(Count(1, BagItemData::kSeed), 2);
    EXPECT_EQ(Count(1, BagItemData::kFertilizer), 0);
}

TEST_F(FlowerPotTest, WithoutFertiliserTheFeedButtonWaitsForAPaidAd) {
    Plant(1, 1, kNow);
    OpenGarden();
    ASSERT_EQ(Caption(Pot(0)), "Feed");
    EXPECT_TRUE(Pot(0).stateBtnAdsIcon->IsActiveSelf());
    Click(Pot(0).stateBtn);  // no ad ready: nothing
    EXPECT_TRUE(ads.shown.empty());
    ads.ready = true;
    // Holds the reward back in ads.pending, so the test can look at the save between the showing
    // of the ad and its payment.
    ads.payAtOnce = false;
    Click(Pot(0).stateBtn);
    ASSERT_EQ(ads.shown, std::vector<Common::AdRewardType>{Common::AdRewardType::GetPowerBubble});
    // Showing the ad is not enough: the stored state stays 2, growing, and moves to 3, in bloom,
    // once the reward callback runs.
    EXPECT_EQ(Global::Config::save.plantingList[0].flowerState, 2);
    ads.pending.at(0)();
    EXPECT_EQ(Global::Config::save.plantingList[0].flowerState, 3);
    EXPECT_TRUE(platform::Analytics::LastEvent("Speed_Up_1").has_value());
}

TEST_F(FlowerPotTest, TheFeedHintStaysOnEveryStateUntilThePotsFirstFeed) {
    Global::Config::save.bagItems = {{1, BagItemData::kFertilizer, 1, 0}};
    Plant(1, 1, kNow);
    OpenGarden();
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Seed);
    ASSERT_EQ(Pot(1).potState, FlowerPotState::Lock);
    EXPECT_TRUE(Pot(0).feed->IsActiveSelf());
    EXPECT_TRUE(Pot(1).feed->IsActiveSelf());
    Click(Pot(0).stateBtn);
    EXPECT_TRUE(Pot(0).feed->IsActiveSelf()) << "it goes with the end of the feed animation";
    StepSeconds(1.3);
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    EXPECT_FALSE(Pot(0).feed->IsActiveSelf());
    Click(Pot(0).stateBtn);
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Empty);
    // The pot is Empty again and the hint stays off, so it depends on this pot having been fed and
    // not on its present state. Pot 1, never fed, keeps its own.
    EXPECT_FALSE(Pot(0).feed->IsActiveSelf());
    EXPECT_TRUE(Pot(1).feed->IsActiveSelf());
}

TEST_F(FlowerPotTest, AStateOutsideTheFourIsLoggedAndLeavesThePotAsItWas) {
    Plant(1, 1, kNow);
    OpenGarden();
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Seed);
    const std::string caption = Caption(Pot(0));
    // The button's listeners are counted as well, because a refused change that had already added
    // or removed a handler would not show in the state or caption.
    const size_t handlers = Pot(0).stateBtn->onClick.ListenerCount();
    // The four states run from 0 to 3, so -1 and 4 are the nearest values outside on either side.
    for (int bad : {-1, 4}) {
        engine::ScopedLogCapture log;
        Pot(0).StateChange(static_cast<FlowerPotState>(bad), 2);
        EXPECT_TRUE(log.Contains("out of range", engine::LogLevel::Error)) << bad;
        EXPECT_EQ(Pot(0).potState, FlowerPotState::Seed) << bad;
        EXPECT_EQ(Pot(0).flowerId, 1) << bad;
        EXPECT_EQ(Caption(Pot(0)), caption) << bad;
        EXPECT_EQ(Pot(0).stateBtn->onClick.ListenerCount(), handlers) << bad;
    }
}

TEST_F(FlowerPotTest, HarvestingOneOfTwoPotsOfTheSameFlowerLeavesTheOther) {
    // Both pots hold flower 3, already in bloom (state 3), so the harvest can tell them apart by
    // pot id only. Removing by flower id would take the wrong entry or both.
    Plant(1, 3, kNow, 3);
    Plant(2, 3, kNow, 3);
    Global::Config::save.curLevelId = 50;
    OpenGarden();
    ASSERT_EQ(Pot(1).potState, FlowerPotState::Bloom);
    Click(Pot(1).stateBtn);
    ASSERT_EQ(Global::Config::save.plantingList.size(), 1u);
    EXPECT_EQ(Global::Config::save.plantingList[0].id, 1);
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    EXPECT_EQ(Pot(1).potState, FlowerPotState::Empty);
    EXPECT_EQ(Global::Misc::firstHarvestFlowerId, 3);
    // A second one of the same kind is no first harvest.
    Global::Misc::firstHarvestFlowerId = -1;
    Click(Pot(0).stateBtn);
    EXPECT_EQ(Global::Misc::firstHarvestFlowerId, -1);
    EXPECT_EQ(Global::Config::save.gardenGuideList.at(2).owendNumber, 2);
    // The harvest flies into the bag button.
    UI::Panel::RewardPanel* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->CurrentParam().isGarden);
    EXPECT_EQ(popup->CurrentParam().rewardData.reward1, 1003);
    EXPECT_EQ(screen->GardenTarget(true), &screen->bagBtn->GetGameObject());
}

TEST_F(FlowerPotTest, TheScreenIsTheGardenTargetOnlyWhileItLives) {
    OpenGarden();
    // The lookup must give this very screen. After the destroy nothing may stay registered, or
    // callers would be handed a screen that no longer exists.
    EXPECT_EQ(&Common::Services::Get<UI::IGardenTargets>(), static_cast<UI::IGardenTargets*>(screen));
    engine::Destroy(screen->GetGameObject());
    eng.Step();
    EXPECT_FALSE(Common::Services::IsProvided<UI::IGardenTargets>());
}

TEST_F(FlowerPotTest, EachPotShowsTheDrawingOfItsState) {
    SetPots({{1, 0}, {2, 0}, {3, 0}, {4, 50}, {5, 100}, {6, 100}});
    Global::Config::save.curLevelId = 10;
    Plant(2, 1, kNow);
    // Planted just now but stored as Bloom: the stored state is enough, and the growing time is
    // not checked against it.
    Plant(3, 1, kNow, static_cast<int>(FlowerPotState::Bloom));
    OpenGarden();
    struct Case { int pot; FlowerPotState state; const char* sprite; };
    // A locked pot shares its sprite with an empty one, so the sprite alone does not tell the two
    // apart.
    const Case cases[] = {{0, FlowerPotState::Empty, "flower_pot_empty"},
                          {1, FlowerPotState::Seed, "flower_pot_seeded"},
                          {2, FlowerPotState::Bloom, "flower_pot_bloom"},
                          {3, FlowerPotState::Lock, "flower_pot_empty"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Pot(c.pot).potState, c.state) << "pot " << c.pot;
        EXPECT_EQ(Pot(c.pot).icon->Sprite(), c.sprite) << "pot " << c.pot;
    }
    // The drawing follows the pot through planting, ripening and harvesting.
    FlowerPot& pot = Pot(0);
    for (const Case& c : {Case{0, FlowerPotState::Seed, "flower_pot_seeded"}, Case{0, FlowerPotState::Bloom, "flower_pot_bloom"},
                          Case{0, FlowerPotState::Empty, "flower_pot_empty"}}) {
        // Sets the state directly, without clicks, time or fertiliser, so the sprite has to follow
        // from StateChange itself.
        pot.StateChange(c.state, 1);
        EXPECT_EQ(pot.icon->Sprite(), c.sprite) << static_cast<int>(c.state);
    }
}

}  // namespace
}  // namespace garden_test
