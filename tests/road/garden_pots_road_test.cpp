// The garden's pots as a player sees them: each pot shows the drawing of its state, from the
// save when the garden opens and again after feeding and harvesting.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "tests/road/road_game.h"

namespace road {
namespace {

using engine::ui::UiDumpNode;

std::string PotSprite(const RoadGame& game, int pot) {
    std::optional<UiDumpNode> icon = game.Node("GardenScreen/Pots/Pot" + std::to_string(pot) + "/Icon");
    return icon ? icon->sprite : std::string("(no pot picture)");
}

TEST(RoadGardenPots, EachPotShowsItsStatesDrawingAndChangesWithIt) {
    DataFolder data;
    ReturningPlayer player;
    // Pots 1 to 3 are open at level 35, the fourth is the next to open, 5 and 6 come later.
    player.level = 35;
    player.coins = 1000;
    player.settings.emplace_back("gardenNewbie", 1);
    data.WriteReturningPlayer(player);
    engine::Json save = data.Save();
    ASSERT_TRUE(save.is_object());
    const RoadOptions options;
    save["plantingList"] = engine::Json::array(
        {{{"id", 2}, {"flowerId", 1}, {"flowerState", 2}, {"plantingTime", options.now.ToString()}},
         {{"id", 3}, {"flowerId", 2}, {"flowerState", 3}, {"plantingTime", options.now.AddMinutes(-600).ToString()}}});
    save["bagItems"] = engine::Json::array({{{"id", 1}, {"itemType", 2}, {"number", 1}, {"random", 0}}});
    ASSERT_TRUE(engine::WriteFileAtomic(data.Path() / "Save.json", engine::JsonDump(save)));

    RoadGame game(data.Path(), options);
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    game.CloseOpenPanels();
    ASSERT_TRUE(game.PressWhenReady("Bars/Bottom/GardenBtn"));
    ASSERT_TRUE(game.WaitForControl("GardenScreen/Pots/Pot3/StateBtn"));
    game.StepSeconds(1.5);  // the bloom's fade-in
    struct Shown { int pot; const char* sprite; };
    for (const Shown& s : {Shown{1, "flower_pot_empty"}, Shown{2, "flower_pot_seeded"}, Shown{3, "flower_pot_bloom"},
                           Shown{4, "flower_pot_empty"}, Shown{5, "flower_pot_empty"}}) {
        EXPECT_EQ(PotSprite(game, s.pot), s.sprite) << "pot " << s.pot;
    }
    std::optional<UiDumpNode> flower = game.Node("GardenScreen/Pots/Pot3/Flower");
    ASSERT_TRUE(flower);
    EXPECT_EQ(flower->sprite, "flower_2") << "the blooming flower stands in its pot";

    // The fertiliser ripens the growing pot: it turns to bloom once its feeding is over.
    ASSERT_TRUE(game.Press("GardenScreen/Pots/Pot2/StateBtn"));
    game.StepSeconds(0.5);
    EXPECT_EQ(PotSprite(game, 2), "flower_pot_seeded") << "still feeding";
    game.StepSeconds(1.0);
    EXPECT_EQ(PotSprite(game, 2), "flower_pot_bloom");

    // A harvest leaves the pot empty.
    ASSERT_TRUE(game.PressWhenReady("GardenScreen/Pots/Pot3/StateBtn"));
    game.StepSeconds(0.5);
    EXPECT_EQ(PotSprite(game, 3), "flower_pot_empty");
}

}  // namespace
}  // namespace road
