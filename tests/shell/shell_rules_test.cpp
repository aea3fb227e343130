// The shell's rules that need no scene: language choice, loading bar, unlock levels, time
// formats, the back key and the map's row arithmetic.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "shell/login/loading_progress.h"
#include "shell/map/level_map.h"
#include "shell/menu/back_key.h"
#include "shell/menu/main_menu.h"

namespace {

using engine::SystemLanguage;

// A stored index from 0 to 4 wins, even when the system language is unknown. A value outside that
// range, such as -1, 5 or -7, leaves the choice to the system language.
TEST(LanguageChoice, StoredChoiceBeatsTheSystemLanguage) {
    // The expected index is optional because 0 is a real answer: English and German both give 0,
    // while an unknown system language with no usable stored index gives nullopt.
    struct Case { int stored; SystemLanguage system; std::optional<int> expected; };
    const Case cases[] = {
        {-1, SystemLanguage::Russian, 1},    {-1, SystemLanguage::Vietnamese, 2}, {-1, SystemLanguage::Thai, 3},
        {-1, SystemLanguage::Indonesian, 4}, {-1, SystemLanguage::English, 0},    {-1, SystemLanguage::German, 0},
        {-1, SystemLanguage::Unknown, std::nullopt},                              {0, SystemLanguage::Russian, 0},
        {4, SystemLanguage::Thai, 4},        {3, SystemLanguage::Unknown, 3},
        // A stored value that is no language index is ignored, never used as one.
        {5, SystemLanguage::Russian, 1},     {-7, SystemLanguage::Thai, 3},       {1000, SystemLanguage::Unknown, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shell::ChooseLanguage(c.stored, c.system), c.expected) << c.stored << " " << static_cast<int>(c.system);
}

// The share is timer over duration, held at 1 once the timer passes the end: 9 of 5 seconds still
// gives 1. The text cuts the fraction off instead of rounding, so 4.99 of 5 gives 0.998 and reads
// 99%, not 100%.
TEST(LoadingBar, ShareAndPercent) {
    struct Case { float timer; float duration; float share; const char* text; };
    const Case cases[] = {
        {0.f, 5.f, 0.f, "0%"},      {2.5f, 5.f, 0.5f, "50%"}, {4.99f, 5.f, 0.998f, "99%"},
        {5.f, 5.f, 1.f, "100%"},    {9.f, 5.f, 1.f, "100%"},
        // A cool-down of 0 or less fills once any time has passed, never while time stands,
        // and divides by nothing.
        {0.f, 0.f, 0.f, "0%"},      {0.02f, 0.f, 1.f, "100%"}, {0.1f, -3.f, 1.f, "100%"},
    };
    for (const Case& c : cases) {
        // The text is made from the computed share, not from the table's rounded one, so the two
        // functions are checked as the chain they form.
        const float share = Shell::LoadingShare(c.timer, c.duration);
        EXPECT_NEAR(share, c.share, 1e-3f) << c.timer << "/" << c.duration;
        EXPECT_EQ(Shell::PercentText(share), c.text);
    }
}

// The unlock levels are static fields of Main that ApplyAbTest overwrites, so a change made in one
// test would reach the next without this fixture.
class UnlockTable : public ::testing::Test {
protected:
    // Runs after a failed test too. The three numbers repeat the levels the first test expects
    // (12, 23 and 27), so a changed default has to be changed here and in that table together.
    void TearDown() override {
        Main::LuckyWheelOpenLv = 12;
        Main::DailyCoinsOpenLv = 23;
        Main::DailyTaskOpenLv = 27;
    }
};

TEST_F(UnlockTable, FeatureButtonsShowFromTheirLevel) {
    using B = Main::Button;
    struct Case { B button; int level; bool shown; };
    // Most buttons get a pair of rows around their edge: DailyChallenge is hidden at 33 and shown
    // at 34. WowChallenge and Shop have one row each, which fixes no lower edge for them.
    const Case cases[] = {
        {B::DailyBonus, 3, false},     {B::DailyBonus, 4, true},      {B::StageReward, 5, false},
        {B::StageReward, 6, true},     {B::LuckyWheel, 11, false},    {B::LuckyWheel, 12, true},
        {B::GetCoins, 22, false},      {B::GetCoins, 23, true},       {B::DailyTask, 26, false},
        {B::DailyTask, 27, true},      {B::DailyChallenge, 33, false}, {B::DailyChallenge, 34, true},
        {B::WowChallenge, 30, true},   {B::CollectBubbles, 9, false}, {B::CollectBubbles, 10, true},
        {B::PenguinComeHome, 39, false}, {B::PenguinComeHome, 40, true}, {B::Shop, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Main::ButtonShown(c.button, c.level), c.shown) << static_cast<int>(c.button) << " at " << c.level;
}

TEST_F(UnlockTable, TheAbSwitchMovesThreeButtons) {
    using B = Main::Button;
    // Value 0 keeps the wheel at its level of 12, so level 8 hides it; value 1 then lowers that
    // edge to exactly 8.
    Main::ApplyAbTest(0);
    EXPECT_FALSE(Main::ButtonShown(B::LuckyWheel, 8));
    Main::ApplyAbTest(1);
    EXPECT_TRUE(Main::ButtonShown(B::LuckyWheel, 8));
    EXPECT_FALSE(Main::ButtonShown(B::LuckyWheel, 7));
    // Level 12 lies well under the 23 that GetCoins needs by default, so this passes only if the
    // switch lowered it.
    EXPECT_TRUE(Main::ButtonShown(B::GetCoins, 12));
    EXPECT_TRUE(Main::ButtonShown(B::DailyTask, 15));
    EXPECT_FALSE(Main::ButtonShown(B::DailyTask, 14));
    EXPECT_FALSE(Main::ButtonShown(B::DailyChallenge, 33));  // not moved
}

TEST(CountdownText, EventLabelsAndCooldowns) {
    using engine::TimeSpan;
    struct Case { TimeSpan left; const char* text; };
    // Up to and including one minute the text is minutes and seconds; at 1:01 it turns to hours
    // and minutes and the second is dropped. Whole days are dropped as well: one day and two hours
    // reads 02h:00m.
    const Case cases[] = {
        {TimeSpan(0, 0, 0, 30), "00m:30s"},  {TimeSpan(0, 2, 5, 0), "02h:05m"}, {TimeSpan(1, 2, 0, 0), "02h:00m"},
        {TimeSpan(0, 0, 1, 0), "01m:00s"},   {TimeSpan(0, 0, 1, 1), "00h:01m"}, {TimeSpan(0, 0, 0, -1), "7h:0m"},
    };
    for (const Case& c : cases) EXPECT_EQ(Main::EventCountdownText(c.left), c.text);
    EXPECT_EQ(Main::MinutesSeconds(120), "02:00");
    EXPECT_EQ(Main::MinutesSeconds(59), "00:59");
    EXPECT_EQ(Main::MinutesSeconds(-4), "00:00");
}

TEST(BackKey, OneRulePerSceneAndState) {
    using Shell::BackAction;
    struct Case { const char* scene; bool battle, hud, pause, main; BackAction action; };
    // In the battle scene the key pauses only with a live battle, its HUD and no pause panel.
    // Without the object its scene is built around, a scene falls back to Quit.
    const Case cases[] = {
        {"Battle", true, true, false, false, BackAction::PressPause},
        {"Battle", true, true, true, false, BackAction::Nothing},
        // The win panel waits for its claim: the HUD is gone but the battle lives on.
        {"Battle", true, false, false, false, BackAction::Nothing},
        {"Battle", false, false, false, false, BackAction::Quit},
        {"Main", false, false, false, true, BackAction::OpenExitPage},
        {"Main", false, false, false, false, BackAction::Quit},
        {"Login", false, false, false, false, BackAction::Quit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shell::BackActionFor(c.scene, c.battle, c.hud, c.pause, c.main), c.action) << c.scene;
}

// Levels count from 1 and rows from 0, six levels to a row: (5500 - 1) / 6 gives row 916.
// LowRow(3) is -1, so a low row can lie before the first one.
TEST(LevelMapLayout, RowsAndFocus) {
    const Shell::LevelMapLayout layout;
    EXPECT_EQ(Shell::LevelMapLayout::RowOf(1), 0);
    EXPECT_EQ(Shell::LevelMapLayout::RowOf(6), 0);
    EXPECT_EQ(Shell::LevelMapLayout::RowOf(7), 1);
    EXPECT_EQ(Shell::LevelMapLayout::HighRow(3), 3);
    EXPECT_EQ(Shell::LevelMapLayout::LowRow(3), -1);
    EXPECT_EQ(Shell::LevelMapLayout::RowOf(5500), 916);
    // Level 5500 needs 917 rows; at 700 each they take 641900, and a further 250 makes 642150.
    EXPECT_FLOAT_EQ(layout.ContentHeight(5500), 642150.f);
    EXPECT_EQ(layout.ShowIndex(0.f), 0);
    EXPECT_EQ(layout.ShowIndex(-700.f), 1);
    EXPECT_EQ(layout.ShowIndex(-7000.f), 10);
    struct Case { int battle; int cur; int focus; };
    // A battle level of 0 or above 10000 gives way to the current level; 10000 itself is still
    // taken.
    for (Case c : {Case{0, 17, 17}, Case{10001, 17, 17}, Case{10000, 17, 10000}, Case{5, 17, 5}})
        EXPECT_EQ(Shell::FocusLevel(c.battle, c.cur), c.focus);
}

TEST(LevelMapLayout, ButtonStates) {
    using S = Shell::LevelButtonState;
    // Position against the current level decides first, and stars matter only below it: level 6 is
    // locked with 0 stars, and level 5 is current with none recorded.
    EXPECT_EQ(Shell::ButtonStateOf(5, 5, -1), S::Current);
    EXPECT_EQ(Shell::ButtonStateOf(4, 5, 3), S::PassedThreeStars);
    EXPECT_EQ(Shell::ButtonStateOf(4, 5, 2), S::Passed);
    EXPECT_EQ(Shell::ButtonStateOf(4, 5, -1), S::Passed);  // passed without an entry
    EXPECT_EQ(Shell::ButtonStateOf(6, 5, 0), S::Locked);
}

}  // namespace
