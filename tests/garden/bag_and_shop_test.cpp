/*
 * Drives the garden's bag and shop through button clicks and checks the save, the texts and the
 * ads that follow. In the bag, a pot's button opens the panel, a seed cell opens the shared
 * dialog, and its confirm button plants into that pot. In the shop, a tap charges coins or asks
 * for an ad, and the seed reaches the bag only when the reward pop-up is claimed. The tests share
 * the global save, which they fill before opening the garden, and they step the engine to let
 * frames and animations pass.
 */
#include "garden/garden_rules.h"
#include "tests/garden/garden_fixture.h"

namespace garden_test {
namespace {

class BagTest : public GardenFixture {
protected:
    BagPanel& Bag() { return *screen->bagPanel.Get(); }
    // Asks the shared tip manager at each call, because the panel is expected only after a seed
    // has been clicked.
    UI::Panel::TipPanel* Dialog() { return Common::TipManager::Instance().tipPanel.Get(); }
};

TEST_F(BagTest, PlantingTheLastSeedRemovesItsStackButNotTheFertiliserOfTheSameId) {
    // Both rows have id 1 and differ only in type, so taking an item out of the bag must match on
    // id and type together. Matching on id alone could remove the fertiliser as well.
    Global::Config::save.bagItems = {{1, BagItemData::kSeed, 1, 0}, {1, BagItemData::kFertilizer, 2, 0}};
    OpenGarden();
    Click(Pot(0).stateBtn);
    ASSERT_TRUE(Bag().IsShown());
    ASSERT_EQ(Bag().seedBagItems.size(), 1u);
    ASSERT_EQ(Bag().itemBagItems.size(), 1u);
    Click(Bag().seedBagItems[0]->bagBtn);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->tipText->GetText(), "Use Seed [Daisy]");
    Click(Dialog()->confirmBtn);
    EXPECT_EQ(Count(1, BagItemData::kSeed), 0);
    EXPECT_EQ(Count(1, BagItemData::kFertilizer), 2);
    EXPECT_FALSE(Bag().IsShown());
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Seed);
    ASSERT_EQ(Global::Config::save.plantingList.size(), 1u);
    EXPECT_EQ(Global::Config::save.plantingList[0].plantingTime, kNow.ToString());
    EXPECT_TRUE(platform::Analytics::LastEvent("Plant_1").has_value());
    // Written at once.
    EXPECT_NE(dir.ReadSaveText().find("\"plantingTime\": \"" + kNow.ToString() + "\""), std::string::npos);
}

TEST_F(BagTest, ARandomRareSeedIsPlantedAsItselfAndCancelKeepsTheBagOpen) {
    Global::Config::save.bagItems = {{kRandomRareSeed, BagItemData::kSeed, 2, 0}};
    OpenGarden();
    Click(Pot(0).stateBtn);
    Click(Bag().seedBagItems.at(0)->bagBtn);
    // Cancel must leave both the count and the cell's handler as they were, since the same seed is
    // clicked and confirmed next. Only the confirm takes one away, from 2 to 1.
    Click(Dialog()->cancelBtn);
    EXPECT_TRUE(Bag().IsShown());
    EXPECT_EQ(Count(kRandomRareSeed, BagItemData::kSeed), 2);
    Click(Bag().seedBagItems.at(0)->bagBtn);
    Click(Dialog()->confirmBtn);
    EXPECT_EQ(Count(kRandomRareSeed, BagItemData::kSeed), 1);
    // The planting record keeps the random seed's own id; no concrete flower is chosen at this
    // point.
    EXPECT_EQ(Global::Config::save.plantingList.at(0).flowerId, kRandomRareSeed);
}

TEST_F(BagTest, OpenedFromTheBagButtonASeedDoesNothing) {
    Global::Config::save.bagItems = {{2, BagItemData::kSeed, 1, 0}};
    OpenGarden();
    Click(screen->bagBtn);
    ASSERT_TRUE(Bag().IsShown());
    // Opened this way the bag has no pot to plant into, so the seed cell gets no click handler,
    // unlike when a pot's button opens it.
    EXPECT_EQ(Bag().seedBagItems.at(0)->bagBtn->onClick.ListenerCount(), 0u);
    // The item tab swaps the grids.
    Click(Bag().itemBtn);
    EXPECT_TRUE(Bag().itemContainer->IsActiveSelf());
    EXPECT_FALSE(Bag().seedContainer->IsActiveSelf());
    Click(Bag().closeBtn);
    EXPECT_FALSE(Bag().IsShown());
}

class ShopTest : public GardenFixture {
protected:
    GardenShopPanel& Shop() { return *screen->shopPanel.Get(); }
    ShopItem& Ordinary() { return *Shop().shopItemRandomOrdinary.Get(); }
    ShopItem& Rare() { return *Shop().shopItemRandomRare.Get(); }
    // Returns null when no cell carries the id, so callers check the result before clicking. Empty
    // entries in the list are skipped.
    ShopItem* Product(int id) {
        for (auto& c : Shop().shopItems)
            if (c.Get() && c->id == id) return c.Get();
        return nullptr;
    }
    void OpenShop() {
        Click(screen->shopPanelBtn);
        // One frame passes here, so the taps of a test come after the frame that opened the shop.
        eng.Step();
    }
    void CloseShop() {
        Shop().Hide();
        eng.Step();
    }
    // Claims the reward pop-up the purchase opened (the claim puts the seed into the bag).
    void ClaimPopup() {
        // The pop-up appears only some time after the purchase, hence the first wait; the second
        // lets the claim play out before the bag is counted. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        eng.StepMs(1000);
        ASSERT_NE(Popup(), nullptr);
        ASSERT_TRUE(Popup()->IsShown());
        Click(Popup()->claimBtn);
        eng.StepMs(2500);
    }
};

TEST_F(ShopTest, WithoutEnoughCoinsTheSeedComesOnlyFromAnAd) {
    // The ordinary seed costs 100, so 50 coins are too few and the cell offers an ad.
    Global::Config::save.coin = 50;
    OpenGarden();
    OpenShop();
    EXPECT_TRUE(Ordinary().ShowsAdFace());
    // Holds the ad's payout back in the pending list, so the state between asking for the ad and
    // being paid can be checked: coins and remaining purchases are still untouched.
    ads.payAtOnce = false;
    Click(Ordinary().container);
    ASSERT_EQ(ads.shown, std::vector<Common::AdRewardType>{Common::AdRewardType::GetItem});
    EXPECT_EQ(Global::Config::save.coin, 50);
    EXPECT_EQ(Ordinary().purchaseTimes, 5);
    // Pays out the ad by hand, which leads to the same pop-up and claim as a coin purchase.
    ads.pending.at(0)();
    ClaimPopup();
    EXPECT_EQ(Count(kRandomOrdinarySeed, BagItemData::kSeed), 1);
    EXPECT_EQ(Global::Config::save.coin, 50);
}

TEST_F(ShopTest, CoinsBuyTheRareSeedOnceAndThenAnAdIsOffered) {
    Global::Config::save.coin = 1000;
    OpenGarden();
    OpenShop();
    EXPECT_FALSE(Rare().ShowsAdFace());
    Click(Rare().container);
    EXPECT_EQ(Global::Config::save.coin, 0);
    // The charge is in the save file before the reward has been claimed.
    EXPECT_NE(dir.ReadSaveText().find("\"coin\": 0,"), std::string::npos);
    EXPECT_EQ(Rare().purchaseTimes, 0);
    // A random cell shows no text at zero, whereas a product cell shows "(0)".
    EXPECT_EQ(Rare().purchaseTimesText->GetText(), "");
    EXPECT_TRUE(Rare().ShowsAdFace());
    ClaimPopup();
    EXPECT_EQ(Count(kRandomRareSeed, BagItemData::kSeed), 1);
    EXPECT_TRUE(platform::Analytics::LastEvent("Get_Seed_1012_1_Shop").has_value());
    // Another tap in the same opening asks for an ad and still counts down.
    Global::Config::save.coin = 5000;
    // With 5000 coins the price of 1000 is no obstacle, so the ad is due to the used-up limit
    // alone. The counter goes below zero, from 0 to -1.
    Click(Rare().container);
    EXPECT_EQ(ads.shown.size(), 1u);
    EXPECT_EQ(Rare().purchaseTimes, -1);
    EXPECT_EQ(Global::Config::save.coin, 5000);
    // A new opening restores the random cells.
    CloseShop();
    OpenShop();
    EXPECT_EQ(Rare().purchaseTimes, 1);
    EXPECT_FALSE(Rare().ShowsAdFace());
}

TEST_F(ShopTest, AProductKeepsItsDailyLimitAcrossAReopenUntilANewDay) {
    Global::Config::save.coin = 10000;
    Global::Config::save.gardenGuideList.clear();
    SeedCollection(Global::Config::save, Global::Config::nurturingConfigTable);
    // The list is seeded in table order, so index 2 is flower 3. Without a harvest count above
    // zero, its product would only show a hint instead of selling.
    Global::Config::save.gardenGuideList.at(2).owendNumber = 1;  // sunflower, product 3, three a day
    ResetDailyShop(Global::Config::save, Global::Config::nurturingConfigTable);
    OpenGarden();
    OpenShop();
    ShopItem* sunflower = Product(3);
    ASSERT_NE(sunflower, nullptr);
    EXPECT_EQ(sunflower->purchaseTimesText->GetText(), "(3)");
    for (int i = 0; i < 3; ++i) {
        Click(sunflower->container);
        ClaimPopup();
    }
    // Three purchases at 150 each leave 9550 coins. The fourth tap below must not change that sum.
    EXPECT_EQ(Global::Config::save.coin, 10000 - 3 * 150);
    EXPECT_EQ(Count(3, BagItemData::kSeed), 3);
    CloseShop();
    OpenShop();
    // The cell is looked up again, so the check doesn't depend on cells surviving a reopen.
    sunflower = Product(3);
    EXPECT_EQ(sunflower->purchaseTimesText->GetText(), "(0)");
    Click(sunflower->container);
    EXPECT_EQ(ads.shown.size(), 1u);
    EXPECT_EQ(Global::Config::save.coin, 10000 - 3 * 150);
    // The product's counter is kept in the save, which is why closing the shop doesn't refill it
    // as it does the random cells. The ad purchase takes it from 0 to -1.
    EXPECT_EQ(Global::Config::save.GetProductBuyTimes(3), -1);
    CloseShop();
    // Stands in for the start of a new day and puts the limit back to 3.
    ResetDailyShop(Global::Config::save, Global::Config::nurturingConfigTable);
    OpenShop();
    EXPECT_EQ(Product(3)->purchaseTimesText->GetText(), "(3)");
}

TEST_F(ShopTest, AProductOfAFlowerNeverHarvestedOnlyShowsTheHint) {
    OpenGarden();
    OpenShop();
    ShopItem* daisy = Product(1);
    ASSERT_NE(daisy, nullptr);
    Click(daisy->container);
    // The balance is unchanged: a locked product neither charges coins nor falls back to an ad.
    EXPECT_EQ(Global::Config::save.coin, 1600);
    EXPECT_TRUE(ads.shown.empty());
    EXPECT_FLOAT_EQ(Shop().tip->Alpha(), 1.f);
    // Every product whose flower is in the collection has a cell.
    EXPECT_EQ(Shop().shopItems.size(), Global::Config::nurturingConfigTable.gardenProductDataList.size());
}


// A purchase is one action: one charge, one count, one seed and its own pop-up, however fast
// the taps come.
TEST_F(ShopTest, AQuickDoubleTapBuysOnce) {
    Global::Config::save.coin = 1000;
    OpenGarden();
    OpenShop();
    const struct {
        const char* when;
        int stepMsBetween;  // 0: both taps in one frame
    } cases[] = {{"same frame", 0}, {"during the coin flight", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        CloseShop();
        // Reopening puts the random cell back to five purchases, and the emptied bag makes the
        // seed counts exact, so each case starts from the same state.
        OpenShop();
        Global::Config::save.coin = 1000;
        Global::Config::save.bagItems.clear();
        Click(Ordinary().container);
        // 200 ms is well short of the 1000 ms allowed for the pop-up, so the second tap lands
        // while the first purchase is still under way.
        if (c.stepMsBetween > 0) eng.StepMs(c.stepMsBetween);
        Click(Ordinary().container);
        // The first tap takes 1000 to 900 and the count from 5 to 4. A second purchase would be
        // affordable and give 800 and 3, so these values show that the tap was dropped, and the
        // empty ad list that it didn't become an ad request.
        EXPECT_EQ(Global::Config::save.coin, 900);
        EXPECT_NE(dir.ReadSaveText().find("\"coin\": 900,"), std::string::npos);
        EXPECT_EQ(Ordinary().purchaseTimes, 4);
        EXPECT_TRUE(ads.shown.empty());
        eng.StepMs(1000);
        ASSERT_NE(Popup(), nullptr);
        ASSERT_TRUE(Popup()->IsShown());
        EXPECT_EQ(Popup()->tipcontentText->GetText(), "Welcome to the garden, \nplease accept your reward");
        // The pop-up's reward number is the seed id plus 1000.
        EXPECT_EQ(Popup()->CurrentParam().rewardData.reward1, 1000 + kRandomOrdinarySeed);
        EXPECT_FALSE(Popup()->CurrentParam().isGarden);
        Click(Popup()->claimBtn);
        eng.StepMs(2500);
        EXPECT_EQ(Count(kRandomOrdinarySeed, BagItemData::kSeed), 1);
        EXPECT_FALSE(Popup()->IsShown());
        // Once claimed, the next tap is a new purchase.
        Click(Ordinary().container);
        EXPECT_EQ(Global::Config::save.coin, 800);
        EXPECT_EQ(Ordinary().purchaseTimes, 3);
        ClaimPopup();
        EXPECT_EQ(Count(kRandomOrdinarySeed, BagItemData::kSeed), 2);
    }
}

TEST_F(ShopTest, ADoubleTapOnTheAdFaceAsksForOneAd) {
    Global::Config::save.coin = 50;
    OpenGarden();
    OpenShop();
    // Neither ad pays here, so coins stay at 50 and the cell keeps its ad face for all three taps.
    ads.payAtOnce = false;
    Click(Ordinary().container);
    Click(Ordinary().container);
    EXPECT_EQ(ads.shown.size(), 1u);
    // The block on a repeated ad request lasts only for the frame of the first tap, so one step is
    // enough to lift it.
    eng.Step();
    // A tap in a later frame (the ad was dismissed unpaid) asks again.
    Click(Ordinary().container);
    EXPECT_EQ(ads.shown.size(), 2u);
}

}  // namespace
}  // namespace garden_test
