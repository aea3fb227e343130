// A new player's first start: the loading screen hands over straight to level 1, its tip
// is pressed away, the level is won by drags on the board, the win panel's claim leads to
// the main menu, and the menu shows what the save holds. A give-up from the pause panel
// costs one life, in the first battle and in one started from the menu.

#include <gtest/gtest.h>

#include <string>

#include "tests/road/road_game.h"

namespace road {
namespace {

TEST(RoadFirstStart, LevelOneIsWonAndTheMenuShowsTheSavedCoins) {
    DataFolder data;
    RoadGame game(data.Path());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForScene("Battle", 20.0)) << "a first start goes straight into level 1";
    ASSERT_TRUE(game.DismissLevelTip(1));
    ASSERT_TRUE(game.PlayBattle());
    ASSERT_TRUE(game.PressWhenReady("WinPanel/Popup/Buttons/Claim", 20.0));
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(3.0);

    const std::optional<int64_t> level = data.SavedInt("curLevelId");
    ASSERT_TRUE(level);
    EXPECT_EQ(*level, 2);
    const std::optional<int64_t> coins = data.SavedInt("coin");
    ASSERT_TRUE(coins);
    std::optional<engine::ui::UiDumpNode> label = game.Node("Bars/Top/Coins/Text");
    ASSERT_TRUE(label) << "no coin label on the menu";
    EXPECT_EQ(label->text, std::to_string(*coins)) << "the menu's coins differ from the save's";
}

TEST(RoadLives, EachGiveUpCostsOneLife) {
    DataFolder data;
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Battle", 20.0));
    ASSERT_TRUE(game.DismissLevelTip(1));
    ASSERT_TRUE(game.PressWhenReady("PlayMainTop/Pause"));
    ASSERT_TRUE(game.PressWhenReady("LevelPausePanel/Popup/Home"));
    ASSERT_TRUE(game.WaitForScene("Main"));
    EXPECT_EQ(data.SavedInt("health"), 4) << "the first give-up of a fresh install";

    // Once more from the menu.
    ASSERT_TRUE(game.StartLevelFromMenu(1));
    ASSERT_TRUE(game.PressWhenReady("PlayMainTop/Pause"));
    ASSERT_TRUE(game.PressWhenReady("LevelPausePanel/Popup/Home"));
    ASSERT_TRUE(game.WaitForScene("Main"));
    EXPECT_EQ(data.SavedInt("health"), 3) << "a give-up after a visit of the menu";
    std::optional<engine::ui::UiDumpNode> hearts = game.Node("Bars/Top/Lives/Heart/Count");
    ASSERT_TRUE(hearts);
    EXPECT_EQ(hearts->text, "3");
}

}  // namespace
}  // namespace road
