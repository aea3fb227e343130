/*
 * Opens the daily challenge panel with the wall clock set to 12 March 2024 and checks which level
 * it chooses, which days it opens and whether a tap is heard. Won days come from one key-value
 * list per month, so a test stores them before Open. The panel puts its choice into the global
 * BattleData, which the tests read next to the widgets. The sound test keeps the same set-up and
 * adds the Null audio backend.
 */
#include "features/daily_challenge/challenge_panel.h"

#include <gtest/gtest.h>

#include "core/audio_manager.h"
#include "engine/audio/audio.h"
#include "features/daily_challenge/challenge_calendar.h"
#include "tests/core/heard_sounds.h"
#include "tests/features/daily_common/daily_panel_fixture.h"

namespace daily_test {
namespace {

using engine::DateTime;
using UI::Panel::ChallengePanel;

class ChallengePanelTest : public DailyPanelFixture {
protected:
    ChallengePanel* Open() {
        auto* panel = Common::PanelManager::Instance().Show<ChallengePanel>();
        eng.Step();
        return panel;
    }
    // Grid index of a day's cell. The first number of the pair is the cell of day 1, so day 3 lies
    // two cells further. The date has to lie in the month shown, because that offset can differ
    // between months.
    static int Position(const DateTime& date, int day) { return Daily::GetFirstOfWeekInMonth(date).first + day - 1; }
};

TEST_F(ChallengePanelTest, OpeningChoosesTodaysFreeLevelAndMarksWonDays) {
    // 2024-03-12: day 132 from the start.
    engine::KeyValueStore::SetString("2024-03", "[3, 12, 40]");
    engine::KeyValueStore::SetString("2024-02", "[29, 5]");
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->currentMonth.size(), static_cast<size_t>(Daily::kChallengeGridCells));
    EXPECT_EQ(panel->monthText->GetText(), "2024-03");
    EXPECT_EQ(Common::Global::BattleData::GameMode, Common::GameMode::CollectCoins);
    // Day 132 gives level 133, one more than the day count.
    EXPECT_EQ(Common::Global::BattleData::levelId, 133);
    EXPECT_EQ(Common::Global::BattleData::dateInfo.Date(), DateTime(2024, 3, 12));
    EXPECT_EQ(panel->curMonthCompletedCount, 2) << "a day outside the month is ignored";
    // 2024 is a leap year, so 29 is a real day of February and both stored days count.
    EXPECT_EQ(panel->preMonthCompletedCount, 2);
    EXPECT_EQ(panel->targetText->GetText(), "2/31");
    const DateTime now = engine::WallClock::Now();
    EXPECT_TRUE(panel->currentMonth[static_cast<size_t>(Position(now, 3))]->completed->IsActiveSelf());
    EXPECT_FALSE(panel->levelButton->Interactable()) << "today is won already";
    EXPECT_FALSE(panel->currentMonth[static_cast<size_t>(Position(now, 13))]->isActive) << "later days are closed";
    EXPECT_FALSE(panel->currentMonth[static_cast<size_t>(Position(now, 31))]->dayBtn->Interactable());
}

TEST_F(ChallengePanelTest, APastDayNeedsAnAdAndThePagesSwitchMonths) {
    ChallengePanel* panel = Open();
    EXPECT_TRUE(panel->levelButton->Interactable());
    EXPECT_FALSE(panel->levelButtonAd->IsActiveSelf()) << "today is free";
    const DateTime now = engine::WallClock::Now();
    panel->currentMonth[static_cast<size_t>(Position(now, 2))]->dayBtn->Click();
    // The 2nd is ten days before the 12th, so its level is ten below 133. The tap alone writes
    // BattleData, before a battle starts.
    EXPECT_EQ(Common::Global::BattleData::levelId, 123);
    EXPECT_TRUE(panel->levelButtonAd->IsActiveSelf());

    panel->levelButton->Click();  // no ad ready: the toast, no battle
    EXPECT_EQ(toasts.fake.texts, (std::vector<std::string>{"The Ad is loading. Please try again later."}));
    EXPECT_FALSE(panel->levelButton->Interactable());

    panel->preBtn->Click();
    EXPECT_EQ(panel->curPage, 0);
    EXPECT_EQ(panel->monthText->GetText(), "2024-02");
    EXPECT_EQ(panel->targetText->GetText(), "0/29");
    const DateTime feb(2024, 2, 1);
    // The position is computed for February, not for today. Day 20 is above today's 12, a number
    // that would be closed on the March page.
    auto* late = panel->preMonth[static_cast<size_t>(Position(feb, 20))].Get();
    EXPECT_TRUE(late->isActive) << "a day of the previous month after today's number is open";
    late->dayBtn->Click();
    EXPECT_EQ(Common::Global::BattleData::dateInfo.Date(), DateTime(2024, 2, 20));
    panel->nextBtn->Click();
    EXPECT_EQ(panel->curPage, 1);
    EXPECT_FALSE(panel->levelButton->Interactable()) << "switching pages clears the choice";

    panel->close->Click();
    // Opening set the mode to CollectCoins; closing puts it back to Normal.
    EXPECT_EQ(Common::Global::BattleData::GameMode, Common::GameMode::Normal);
}

// A tap on an open day is heard as every other button of the game.
class ChallengePanelSoundTest : public ChallengePanelTest {
protected:
    void SetUp() override {
        ChallengePanelTest::SetUp();
        engine::Audio::Init(engine::AudioBackendKind::Null);
    }
};

TEST_F(ChallengePanelSoundTest, ATapOnAnOpenDayClicks) {
    Common::CreateAudioManager();
    eng.Step();
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    const DateTime now = engine::WallClock::Now();
    for (int day : {2, 12}) {  // a past day and today
        SCOPED_TRACE(day);
        auto* cell = panel->currentMonth[static_cast<size_t>(Position(now, day))].Get();
        ASSERT_TRUE(cell->isActive);
        // Counted again for each day, since the voice of the first tap may still be playing at the
        // second.
        const int before = core_test::PlayingVoicesOf("Button");
        cell->dayBtn->Click();
        EXPECT_EQ(core_test::PlayingVoicesOf("Button"), before + 1);
        EXPECT_EQ(Common::Global::BattleData::dateInfo.Date(), DateTime(2024, 3, day));
    }
}

}  // namespace
}  // namespace daily_test
