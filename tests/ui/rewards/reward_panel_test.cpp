#include <gtest/gtest.h>

#include "core/global.h"
#include "core/services.h"
#include "engine/loop/headless.h"
#include "engine/object/templates.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/ami.h"
#include "ui/panel_manager.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Common::RewardType;
using UI::Panel::RewardPanel;

// Each pair is an item id and an amount, and the pair at index 0 goes into slot 1, because record
// slots count from 1 while the panel's rewardList counts from 0. Record({{1, 50}}) therefore ends
// up as "x50" in rewardList[0].
Config::RewardData Record(std::vector<std::pair<int, int>> slots) {
    Config::RewardData data;
    data.id = 1;
    for (size_t i = 0; i < slots.size(); ++i) data.SetSlot(static_cast<int>(i) + 1, slots[i].first, slots[i].second);
    return data;
}

class RewardPanelTest : public test_world::WorldTest {
protected:
    // The look has to be registered before LoadPanel is called. A failed ASSERT leaves SetUp at
    // once, so panel is not used while null here.
    void SetUp() override {
        // The game's own look, as the game registers it.
        ASSERT_TRUE(engine::ui::RegisterLook(RewardPanel::kTemplatePath));
        // Set before anything is opened, because the menu's two overrides go through this pointer
        // without a null check.
        menu.test = this;
        engine::GameObject::Create("Ami").AddComponent<Common::Ami>();
        panel = RewardPanel::LoadPanel();
        ASSERT_NE(panel, nullptr);
    }
    // Takes the panel's index, counted from 0. It reads the slot's own flag, so a hidden panel
    // above it does not change the answer.
    bool SlotShown(int i) const { return panel->rewardList[static_cast<size_t>(i)].Get()->GetGameObject().IsActiveSelf(); }

    // Members are destroyed in reverse order, so the data directory outlives the engine declared
    // after it.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    RewardPanel* panel = nullptr;
    int lifted = 0;
    int restored = 0;
    // The main menu's coin bar, lifted over the pop-up and given back.
    struct Menu final : UI::IMainMenuTargets {
        RewardPanelTest* test = nullptr;
        void HighlightCoinObj(engine::GameObject&) override { ++test->lifted; }
        void RestoreHighlightCoinObj() override { ++test->restored; }
    };
    // Passes the panel's garden calls on to whatever a test has put into the two functions. Left
    // empty, they give a null target and ignore the guide.
    struct Garden final : UI::IGardenTargets {
        std::function<engine::GameObject*(bool)> target;
        std::function<void(int)> guide;
        engine::GameObject* GardenTarget(bool isSeeds) override { return target ? target(isSeeds) : nullptr; }
        void ShowGardenGuide(int id) override {
            if (guide) guide(id);
        }
    };
    Menu menu;
    Garden garden;
    // The scopes come after the objects they refer to, so they are destroyed first and the
    // registration does not outlast its target.
    Common::Services::Scope<UI::IMainMenuTargets> menuScope{menu};
    Common::Services::Scope<UI::IGardenTargets> gardenScope{garden};
};

TEST_F(RewardPanelTest, LoadPanelKeepsOneHiddenPopup) {
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
    // Later tests rely on this identity, as they open through LoadPanel() and then check the
    // stored panel pointer.
    EXPECT_EQ(RewardPanel::LoadPanel(), panel);
}

TEST_F(RewardPanelTest, SlotsFollowTheRecordAndCoinsInTheFirstThreeLiftTheCoinBar) {
    Common::RewardManager::Instance().Show(RewardType::DailyCoins, Record({{1, 50}}), false);
    EXPECT_TRUE(SlotShown(0));
    EXPECT_EQ(panel->rewardList[0].Get()->numberText.Get()->GetText(), "x50");
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(SlotShown(i));
    EXPECT_EQ(lifted, 1);
    EXPECT_FALSE(panel->tipcontentText.Get()->GetGameObject().IsActiveSelf());

    panel->Hide();
    EXPECT_EQ(restored, 1);
    // The {0, 0} pairs leave the first three slots empty and put the coins in the fourth. The bar
    // is not lifted for that slot, so the count stays at 1 from the first opening.
    Common::RewardManager::Instance().Show(RewardType::DailyCoins, Record({{0, 0}, {0, 0}, {0, 0}, {1, 5}}), false);
    EXPECT_EQ(lifted, 1);
}

TEST_F(RewardPanelTest, PlainClaimCreditsAndClosesWhenTheFlightEnds) {
    const int coins = Global::Config::save.coin;
    // The third argument offers the double claim, the fifth selects garden mode and the last is
    // the callback, here none.
    RewardPanel::LoadPanel()->Show(Config::RewardParam(RewardType::DailyTask, Record({{101, 1}}), false, "", false, true, {}));
    EXPECT_TRUE(panel->claimBtn.Get()->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(panel->doubleClaimBtn.Get()->GetGameObject().IsActiveSelf());
    eng.Step(40);
    panel->claimBtn.Get()->Click();
    // The button is locked within the click itself, while the panel stays up until the flight is
    // over, so a second click in between has nothing to press.
    EXPECT_FALSE(panel->claimBtn.Get()->Interactable());
    eng.Step(60 * 3);
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
    // Item 101 is not coins, so the balance must be the same as before the claim.
    EXPECT_EQ(Global::Config::save.coin, coins);
    EXPECT_TRUE(platform::Analytics::LastEvent("Daily_Claim_1"));
    // The panel object is reused, so a listener left over from this opening would run again on the
    // next opening's click.
    EXPECT_EQ(panel->claimBtn.Get()->onClick.ListenerCount(), 0u);

    // Reopened, every slot shows again although the flight hid them.
    Common::RewardManager::Instance().Show(RewardType::DailyTask, Record({{101, 1}}), false);
    EXPECT_TRUE(SlotShown(0));
    EXPECT_TRUE(panel->rewardList[0].Get()->icon.Get()->GetGameObject().IsActiveSelf());
}

TEST_F(RewardPanelTest, DoubleOfferComesFirstAndThePlainClaimJoinsAtTwoSeconds) {
    // The last argument turns the double offer on. Neither the steps nor the times below apply to
    // an opening without it.
    Common::RewardManager::Instance().Show(RewardType::DailyTask, Record({{101, 1}}), true);
    engine::Button* dbl = panel->doubleClaimBtn.Get();
    engine::Button* claim = panel->claimBtn.Get();
    EXPECT_FALSE(dbl->GetGameObject().IsActiveSelf());
    eng.Step(60);  // 1 s
    EXPECT_TRUE(dbl->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(dbl->Interactable());
    EXPECT_FALSE(claim->GetGameObject().IsActiveSelf());
    // 60 + 66 = 126 frames, or 2.1 s. The buttons are still sliding apart at this point, which is
    // why the double button is locked again although it was usable at 1 s.
    eng.Step(66);  // 2.1 s
    EXPECT_TRUE(claim->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(dbl->Interactable());
    eng.Step(30);  // 2.6 s
    EXPECT_TRUE(dbl->Interactable());
    EXPECT_TRUE(claim->Interactable());
    // Both buttons come to rest at the same distance from the middle, the double claim on the
    // right and the plain claim on the left.
    EXPECT_NEAR(dbl->GetTransform().LocalPosition().x, RewardPanel::kSlideX, 1e-3f);
    EXPECT_NEAR(claim->GetTransform().LocalPosition().x, -RewardPanel::kSlideX, 1e-3f);
}

TEST_F(RewardPanelTest, PenguinRaceShowsItsCounterInPlaceOfSlotZero) {
    // The first pair's amount, 7, goes to the race counter without the "x" that a slot would put
    // before it. The second pair still uses its normal slot.
    Common::RewardManager::Instance().Show(RewardType::PenguinRace, Record({{1, 7}, {101, 1}}), false);
    EXPECT_TRUE(panel->PenguinRace.Get()->IsActiveSelf());
    EXPECT_EQ(panel->PenguinRaceText.Get()->GetText(), "7");
    EXPECT_FALSE(SlotShown(0));
    EXPECT_TRUE(SlotShown(1));
}

TEST_F(RewardPanelTest, GardenModeFliesIconsRunsTheCallbackAndClosesWithoutCrediting) {
    auto& guideBtn = engine::GameObject::Create("GuideBtn");
    // Answers for seeds alone, so an icon arriving at guideBtn also shows that the panel asked for
    // the seed target with item 1003.
    garden.target = [&](bool isSeeds) { return isSeeds ? &guideBtn : nullptr; };
    int guideShown = -1;
    garden.guide = [&](int id) { guideShown = id; };
    Global::Misc::firstHarvestFlowerId = 3;
    // The whole save is compared as text, so a change to another written field would show up as
    // well as a change in coins.
    const std::string before = Global::Config::save.ToText();
    int calls = 0;
    RewardPanel::LoadPanel()->Show(Config::RewardParam(RewardType::Garden, Record({{1003, 1}}), false, "", true, true,
                                                       [&] { ++calls; }));
    // No frame is stepped between the click and the next three checks: the callback, the closing
    // and the icon's move to the target all happen inside the click.
    panel->claimBtn.Get()->Click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
    EXPECT_EQ(guideBtn.GetTransform().ChildCount(), 1);
    // The icon hangs on the target and not on the panel, so its flight goes on after the panel is
    // hidden. The guide appears within these 60 frames, and the flower id is then set back to -1.
    eng.Step(60);
    EXPECT_EQ(guideShown, 3);
    EXPECT_EQ(Global::Misc::firstHarvestFlowerId, -1);
    EXPECT_EQ(Global::Config::save.ToText(), before);
}

}  // namespace

namespace {

TEST_F(RewardPanelTest, DoubleClaimPaysTwiceOnlyAfterTheAdAndClosesThePopup) {
    const int coins = Global::Config::save.coin;
    Common::RewardManager::Instance().Show(RewardType::DailyTask, Record({{1, 10}}), true);
    // The double button is hidden at opening and is up and usable after one second.
    eng.Step(60);
    // Without an ad service the offer stays usable.
    panel->doubleClaimBtn.Get()->Click();
    EXPECT_TRUE(panel->doubleClaimBtn.Get()->Interactable());
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    // Makes the fake hold the reward callback in pending, which separates asking for the ad from
    // being paid for it.
    ads.fake.payAtOnce = false;
    panel->doubleClaimBtn.Get()->Click();
    EXPECT_FALSE(panel->doubleClaimBtn.Get()->Interactable());
    EXPECT_EQ(Global::Config::save.coin, coins);
    ASSERT_EQ(ads.fake.pending.size(), 1u);
    // Stands for the ad being watched to the end. The record's 10 coins are paid twice, so the
    // balance rises by 20.
    ads.fake.pending[0]();
    EXPECT_EQ(Global::Config::save.coin, coins + 20);
    EXPECT_TRUE(platform::Analytics::LastEvent("Daily_DoubleClaim_1"));
    eng.Step(60 * 2);
    EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
}

}  // namespace

namespace {

// Every way an opening ends runs its callback exactly once, whatever number of flights (and
// so of close requests) the claim starts.
class RewardPanelCallbackTest : public RewardPanelTest {
protected:
    // The base SetUp goes first because it loads the panel. The label must be in place before a
    // test opens a reward, since the coin flight asks the menu for it.
    void SetUp() override {
        RewardPanelTest::SetUp();
        coinLabel = &engine::GameObject::Create("CoinLabel").AddComponent<engine::Text>();
        coins.label = coinLabel;
    }
    // The menu's coin label, so a coin record flies twice (coins and items).
    struct CoinMenu final : UI::IMainMenuTargets {
        engine::Text* label = nullptr;
        engine::Text* MainCoinText() override { return label; }
    };
    engine::Text* coinLabel = nullptr;
    CoinMenu coins;
    // Registered after the base fixture's menuScope for the same interface, and released before
    // it.
    Common::Services::Scope<UI::IMainMenuTargets> coinScope{coins};
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
};

enum class Ending { PlainClaim, DoubleClaim, Close, GardenClaim };

TEST_F(RewardPanelCallbackTest, EveryEndingRunsTheCallbackOnce) {
    auto& garden_target = engine::GameObject::Create("Collection");
    garden.target = [&](bool) { return &garden_target; };
    // coinsCredited is the balance expected at the end, for example 2 x 100 for the double claim.
    // creditedAtClick marks the endings whose callback is checked straight after the click, before
    // more frames run.
    const struct {
        Ending ending;
        int coinsCredited;
        bool creditedAtClick;
    } cases[] = {
        {Ending::PlainClaim, 100, true},
        {Ending::DoubleClaim, 200, true},
        {Ending::Close, 0, false},
        {Ending::GardenClaim, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        // Starting from zero makes the balance equal to what this case credited, whatever the case
        // before it left behind.
        Global::Config::save.coin = 0;
        int calls = 0;
        // -1 cannot be mistaken for a balance of 0 if the callback has not run.
        int coinsAtCall = -1;
        const bool garden_mode = c.ending == Ending::GardenClaim;
        RewardPanel::LoadPanel()->Show(Config::RewardParam(RewardType::PenguinRace, Record({{1, 100}, {101, 1}}),
                                                           c.ending == Ending::DoubleClaim, "", garden_mode, true, [&] {
                                                               ++calls;
                                                               coinsAtCall = Global::Config::save.coin;
                                                           }));
        eng.Step(60 * 3);  // past the double offer's slide
        switch (c.ending) {
            case Ending::PlainClaim:
            case Ending::GardenClaim: panel->claimBtn.Get()->Click(); break;
            case Ending::DoubleClaim: panel->doubleClaimBtn.Get()->Click(); break;
            case Ending::Close: panel->Hide(); break;
        }
        if (c.creditedAtClick) {
            // Paid at once: the source hears of it with the coins already in the save, before
            // the flights land.
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(coinsAtCall, c.coinsCredited);
            EXPECT_TRUE(panel->GetGameObject().IsActiveSelf());
        }
        // Gives the flights four seconds to land. The record holds coins and an item, so more than
        // one flight may ask for the close, and calls must still be 1.
        eng.Step(60 * 4);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(panel->GetGameObject().IsActiveSelf());
        EXPECT_EQ(Global::Config::save.coin, c.coinsCredited);
        // A later close of the hidden pop-up runs nothing more.
        panel->Hide();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(RewardPanelCallbackTest, ALateFlightOfAClaimDoesNotCloseTheNextReward) {
    int first = 0, second = 0;
    RewardPanel::LoadPanel()->Show(
        Config::RewardParam(RewardType::DailyTask, Record({{1, 10}, {101, 1}}), false, "", false, true, [&] { ++first; }));
    eng.Step(40);
    // Pays and runs the first callback at once, but leaves flights in the air that will end during
    // the next opening.
    panel->claimBtn.Get()->Click();
    // The next reward opens while the claim's flights are still on their way.
    RewardPanel::LoadPanel()->Show(
        Config::RewardParam(RewardType::DailyTask, Record({{102, 1}}), false, "", false, true, [&] { ++second; }));
    eng.Step(60 * 4);
    EXPECT_EQ(first, 1);
    // Zero here means the old flights landed without being taken for the end of the second reward,
    // whose callback waits for its own claim.
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(panel->GetGameObject().IsActiveSelf());
    panel->claimBtn.Get()->Click();
    EXPECT_EQ(second, 1);
}

}  // namespace
