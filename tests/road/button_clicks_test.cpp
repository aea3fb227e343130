// Every button of a screen is heard as one click when a player presses it, whichever screen
// holds it; a button whose rule is silent stays silent. Each case walks to its screen as a
// player does and presses the button at its centre.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/road/road_game.h"

namespace road {
namespace {

struct ClickCase {
    const char* name;
    int level;                                     // the player's current level
    std::vector<std::pair<std::string, int>> settings;
    std::function<bool(RoadGame&)> reach;           // walks to the screen; false when it cannot
    std::function<std::optional<engine::Vec2>(RoadGame&)> button;  // where the button is pressed
    int clicks;                                     // click sounds the press plays
};
void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

int ClicksHeard(const RoadGame& game) {
    const std::vector<std::string> clips = game.Audio().Clips();
    return static_cast<int>(std::count(clips.begin(), clips.end(), std::string("Button")));
}

bool ToMenu(RoadGame& game) {
    if (!game.WaitForScene("Main", 20.0)) return false;
    game.StepSeconds(2.0);
    game.CloseOpenPanels();  // what opened by itself on the menu
    return true;
}

bool ToBattle(RoadGame& game, int level) { return ToMenu(game) && game.StartLevelFromMenu(level); }

// The centre of a control once a press there would reach it.
std::function<std::optional<engine::Vec2>(RoadGame&)> Control(std::string path) {
    return [path](RoadGame& game) -> std::optional<engine::Vec2> {
        std::optional<engine::ui::UiDumpNode> node = game.WaitForControl(path);
        if (!node) return std::nullopt;
        return node->Center();
    };
}

// The same for a control that pulses for ever: its centre stays where it is.
std::function<std::optional<engine::Vec2>(RoadGame&)> Pulsing(std::string path) {
    return [path](RoadGame& game) -> std::optional<engine::Vec2> {
        std::optional<engine::ui::UiDumpNode> node;
        game.StepUntil([&] { return (node = game.Node(path)) && !node->covered && node->interactable; }, 10.0);
        if (!node || node->covered || !node->interactable) {
            ADD_FAILURE() << "\"" << path << "\" cannot be pressed";
            return std::nullopt;
        }
        return node->Center();
    };
}

std::function<std::optional<engine::Vec2>(RoadGame&)> LevelOnMap(int level) {
    return [level](RoadGame& game) -> std::optional<engine::Vec2> {
        std::optional<engine::ui::UiDumpNode> node;
        game.StepUntil([&] { return (node = game.LevelNode(level)) && !node->covered; }, 5.0);
        if (!node || node->covered) {
            ADD_FAILURE() << "level " << level << " cannot be pressed on the map";
            return std::nullopt;
        }
        return node->Center();
    };
}

// The level's start tip stays up until its Start is pressed.
bool ToLevelTip(RoadGame& game, int level) {
    if (!ToMenu(game)) return false;
    std::optional<engine::Vec2> node = LevelOnMap(level)(game);
    if (!node) return false;
    game.Tap(*node);
    // Early levels start plainly; later ones offer an ad start beside the plain one.
    const char* play = nullptr;
    game.StepUntil(
        [&] {
            for (const char* path : {"PlayPanel/Popup/Buttons/Plain", "PlayPanel/Popup/Buttons/Start"}) {
                if (game.Node(path)) play = path;
            }
            return play != nullptr;
        },
        5.0);
    return play && game.PressWhenReady(play) && game.WaitForScene("Battle", 20.0);
}

const ClickCase kCases[] = {
    {"OpenLevelOnTheMap", 5, {}, ToMenu, LevelOnMap(5), 1},
    // A level not reached yet ignores the tap.
    {"LockedLevelOnTheMap", 5, {}, ToMenu, LevelOnMap(6), 0},
    {"LevelTipStart", 5, {}, [](RoadGame& g) { return ToLevelTip(g, 5); }, Control("NewbieGuide_Level5/Start"), 1},
    {"BoardCheck", 50, {}, [](RoadGame& g) { return ToBattle(g, 50); }, Control("Right/CheckBoard"), 1},
    // The power bomb and its ad open at level 47.
    {"PowerAd", 50, {}, [](RoadGame& g) { return ToBattle(g, 50); }, Pulsing("Left/PowerAd"), 1},
    // The guard planet event is on (its switch as the server sets it); a generator opens its pop-up.
    {"PlanetGenerator", 12, {{"devActivity", 1}},
     [](RoadGame& g) { return ToMenu(g) && g.PressWhenReady("Right/GuardBubblePlanetBtn"); },
     Control("GuardBubblePlanetPanel/Popup/Gens/Gen1"), 1},
};

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClicks, APressIsHeardAsItsRuleSays) {
    const ClickCase& c = GetParam();
    DataFolder data;
    ReturningPlayer player;
    player.level = c.level;
    player.settings = c.settings;
    data.WriteReturningPlayer(player);
    RoadGame game(data.Path());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(c.reach(game)) << "the screen was not reached";
    std::optional<engine::Vec2> at = c.button(game);
    ASSERT_TRUE(at) << "the button is not on screen";
    const int before = ClicksHeard(game);
    game.Tap(*at);
    EXPECT_EQ(ClicksHeard(game) - before, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Screens, ButtonClicks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace road
