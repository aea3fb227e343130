// The wow challenge panel on a headless engine with its look: the booster slots shown for the
// stage's level, the win streak's free selection and the play press that turns the selected
// slots into battle flags and spends their counters.

#include "features/wow_challenge/wow_challenge_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/loader.h"
#include "engine/ui/button.h"
#include "platform/analytics.h"
#include "features/wow_challenge/wow_challenge.h"
#include "shell/level/streak_bonus_system.h"
#include "tests/features/daily_common/daily_panel_fixture.h"

namespace daily_test {
namespace {

using BD = Common::Global::BattleData;
using Manager::WowChallenge;
using Shell::AssistType;
using UI::Panel::WowChallengePanel;

// The battle flags are statics that a play press leaves set, so they are cleared both before and
// after each test.
class WowChallengePanelTest : public DailyPanelFixture {
protected:
    void SetUp() override {
        DailyPanelFixture::SetUp();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        ResetFlags();
    }
    void TearDown() override {
        // Runs before the base tears down, so tests of other fixtures in the same program don't
        // start with these flags.
        ResetFlags();
        DailyPanelFixture::TearDown();
    }
    static void ResetFlags() {
        BD::freeBomb = BD::twoRocket = BD::addSlot = false;
        BD::isWowchallenge = false;
        BD::GameMode = Common::GameMode::Normal;
        BD::levelId = 0;
    }
    // Opens the panel at a stage with a streak and the three counters (laser, rocket, add-ball);
    // settled, the play button has popped in.
    WowChallengePanel* Open(int process, int streak, std::array<int, 3> counters, bool settle = true) {
        // The streak and the counters must be in place before Show, because the panel picks its
        // selected slots and their texts while it opens.
        Common::StreakBonusSystem::Instance().SetStreakCount(streak);
        Common::Save& save = Common::Global::Config::save;
        save.laserAssitCount = counters[0];
        save.roketAssistCount = counters[1];
        save.addBallCount = counters[2];
        // The failure count runs on across openings, so the value before Show is kept and only the
        // difference matters.
        const int misses = engine::ui::BindFailureCount();
        auto* panel = Common::PanelManager::Instance().Show<WowChallengePanel>(process);
        eng.Step();
        EXPECT_EQ(engine::ui::BindFailureCount(), misses) << "a node the panel binds is missing";
        EXPECT_NE(panel, nullptr);
        if (settle) StepSeconds(1.0);
        // EXPECT_NE above records a null panel but doesn't stop, so the size is read only behind
        // this check.
        if (panel) {
            EXPECT_EQ(panel->shootingPropContant.size(), 3u);
        }
        return panel;
    }
    // at throws on an index the panel has no slot for, where plain indexing would read past the
    // end.
    static Shell::BoosterItem& Slot(WowChallengePanel& panel, int i) { return *panel.shootingPropContant.at(i).Get(); }
    static std::array<bool, 3> Selected(WowChallengePanel& panel) {
        return {Slot(panel, 0).isGet, Slot(panel, 1).isGet, Slot(panel, 2).isGet};
    }
    static std::array<int, 3> Counters() {
        const Common::Save& save = Common::Global::Config::save;
        return {save.laserAssitCount, save.roketAssistCount, save.addBallCount};
    }
    static std::array<bool, 3> Flags() { return {BD::freeBomb, BD::twoRocket, BD::addSlot}; }
    // Reads the save back from its file, which shows that the play press wrote the counters out
    // and didn't just change them in memory.
    static std::array<int, 3> CountersOnDisk() {
        const Common::Save disk = Common::Save::LoadSaveData();
        return {disk.laserAssitCount, disk.roketAssistCount, disk.addBallCount};
    }
};

// A streak of 1 or 2 selects the laser, 3 adds the rocket and 4 the extra ball. The slots' order
// is laser, rocket, add-ball throughout, in the counters as in the flags.
TEST_F(WowChallengePanelTest, TheSlotsShowForTheStageLevelAndTheStreakSelectsThem) {
    struct Case {
        int streak;
        std::array<bool, 3> selected;
    };
    for (const Case& c : {Case{0, {false, false, false}}, Case{1, {true, false, false}}, Case{2, {true, false, false}},
                          Case{3, {true, true, false}}, Case{4, {true, true, true}}}) {
        // The rocket's 0 is there for the buy button: it shows up to a streak of 2 and goes at 3,
        // when the streak selects the slot although none is left.
        WowChallengePanel* panel = Open(3, c.streak, {2, 0, 5});
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Selected(*panel), c.selected) << "streak " << c.streak;
        constexpr std::array<AssistType, 3> types = {AssistType::Laser, AssistType::Rocket, AssistType::AddBall};
        for (int i = 0; i < 3; ++i) {
            Shell::BoosterItem& slot = Slot(*panel, i);
            EXPECT_EQ(slot.levelId, panel->levelId);
            EXPECT_EQ(slot.assistType, types[i]);
            EXPECT_FALSE(slot.IsLocked()) << "a wow level is above every booster's opening level";
            EXPECT_TRUE(slot.unlockedFace->IsActiveSelf());
            EXPECT_EQ(slot.getImage1->IsActiveSelf(), c.selected[i]);
        }
        EXPECT_EQ(Slot(*panel, 0).countText->GetText(), "2");
        EXPECT_EQ(Slot(*panel, 2).countText->GetText(), "5");
        // An empty, unselected slot offers to buy more.
        EXPECT_EQ(Slot(*panel, 1).addBtn->GetGameObject().IsActiveSelf(), !c.selected[1]);
        EXPECT_TRUE(panel->boostersBox->IsActiveSelf());
        // Hidden so that the next round opens the panel anew and selects by its own streak.
        panel->Hide();
    }
}

// With no streak nothing is free: laser and add-ball go from 2 and 1 to 1 and 0, and the rocket,
// which could not be selected, keeps its 0.
TEST_F(WowChallengePanelTest, ThePlayPressSetsTheFlagsAndSpendsTheSelectedCounters) {
    WowChallengePanel* panel = Open(0, 0, {2, 0, 1});
    ASSERT_NE(panel, nullptr);
    Slot(*panel, 0).faceBtn->Click();
    Slot(*panel, 1).faceBtn->Click();  // none left and not free: stays unselected
    Slot(*panel, 2).faceBtn->Click();
    EXPECT_EQ(Selected(*panel), (std::array<bool, 3>{true, false, true}));
    // Taken before the press, to be compared with the level that the battle data and the start
    // event are given.
    const int level = panel->levelId;
    panel->playBtn->Click();
    EXPECT_EQ(Flags(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(Counters(), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(CountersOnDisk(), Counters());
    EXPECT_TRUE(BD::isWowchallenge);
    EXPECT_EQ(BD::GameMode, WowChallenge::GameMode);
    EXPECT_EQ(BD::levelId, level);
    // The start is reported with the level as a number, as the play panel reports it.
    const auto start = platform::Analytics::LastEvent("Level_Start");
    ASSERT_TRUE(start);
    const platform::AnalyticsValue* id = start->Find("level_id");
    ASSERT_NE(id, nullptr);
    // The value is built from an int64_t, so an id sent as text would not compare equal.
    EXPECT_EQ(*id, platform::AnalyticsValue(int64_t{level}));
    // A second press before the battle has loaded spends nothing more.
    panel->playBtn->Click();
    EXPECT_EQ(Counters(), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(WowChallengePanelTest, AnEmptySlotBuysMoreAndComesBackSelected) {
    // Enough coins for the purchase below, so the press on the shop's button goes through.
    Common::Global::Config::save.coin = 5000;
    WowChallengePanel* panel = Open(0, 0, {0, 0, 0});
    ASSERT_NE(panel, nullptr);
    Shell::BoosterItem& rocket = Slot(*panel, 1);
    ASSERT_TRUE(rocket.addBtn->GetGameObject().IsActiveSelf());
    rocket.addBtn->Click();
    auto* shop = engine::FindObjectOfType<Shell::ShoppingPanel>();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->IsShown());
    // The purchase adds five rockets and selects the slot that asked for them. The play press then
    // uses one, which leaves 4.
    shop->fiveGoldBtn->Click();
    EXPECT_EQ(Common::Global::Config::save.roketAssistCount, 5);
    EXPECT_TRUE(rocket.isGet);
    panel->playBtn->Click();
    EXPECT_EQ(Flags(), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(Counters(), (std::array<int, 3>{0, 4, 0}));
}

// One streak with the counters before and after the press. A free booster sets its flag without
// touching its counter, so the two match in each case below.
struct FreeCase {
    int streak;
    std::array<int, 3> before, after;
    std::array<bool, 3> flags;
};

// Takes over the fixture's helpers and adds the parameter, so the cases run as separate tests,
// each on a fresh setup.
class WowChallengeFreeBoosterTest : public WowChallengePanelTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(WowChallengeFreeBoosterTest, TheStreaksBoostersAreFreeAndACounterNeverGoesBelowZero) {
    const FreeCase& c = GetParam();
    WowChallengePanel* panel = Open(2, c.streak, c.before);
    ASSERT_NE(panel, nullptr);
    panel->playBtn->Click();
    EXPECT_EQ(Flags(), c.flags);
    EXPECT_EQ(Counters(), c.after);
    EXPECT_EQ(CountersOnDisk(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Streaks, WowChallengeFreeBoosterTest,
                         ::testing::Values(
                             // A streak of 1 with no laser left: the first slot is selected and used for free.
                             FreeCase{1, {0, 0, 0}, {0, 0, 0}, {true, false, false}},
                             FreeCase{3, {1, 1, 1}, {1, 1, 1}, {true, true, false}},
                             FreeCase{4, {3, 2, 1}, {3, 2, 1}, {true, true, true}}),
                         [](const ::testing::TestParamInfo<FreeCase>& info) {
                             // The streak alone makes the name, as in Streak3. gtest needs unique
                             // names, so a second case with the same streak would need something
                             // more in its name.
                             return "Streak" + std::to_string(info.param.streak);
                         });

TEST_F(WowChallengePanelTest, AStreakRunOutBeforeThePressChargesAndStopsAtZero) {
    // The streak selected the laser and then fell: the slot is charged, one counter at 1
    // goes to 0 and the laser at 0 stays 0.
    WowChallengePanel* panel = Open(1, 3, {0, 1, 0});
    ASSERT_NE(panel, nullptr);
    // The slots stay selected from the opening, but whether they are free is decided at the press,
    // by the streak at that time.
    Common::StreakBonusSystem::Instance().SetStreakCount(0);
    panel->playBtn->Click();
    EXPECT_EQ(Flags(), (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(Counters(), (std::array<int, 3>{0, 0, 0}));
}

// A streak of 4 selects all three slots for free, and taking the rocket out clears its flag alone.
// The counters stay at 1, since the other two cost nothing.
TEST_F(WowChallengePanelTest, ADeselectedSlotStaysOutOfTheBattle) {
    WowChallengePanel* panel = Open(1, 4, {1, 1, 1});
    ASSERT_NE(panel, nullptr);
    Slot(*panel, 1).unGetBtn->Click();
    panel->playBtn->Click();
    EXPECT_EQ(Flags(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(Counters(), (std::array<int, 3>{1, 1, 1}));
}

TEST_F(WowChallengePanelTest, ALockedOrCompletedRunSpendsNoBoosters) {
    // Giving up starts a lock from this moment, so the panel below opens with the play button
    // disabled.
    WowChallenge::OnGiveUp(engine::WallClock::Now());
    WowChallengePanel* panel = Open(2, 0, {1, 1, 1});
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i) Slot(*panel, i).faceBtn->Click();
    EXPECT_FALSE(panel->playBtn->Interactable());
    // Called directly, past the disabled button, to show that OnPlay refuses a locked run by
    // itself and leaves flags, counters and battle mode alone.
    panel->OnPlay();
    EXPECT_EQ(Flags(), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(Counters(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_FALSE(BD::isWowchallenge);
    panel->Hide();

    // The completed run shows its banner in place of the slots.
    panel = Open(5, 4, {1, 1, 1});
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->boostersBox->IsActiveSelf());
    EXPECT_FALSE(panel->boostersTitle->IsActiveSelf());
    EXPECT_TRUE(panel->winPanel->IsActiveSelf());
}

// Both openings pass false for settle, since Open would otherwise step a second on and miss the
// time in which the button is hidden or locked.
TEST_F(WowChallengePanelTest, ThePlayButtonPopsInAfterThePanelAndAgainWhenTheLockEnds) {
    WowChallengePanel* panel = Open(1, 0, {0, 0, 0}, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->playBtn->GetGameObject().IsActiveSelf()) << "hidden while the panel pops in";
    StepSeconds(1.0);
    EXPECT_TRUE(panel->playBtn->GetGameObject().IsActiveSelf());
    panel->Hide();

    // A give-up lock a second from its end: the button comes back in when it is over.
    WowChallenge::OnGiveUp(engine::WallClock::Now() - engine::TimeSpan::FromSeconds(3598.0));
    panel = Open(1, 0, {0, 0, 0}, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->playBtn->Interactable());
    StepSeconds(4.0);
    EXPECT_TRUE(panel->playBtn->Interactable());
    EXPECT_TRUE(panel->playBtn->GetGameObject().IsActiveSelf());
    // The stepping goes on past the end of the lock, and the countdown must stop at zero rather
    // than run below it.
    EXPECT_EQ(panel->countdownText->GetText(), "00:00:00");
}

}  // namespace
}  // namespace daily_test
