/*
 * Exercises the flower collection and the newbie guide by clicking through a running garden, then
 * the menu's finger guides on bare buttons. The collection builds its cells from the flower table
 * and unlocks them from the harvest records in the save. The guide works by adding its own click
 * handler to the next target, often lifting that target onto its overlay, and taking both back
 * once the step is done. Listener counts therefore serve as the main check: in the garden, one is
 * the game's own handler and two means that a guide step is waiting. Steps depend on each other,
 * so clicks and waits must keep their order.
 */
#include "core/settings_store_manager.h"
#include "engine/ui/rect_transform.h"
#include "garden/garden_rules.h"
#include "tests/garden/garden_fixture.h"

namespace garden_test {
namespace {

class CollectionTest : public GardenFixture {
protected:
    GardenGuidePanel& Collection() { return *screen->gardenGuidePanel.Get(); }
    std::string ToggleLabel(int k) {
        return Collection().toggles.at(static_cast<size_t>(k))->GetGameObject().GetComponentInChildren<engine::Text>(true)->GetText();
    }
    int ShownCells() {
        int n = 0;
        // Reads each cell's own active flag, which is what the rarity filter switches.
        for (auto& c : Collection().gardenGuideItems) n += c->GetGameObject().IsActiveSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(CollectionTest, TheFilterCountsFlowersPerRarity) {
    auto& rows = Global::Config::nurturingConfigTable.flowerDataList;
    const int rates[12] = {1, 1, 2, 3, 1, 2, 1, 1, 2, 3, 1, 2};
    // Rarities are overwritten before the garden opens, because the labels are checked right after
    // opening, without the collection being shown. The twelve values hold six 1s, four 2s and two
    // 3s.
    for (size_t i = 0; i < rows.size() && i < 12; ++i) rows[i].rate = rates[i];
    OpenGarden();
    EXPECT_EQ(ToggleLabel(0), "All(12)");
    EXPECT_EQ(ToggleLabel(1), "Ordinary(6)");
    EXPECT_EQ(ToggleLabel(2), "Rare(4)");
    EXPECT_EQ(ToggleLabel(3), "Legend(2)");
    Click(screen->guideBtn);
    Collection().toggles[3]->SetIsOn(true);
    // The toggles exclude each other: switching on Legend switches off All, and the other way
    // round below.
    EXPECT_FALSE(Collection().toggles[0]->IsOn());
    EXPECT_EQ(ShownCells(), 2);
    Collection().toggles[0]->SetIsOn(true);
    EXPECT_EQ(ShownCells(), 12);
}

TEST_F(CollectionTest, ANewSaveGetsOneRecordPerFlowerAndAHarvestUnlocksItsCell) {
    OpenGarden();
    ASSERT_EQ(Global::Config::save.gardenGuideList.size(), 12u);
    for (const auto& g : Global::Config::save.gardenGuideList) EXPECT_EQ(g.owendNumber, 0);
    Click(screen->guideBtn);
    // This pointer is used across several hides and shows, so it relies on the panel keeping its
    // cells.
    GardenGuideItem* tulip = Collection().ItemOf(2);
    ASSERT_NE(tulip, nullptr);
    Click(tulip->button);
    EXPECT_EQ(Collection().flowerTitleText->GetText(), "Locked!");
    EXPECT_EQ(Collection().flowerLanguageText->GetText(), "This flower has not been discovered yet");
    Collection().Hide();
    // Index 1 is the record of flower 2. The change is made while the panel is hidden, as Show
    // reads the records again and updates the cell without waiting for a frame.
    Global::Config::save.gardenGuideList[1].owendNumber = 1;
    Collection().SetRedDot(2);
    Collection().Show();
    EXPECT_FALSE(tulip->IsLocked());
    EXPECT_EQ(tulip->numberText->GetText(), "1");
    EXPECT_TRUE(tulip->reddot->IsActiveSelf());
    Collection().Hide();
    Collection().Show();
    // Hiding and showing the panel doesn't clear the dot; only a click on the cell does.
    EXPECT_TRUE(tulip->reddot->IsActiveSelf());
    Click(tulip->button);
    EXPECT_FALSE(tulip->reddot->IsActiveSelf());
    EXPECT_EQ(Collection().flowerTitleText->GetText(), "Tulip");
    EXPECT_TRUE(tulip->selected->IsActiveSelf());
}

TEST_F(CollectionTest, ThePanelShowsAtTheEndOfTheFrameUnlessHiddenBefore) {
    OpenGarden();
    Collection().Show();
    // Show activates the object at once but reports it as shown only when the frame has ended,
    // which gives the grid time to lay out its cells.
    EXPECT_TRUE(Collection().GetGameObject().IsActiveSelf());
    EXPECT_FALSE(Collection().IsShown());
    eng.Step();
    EXPECT_TRUE(Collection().IsShown());
    // The grid has placed its cells by then: the fifth flower starts the second row.
    engine::RectTransform* first = Collection().ItemOf(1)->GetComponent<engine::RectTransform>();
    engine::RectTransform* fifth = Collection().ItemOf(5)->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(first && fifth);
    // A smaller y lies further down, so the fifth cell sits below the first, with four cells to a
    // row.
    EXPECT_LT(fifth->AnchoredPosition().y, first->AnchoredPosition().y);
    Collection().Hide();
    Collection().Show();
    // Hide must also cancel the pending end of Show; otherwise the step below would bring the
    // panel back.
    Collection().Hide();
    eng.Step();
    EXPECT_FALSE(Collection().IsShown());
    EXPECT_FALSE(Collection().GetGameObject().IsActiveSelf());
}

TEST_F(CollectionTest, ARecordOfAFlowerOutsideTheTableIsSkippedWithALog) {
    // Each record is a flower id and a harvest count. Ids 99 and 0 have no cell, while flower 4
    // comes last to show that the bad records don't stop the rest from being applied.
    Global::Config::save.gardenGuideList = {{99, 3}, {0, 1}, {4, 2}};
    OpenGarden();
    // Capture starts after the garden has opened, so the errors must come from opening the
    // collection.
    engine::ScopedLogCapture log;
    Click(screen->guideBtn);
    EXPECT_TRUE(log.Contains("no collection cell for flower 99", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("no collection cell for flower 0", engine::LogLevel::Error));
    EXPECT_FALSE(Collection().ItemOf(4)->IsLocked());
}

class GuideTest : public GardenFixture {
protected:
    GardenNewbieGuide& Guide() { return *screen->newbieGuide.Get(); }
    UI::Panel::TipPanel* Dialog() { return Common::TipManager::Instance().tipPanel.Get(); }
    // The guide's handlers on a button: its listeners beyond those the game put there.
    static size_t Listeners(engine::Button* b) { return b ? b->onClick.ListenerCount() : 0; }
    void StartGuide() {
        // The bag is filled before the garden opens and the guide starts. The guide begins with a
        // welcome pop-up, so the waits cover its appearance and, after the claim, its departure;
        // only then is the first pot lifted.
        GrantSeeds();
        OpenGarden();
        Guide().Init(nullptr);
        eng.StepMs(800);
        ASSERT_TRUE(Popup()->IsShown());
        Click(Popup()->claimBtn);
        eng.StepMs(1500);
    }
    static void GrantSeeds() {
        // Two seed stacks give the guide more than one cell to put its handler on, and the
        // fertiliser lets the planted pot ripen without an ad.
        Global::Config::save.bagItems = {{1, BagItemData::kSeed, 1, 0}, {2, BagItemData::kSeed, 1, 0},
                                         {1, BagItemData::kFertilizer, 1, 0}};
    }
};

TEST_F(GuideTest, EachStepLeavesExactlyOneHandlerOnItsTarget) {
    StartGuide();
    engine::Button* state = Pot(0).stateBtn.Get();
    // The pot's own "Plant" and the guide's step.
    EXPECT_EQ(Listeners(state), 2u);
    EXPECT_TRUE(Guide().IsLifted(Pot(0).GetGameObject()));
    // One click runs both handlers: the game opens the bag, and the guide puts the pot back and
    // hides its overlay.
    Click(state);
    EXPECT_FALSE(Guide().GetGameObject().IsActiveSelf());
    EXPECT_FALSE(Guide().IsLifted(Pot(0).GetGameObject()));
    EXPECT_EQ(Listeners(state), 1u);
    BagPanel& bag = *screen->bagPanel.Get();
    ASSERT_EQ(bag.seedBagItems.size(), 2u);
    // Either seed may be picked, so each cell carries the step. Picking one must take it off both,
    // or the unused cell would keep a stale handler.
    for (auto& cell : bag.seedBagItems) EXPECT_EQ(Listeners(cell->bagBtn.Get()), 2u);
    Click(bag.seedBagItems[0]->bagBtn);
    for (auto& cell : bag.seedBagItems) EXPECT_EQ(Listeners(cell->bagBtn.Get()), 1u);
    // The dialog can be left by confirming, by cancelling or by closing the bag, so the guide
    // listens on all three.
    EXPECT_EQ(Listeners(Dialog()->confirmBtn.Get()), 2u);
    EXPECT_EQ(Listeners(Dialog()->cancelBtn.Get()), 2u);
    EXPECT_EQ(Listeners(bag.closeBtn.Get()), 2u);
    Click(Dialog()->confirmBtn);
    EXPECT_EQ(Listeners(Dialog()->confirmBtn.Get()), 1u);
    EXPECT_EQ(Pot(0).potState, FlowerPotState::Seed);
    EXPECT_EQ(Listeners(state), 2u);  // the fertiliser and the guide's feed step
    Click(state);
    // The count stays at 2 through feeding and ripening. A step added without removing the one
    // before it would show up as 3.
    EXPECT_EQ(Listeners(state), 2u);
    eng.StepMs(1300);
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    EXPECT_EQ(Listeners(state), 2u);  // the harvest and the guide's bloom step
    Click(state);
    EXPECT_EQ(Listeners(state), 1u);
    EXPECT_FALSE(Guide().IsLifted(Pot(0).GetGameObject()));
    GardenGuidePanel& collection = *screen->gardenGuidePanel.Get();
    // Harvesting moves the guide on to the collection's close button before the collection has
    // even opened.
    EXPECT_EQ(Listeners(collection.closeBtn.Get()), 2u);
    // The first harvest opens the collection once the flower has flown.
    eng.StepMs(800);
    // Claiming the harvest pop-up is what lets the collection open by itself, with a red dot on
    // the new flower.
    Click(Popup()->claimBtn);
    eng.StepMs(1500);
    EXPECT_TRUE(collection.IsShown());
    EXPECT_TRUE(collection.ItemOf(1)->reddot->IsActiveSelf());
    Click(collection.closeBtn);
    EXPECT_EQ(Listeners(collection.closeBtn.Get()), 1u);
    engine::Button* shopBtn = screen->shopPanelBtn.Get();
    EXPECT_EQ(Listeners(shopBtn), 2u);
    EXPECT_TRUE(Guide().IsLifted(shopBtn->GetGameObject()));
    Click(shopBtn);
    EXPECT_EQ(Listeners(shopBtn), 1u);
    // Lifting changes the button's parent, so the end of the step must put it back under the
    // bottom bar.
    EXPECT_EQ(&shopBtn->GetTransform().Parent()->GetGameObject(), screen->bottom.Get());
    // Gives the shop time to open and the guide time to put its last step on the ordinary seed's
    // cell.
    eng.StepMs(700);
    engine::Button* buy = screen->shopPanel->shopItemRandomOrdinary->container.Get();
    EXPECT_EQ(Listeners(buy), 2u);
    Click(buy);
    EXPECT_EQ(Listeners(buy), 1u);
    EXPECT_FALSE(Guide().IsRunning());
    EXPECT_FALSE(Guide().GetGameObject().IsActiveSelf());
    // The guide is recorded as done only at this last step; the stored value is still 0 when a
    // step is cancelled midway.
    EXPECT_EQ(Common::SettingsStoreManager::GetGardenNewbie(), 1);
}

TEST_F(GuideTest, CancellingTheSeedEndsTheGuideWithTheOverlayOff) {
    StartGuide();
    Click(Pot(0).stateBtn);
    BagPanel& bag = *screen->bagPanel.Get();
    Click(bag.seedBagItems.at(0)->bagBtn);
    // The overlay is back while the dialog is open, so cancelling has something to put away.
    EXPECT_TRUE(Guide().GetGameObject().IsActiveSelf());
    Click(Dialog()->cancelBtn);
    EXPECT_FALSE(Guide().GetGameObject().IsActiveSelf());
    // Nothing has been planted yet, so there is no pot to go on with and the guide stops. It also
    // takes its handlers off the buttons that weren't clicked.
    EXPECT_FALSE(Guide().IsRunning());
    EXPECT_EQ(Listeners(Dialog()->confirmBtn.Get()), 1u);
    EXPECT_EQ(Listeners(bag.closeBtn.Get()), 1u);
    EXPECT_EQ(Global::Config::save.plantingList.size(), 0u);
}

TEST_F(GuideTest, ALaterCancelPutsTheOverlayAwayAndTheGuideGoesOnAtThePot) {
    StartGuide();
    BagPanel& bag = *screen->bagPanel.Get();
    Click(Pot(0).stateBtn);
    Click(bag.seedBagItems.at(0)->bagBtn);
    Click(Dialog()->confirmBtn);
    // Confirming removed only the confirm button's step and moved the guide to the planted pot.
    ASSERT_TRUE(Guide().IsLifted(Pot(0).GetGameObject()));
    // The bag's close still carries the cancel step; closing the bag later cancels only that.
    Click(screen->bagBtn);
    Click(bag.closeBtn);
    EXPECT_FALSE(Guide().GetGameObject().IsActiveSelf());
    // Unlike a cancel before planting, this one leaves the guide running and unfinished. The
    // overlay goes, the pot returns to its container, and both cancel handlers are removed, but
    // the feed step stays on the pot.
    EXPECT_TRUE(Guide().IsRunning());
    EXPECT_EQ(Common::SettingsStoreManager::GetGardenNewbie(), 0);
    EXPECT_FALSE(Guide().IsLifted(Pot(0).GetGameObject()));
    EXPECT_EQ(&Pot(0).GetTransform().Parent()->GetGameObject(), screen->potContainer.Get());
    EXPECT_EQ(Listeners(bag.closeBtn.Get()), 1u);
    EXPECT_EQ(Listeners(Dialog()->cancelBtn.Get()), 1u);
    EXPECT_EQ(Listeners(Pot(0).stateBtn.Get()), 2u);  // the fertiliser and the guide's feed step
    // Back at the pot: the guide lifts it again and leads on to the collection and the shop.
    Click(Pot(0).stateBtn);
    // The surviving feed step is what brings the overlay back, so the player can pick up the guide
    // simply by tapping the pot.
    EXPECT_TRUE(Guide().GetGameObject().IsActiveSelf());
    EXPECT_TRUE(Guide().IsLifted(Pot(0).GetGameObject()));
    eng.StepMs(1300);
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    EXPECT_EQ(Listeners(Pot(0).stateBtn.Get()), 2u);
    Click(Pot(0).stateBtn);
    GardenGuidePanel& collection = *screen->gardenGuidePanel.Get();
    EXPECT_EQ(Listeners(collection.closeBtn.Get()), 2u);
    eng.StepMs(800);
    Click(Popup()->claimBtn);
    eng.StepMs(1500);
    Click(collection.closeBtn);
    EXPECT_TRUE(Guide().IsLifted(screen->shopPanelBtn->GetGameObject()));
}

TEST_F(GuideTest, TheMenuDimComesBackAfterTheWelcome) {
    GrantSeeds();
    OpenGarden();
    engine::GameObject& dim = engine::GameObject::Create("Mask", canvas);
    // Starts inactive, so only the guide can be what turns it on. The steps of StartGuide are
    // written out here because the mask must be set between opening the garden and Init.
    dim.SetActive(false);
    Guide().mask = &dim;
    Guide().Init(nullptr);
    eng.StepMs(800);
    // The dim stays off while the welcome pop-up is up and comes on only after the claim.
    EXPECT_FALSE(dim.IsActiveSelf());
    Click(Popup()->claimBtn);
    eng.StepMs(1500);
    EXPECT_TRUE(dim.IsActiveSelf());
}

TEST_F(GuideTest, WithoutFertiliserTheGuideGoesOnOnceTheAdRipensThePot) {
    StartGuide();
    // Replaces the bag after the guide has started, leaving a seed but no fertiliser, so feeding
    // has to go through an ad.
    Global::Config::save.bagItems = {{1, BagItemData::kSeed, 1, 0}};
    Click(Pot(0).stateBtn);
    Click(screen->bagPanel->seedBagItems.at(0)->bagBtn);
    Click(Dialog()->confirmBtn);
    ASSERT_EQ(Caption(Pot(0)), "Feed");
    ads.ready = true;
    Click(Pot(0).stateBtn);
    eng.StepMs(1300);
    ASSERT_EQ(Pot(0).potState, FlowerPotState::Bloom);
    // The bloom step is attached although the pot ripened through an ad, so the guide doesn't
    // depend on which way the pot was fed.
    EXPECT_EQ(Listeners(Pot(0).stateBtn.Get()), 2u);
    Click(Pot(0).stateBtn);
    EXPECT_EQ(Listeners(screen->gardenGuidePanel->closeBtn.Get()), 2u);
}

}  // namespace
}  // namespace garden_test

namespace garden_test {
namespace {

// The menu's guides on plain buttons whose children stand for the fingers of the templates.
class MenuGuideTest : public GardenFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the guide is created on its canvas. The garden
        // itself isn't opened in these tests.
        GardenFixture::SetUp();
        guide = &engine::GameObject::Create("Guide", canvas).AddComponent<GardenNewbieGuide>();
    }
    engine::Button& MakeButton(const char* name, std::vector<const char*> children) {
        engine::GameObject& go = engine::GameObject::Create(name, canvas);
        // Children are created in the given order and switched off, so a finger's index is its
        // place in the list and an active finger must have been shown by the guide. The buttons
        // have no handlers of their own, so here a count of 1 is the guide's alone.
        for (const char* child : children) engine::GameObject::Create(child, &go).SetActive(false);
        return go.AddComponent<engine::Button>();
    }
    static engine::GameObject& Child(engine::Button& b, int i) { return b.GetTransform().GetChild(i).GetGameObject(); }
    GardenNewbieGuide* guide = nullptr;
};

TEST_F(MenuGuideTest, TheDailyBonusFingerGoesWithEitherClaim) {
    engine::Button& dbl = MakeButton("DoubleClaim", {"Text", "Ad", "Finger"});
    engine::Button& claim = MakeButton("Claim", {});
    guide->DailyBonusGuide(dbl, claim);
    EXPECT_TRUE(Child(dbl, 2).IsActiveSelf());
    EXPECT_EQ(dbl.onClick.ListenerCount(), 1u);
    EXPECT_EQ(claim.onClick.ListenerCount(), 1u);
    // Clicking the plain claim must also clean up the double claim: its finger goes and both
    // handlers come off.
    claim.Click();
    EXPECT_FALSE(Child(dbl, 2).IsActiveSelf());
    EXPECT_EQ(dbl.onClick.ListenerCount(), 0u);
    EXPECT_EQ(claim.onClick.ListenerCount(), 0u);
}

TEST_F(MenuGuideTest, TheStarRewardAndWheelGuidesMoveToTheButtonTheFirstClickOpened) {
    engine::Button& stars = MakeButton("StageRewardBtn", {"Icon", "Badge", "Finger"});
    engine::Button& receive = MakeButton("Receive", {"Text", "Finger"});
    // The second button is passed as a callback, which lets the guide look it up when the first is
    // clicked. The fingers sit at different places, 2 on the first button and 1 on the second.
    guide->StagRewardGuide(stars, [&] { return &receive; });
    EXPECT_TRUE(Child(stars, 2).IsActiveSelf());
    stars.Click();
    EXPECT_FALSE(Child(stars, 2).IsActiveSelf());
    EXPECT_EQ(stars.onClick.ListenerCount(), 0u);
    EXPECT_TRUE(Child(receive, 1).IsActiveSelf());
    EXPECT_EQ(receive.onClick.ListenerCount(), 1u);
    receive.Click();
    EXPECT_FALSE(Child(receive, 1).IsActiveSelf());
    EXPECT_EQ(receive.onClick.ListenerCount(), 0u);

    engine::Button& wheel = MakeButton("LuckyWheelBtn", {"Icon", "Finger"});
    engine::Button& start = MakeButton("Start", {"Text", "Arrow", "Finger"});
    // The same hand-over with the finger places swapped: 1 on the wheel button and 2 on the start
    // button.
    guide->LuckWheelGuide(wheel, [&] { return &start; });
    EXPECT_TRUE(Child(wheel, 1).IsActiveSelf());
    wheel.Click();
    EXPECT_FALSE(Child(wheel, 1).IsActiveSelf());
    EXPECT_TRUE(Child(start, 2).IsActiveSelf());
    EXPECT_EQ(start.onClick.ListenerCount(), 1u);
    start.Click();
    EXPECT_FALSE(Child(start, 2).IsActiveSelf());
    EXPECT_EQ(start.onClick.ListenerCount(), 0u);
}

}  // namespace
}  // namespace garden_test
