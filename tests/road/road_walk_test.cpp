// Roads through the menus that cross features: what one screen changes, the next screen
// and the save must show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/kv_store.h"
#include "tests/road/road_game.h"

namespace road {
namespace {

using engine::ui::UiDump;
using engine::ui::UiDumpNode;

// The other fields keep their defaults, so each level before the current one is won with two
// stars.
ReturningPlayer Player(int level, int coins, int health = 5) {
    ReturningPlayer p;
    p.level = level;
    p.coins = coins;
    p.health = health;
    return p;
}

// Gives text so that it can be compared with labels directly; a missing field then shows as
// "(none)" in the failure message.
std::string Int(const DataFolder& data, std::string_view field) {
    std::optional<int64_t> v = data.SavedInt(field);
    return v ? std::to_string(*v) : std::string("(none)");
}

// The coin label of the main menu's top bar.
std::string CoinLabel(const RoadGame& game) {
    // The tests compare this with the saved number as plain text, so 1600 must read "1600" with no
    // separator.
    std::optional<UiDumpNode> label = game.Node("Bars/Top/Coins/Text");
    return label ? label->text : std::string("(no coin label)");
}

// Every icon a reward pop-up shows is a named sprite, never the stand-in star or a blank.
// Returns how many there are.
int ExpectRewardIconsNamed(const RoadGame& game) {
    // No icons at all is not a failure here. Callers that expect some must check the count
    // returned.
    UiDump dump = game.Screen();
    int icons = 0;
    for (const UiDumpNode& n : dump.nodes) {
        if (n.path.find("RewardPanel/Popup/Items/") == std::string::npos || !n.path.ends_with("/Icon")) continue;
        ++icons;
        EXPECT_NE(n.sprite, "") << n.path << " is a blank square";
        EXPECT_NE(n.sprite, "star") << n.path << " shows the stand-in star";
    }
    return icons;
}

// Presses the reward pop-up's claim when one shows; its icons are checked first.
bool ClaimRewardPopup(RoadGame& game, double maxSeconds = 3.0) {
    // A pop-up that does not come gives false without failing the test, so callers that need it
    // must assert the result.
    if (!game.Shows("RewardPanel/Popup/Buttons/Claim", maxSeconds)) return false;
    ExpectRewardIconsNamed(game);
    // Shows has just found the button pressable and no frame has passed since, so no further wait
    // is needed.
    return game.Press("RewardPanel/Popup/Buttons/Claim");
}

TEST(RoadCoins, ASignInClaimAndABoughtLifeMoveTheCoinLabel) {
    DataFolder data;
    // Three lives leave room to buy one; the check further down expects exactly 4.
    data.WriteReturningPlayer(Player(4, 1600, 3));
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    // At level 4 the sign-in opens by itself.
    ASSERT_TRUE(game.PressWhenReady("DailyBonusPanel/Popup/ClaimContainer/Claim"));
    // The result is left unused, so the test goes on whether or not the claim brings a reward
    // pop-up.
    ClaimRewardPopup(game);
    game.StepSeconds(2.0);
    game.CloseOpenPanels();
    // The bonus is not written into the test: the saved sum must differ from 1600, and the label
    // must equal the saved sum.
    const std::string afterClaim = Int(data, "coin");
    EXPECT_NE(afterClaim, "1600") << "the sign-in paid no coins";
    EXPECT_EQ(CoinLabel(game), afterClaim) << "after the sign-in claim";

    ASSERT_TRUE(game.PressWhenReady("Bars/Top/Lives/Add"));
    ASSERT_TRUE(game.PressWhenReady("HealthPanel/Popup/Coin"));
    game.StepSeconds(1.0);
    EXPECT_EQ(Int(data, "health"), "4");
    // Shows that the sum changed, without fixing the price of a life.
    EXPECT_NE(Int(data, "coin"), afterClaim) << "the life cost nothing";
    game.CloseOpenPanels();
    // Compared after the panels are closed, so it is the menu's own label that must have followed
    // the purchase.
    EXPECT_EQ(CoinLabel(game), Int(data, "coin")) << "after a life was bought";

    // The shop's balance shows the same sum.
    ASSERT_TRUE(game.PressWhenReady("Bars/Top/ShopBtn"));
    // Lets the shop finish opening before its balance is read, as Node takes a single look.
    game.StepSeconds(1.0);
    std::optional<UiDumpNode> balance = game.Node("ShopPanel/Popup/Coins/Text");
    ASSERT_TRUE(balance) << "the shop shows no balance";
    EXPECT_EQ(balance->text, Int(data, "coin")) << "the shop's balance";
}

// A phone game lays its screens out above its banner: while the banner shows, no control
// the player may press lies under it.
void ExpectNothingUnderTheBanner(const RoadGame& game, const std::string& where) {
    UiDump dump = game.Screen();
    const UiDumpNode* strip = dump.Find("SimulatedBanner/Strip");
    // ASSERT leaves this helper but not the test that called it, which goes on to the next screen.
    ASSERT_NE(strip, nullptr) << "no banner shows in " << where;
    for (const UiDumpNode& n : dump.nodes) {
        // The banner's own controls naturally overlap its strip.
        if (!n.control || n.path.starts_with("SimulatedBanner")) continue;
        // The map scrolls under the bars and the banner alike; a screen-wide mask lies under everything.
        if (n.path.find("/Viewport/") != std::string::npos) continue;
        // Both sides must reach the screen's size for a control to be skipped. On a screen of 1080
        // by 1920, a bar 1080 wide and 300 high is still checked.
        if (n.rect.width >= dump.screen.x && n.rect.height >= dump.screen.y) continue;
        const bool under = n.rect.Overlaps(strip->rect);
        EXPECT_FALSE(under) << where << ": " << n.path << " lies under the banner";
    }
}

TEST(RoadBanner, NoControlLiesUnderTheBanner) {
    DataFolder data;
    data.WriteReturningPlayer(Player(35, 5000));
    RoadOptions options;
    // Sets all ads to have no fill and then gives the banner one, so the banner is the ad this
    // test asks for.
    options.adsMode = "all=no_fill,banner=fill";
    RoadGame game(data.Path(), options);
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    // The result is not checked here, because the first call of the helper fails if no banner is
    // there.
    game.StepUntil([&] { return game.Node("SimulatedBanner/Strip").has_value(); }, 10.0);
    game.StepSeconds(2.0);
    // Whatever opened by itself on the menu is closed first.
    game.CloseOpenPanels();
    ExpectNothingUnderTheBanner(game, "the main menu");

    // The player's current level, so its node can be pressed on the map.
    ASSERT_TRUE(game.StartLevelFromMenu(35));
    // The battle's screen gets time to settle before it is judged by a single dump.
    game.StepSeconds(3.0);
    ExpectNothingUnderTheBanner(game, "a battle");
    ASSERT_TRUE(game.PressWhenReady("PlayMainTop/Pause"));
    ASSERT_TRUE(game.PressWhenReady("LevelPausePanel/Popup/Home"));
    ASSERT_TRUE(game.WaitForScene("Main"));
    // Coming back from a battle may open panels again, and they would cover the garden button.
    game.StepSeconds(2.0);
    game.CloseOpenPanels();

    ASSERT_TRUE(game.PressWhenReady("Bars/Bottom/GardenBtn"));
    game.StepSeconds(3.0);
    ExpectNothingUnderTheBanner(game, "the garden");
}

TEST(RoadSettings, MusicSwitchedOffStaysOffAfterARestart) {
    DataFolder data;
    data.WriteReturningPlayer(Player(5, 1600));
    // The first run must come before the parent makes its own game, since the child starts with a
    // copy of the parent's count of games.
    const std::string first = RunInChild([&] {
        // The game is destroyed when this body ends, also after a failed ASSERT, and that is what
        // writes the settings to disk for the second run.
        RoadGame game(data.Path());
        ASSERT_TRUE(game.WaitForScene("Main", 20.0));
        game.StepSeconds(1.0);
        // Makes sure that music was playing at first; otherwise the silence checked below would
        // prove nothing.
        EXPECT_FALSE(game.Audio().LoopsPlaying().empty()) << "no music plays on the menu";
        ASSERT_TRUE(game.PressWhenReady("Bars/Top/SettingBtn"));
        // Kept as a copy, so its sprite can be compared with the one shown after the press.
        std::optional<UiDumpNode> before = game.WaitForControl("SettingPanel/Popup/Music");
        ASSERT_TRUE(before);
        ASSERT_TRUE(game.Press("SettingPanel/Popup/Music"));
        // The press has already stepped two frames; three more let the switch redraw and the music
        // stop.
        game.Step(3);
        std::optional<UiDumpNode> after = game.Node("SettingPanel/Popup/Music");
        ASSERT_TRUE(after);
        EXPECT_NE(after->sprite, before->sprite) << "the switch does not show it is off";
        EXPECT_TRUE(game.Audio().LoopsPlaying().empty()) << "the music plays on";
    });
    // An empty string means that the child ended without a failed check. EXPECT lets the second
    // run go ahead even if the first one failed.
    EXPECT_EQ(first, "");

    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(1.0);
    EXPECT_TRUE(game.Audio().LoopsPlaying().empty()) << "the music is back after a restart";
    ASSERT_TRUE(game.PressWhenReady("Bars/Top/SettingBtn"));
    std::optional<UiDumpNode> music = game.WaitForControl("SettingPanel/Popup/Music");
    std::optional<UiDumpNode> sound = game.WaitForControl("SettingPanel/Popup/Sound");
    ASSERT_TRUE(music && sound);
    // The sound was not touched, so its switch stands for the look of "on". This holds as long as
    // both switches use the same sprite when on.
    EXPECT_NE(music->sprite, sound->sprite) << "the music switch shows on again, as the sound's";
    ASSERT_TRUE(game.PressWhenReady("SettingPanel/Popup/Close"));

    // The battle's pause panel agrees with the settings.
    ASSERT_TRUE(game.StartLevelFromMenu(4));
    ASSERT_TRUE(game.PressWhenReady("PlayMainTop/Pause"));
    game.StepSeconds(1.0);
    // A switch counts as off when its Off node is in the dump. The sound is checked as well, so
    // that an Off node shown for both would not pass.
    EXPECT_TRUE(game.Node("LevelPausePanel/Popup/Music/Off").has_value()) << "the pause panel shows the music on";
    EXPECT_FALSE(game.Node("LevelPausePanel/Popup/Sound/Off").has_value()) << "the pause panel shows the sound off";
}

// The reward art of every screen: the icons of a panel's reward slots are named sprites.
void ExpectSlotIconsNamed(const RoadGame& game, std::string_view panel) {
    UiDump dump = game.Screen();
    int icons = 0;
    for (const UiDumpNode& n : dump.nodes) {
        // The panel is matched anywhere in the path, and nodes without an image are left out.
        if (n.path.find(panel) == std::string::npos || !n.hasImage) continue;
        // Matches the start of a name, so numbered slots such as /Slot3/Icon count too. Nodes
        // below a text are left out on the next line.
        const bool slot = n.path.find("/Slot") != std::string::npos || n.path.find("/Reward") != std::string::npos;
        if (!slot || n.path.find("/Text") != std::string::npos) continue;
        ++icons;
        EXPECT_NE(n.sprite, "") << n.path << " is a blank square";
        EXPECT_NE(n.sprite, "star") << n.path << " shows the stand-in star";
    }
    // Without this, a renamed panel or slot would match nothing and the loop would pass unseen.
    EXPECT_GT(icons, 0) << panel << " shows no reward icon";
}

TEST(RoadRewards, EveryRewardIconOnTheMenusIsANamedSprite) {
    DataFolder data;
    data.WriteReturningPlayer(Player(12, 1600));
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    // Panels that opened by themselves would cover the buttons on the left.
    game.CloseOpenPanels();

    ASSERT_TRUE(game.PressWhenReady("Left/DailyBonusBtn"));
    game.StepSeconds(2.0);
    ExpectSlotIconsNamed(game, "DailyBonusPanel/Popup/Cells");
    game.CloseOpenPanels();

    ASSERT_TRUE(game.PressWhenReady("Left/StageRewardBtn"));
    game.StepSeconds(1.0);
    ExpectSlotIconsNamed(game, "StageRewardsPanel/Popup");
    // The player has won 11 levels with two stars each, 22 stars in all, and these must be enough
    // for the button to be pressable.
    ASSERT_TRUE(game.PressWhenReady("StageRewardsPanel/Popup/Receive"));
    // Waiting here first gives a clear message and keeps the pop-up open while its icons are
    // counted; ClaimRewardPopup then presses it away.
    ASSERT_TRUE(game.Shows("RewardPanel/Popup/Buttons/Claim", 5.0)) << "the star rewards showed no reward pop-up";
    EXPECT_GT(ExpectRewardIconsNamed(game), 0) << "the star rewards' pop-up shows no icon";
    ASSERT_TRUE(ClaimRewardPopup(game));
    game.StepSeconds(1.0);
    game.CloseOpenPanels();

    ASSERT_TRUE(game.PressWhenReady("Left/LuckyWheelBtn"));
    game.StepSeconds(1.0);
    ExpectSlotIconsNamed(game, "LuckyWheelPanel/Popup/Wheel");
    ASSERT_TRUE(game.PressWhenReady("LuckyWheelPanel/Popup/Start"));
    // The longer wait leaves time for the wheel to stop turning.
    ASSERT_TRUE(game.Shows("RewardPanel/Popup/Buttons/Claim", 15.0)) << "the wheel's spin showed no reward pop-up";
    EXPECT_GT(ExpectRewardIconsNamed(game), 0) << "the wheel's pop-up shows no icon";
    ASSERT_TRUE(ClaimRewardPopup(game));
}

TEST(RoadCollect, ALevelWonDuringTheCollectingEventCreditsItsBubbles) {
    DataFolder data;
    data.WriteReturningPlayer(Player(12, 1600));
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    game.CloseOpenPanels();
    ASSERT_TRUE(game.Node("Right/CollectBubblesBtn").has_value()) << "the collecting event is not on the menu";
    // Read from the running game's store, not from the data folder, so the check does not depend
    // on when the settings are written.
    const int before = engine::KeyValueStore::GetInt("CollectBubblesNum", 0);

    ASSERT_TRUE(game.StartLevelFromMenu(12));
    ASSERT_TRUE(game.PlayBattle());
    // PlayBattle also returns true for a lost battle; this button is what shows that the level was
    // won.
    ASSERT_TRUE(game.PressWhenReady("WinPanel/Popup/Buttons/Claim", 20.0));
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    // Time for the menu to credit the bubbles and bring its button up to date.
    game.StepSeconds(4.0);
    const int after = engine::KeyValueStore::GetInt("CollectBubblesNum", 0);
    EXPECT_GT(after, before) << "the won level credited no bubbles to the event";
    // The menu button shows the step's count against its need.
    UiDump dump = game.Screen();
    bool shown = false;
    for (const UiDumpNode& n : dump.nodes) {
        // The slash makes the match exact: a count of 5 finds "5/20" but not "50/60".
        if (n.path.find("CollectBubblesBtn") != std::string::npos && n.text.starts_with(std::to_string(after) + "/"))
            shown = true;
    }
    EXPECT_TRUE(shown) << "the event's button does not show " << after << "/...";
}

int BagSeeds(const DataFolder& data) {
    engine::Json save = data.Save();
    int seeds = 0;
    // No save, or one without a bag, counts as no seeds, so the caller can still compare before
    // and after.
    if (!save.is_object() || !save.contains("bagItems")) return seeds;
    for (const engine::Json& item : save["bagItems"]) {
        // Adds up the amounts, not the entries: two entries of 2 and 3 give 5. An entry without a
        // number adds nothing.
        if (item.value("itemType", 0) == 1) seeds += item.value("number", 0);
    }
    return seeds;
}

TEST(RoadGarden, ADoubleTapInTheSeedShopBuysOneSeedForOnePrice) {
    DataFolder data;
    ReturningPlayer player = Player(35, 5000);
    player.settings.emplace_back("gardenNewbie", 1);
    data.WriteReturningPlayer(player);
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    game.CloseOpenPanels();
    ASSERT_TRUE(game.PressWhenReady("Bars/Bottom/GardenBtn"));
    ASSERT_TRUE(game.PressWhenReady("GardenScreen/Bottom/Shop"));
    ASSERT_TRUE(game.WaitForControl("GardenShopPanel/Popup/RandomOrdinary/ShopItem/Buy"));
    std::optional<UiDumpNode> price = game.Node("GardenShopPanel/Popup/RandomOrdinary/ShopItem/Buy/Price");
    ASSERT_TRUE(price);
    // The price is read from the screen because the offer is not fixed in the test. The text must
    // start with digits, or stoi throws.
    const int cost = std::stoi(price->text);
    const std::optional<int64_t> coinsBefore = data.SavedInt("coin");
    // Both starting values are taken before the taps, so the checks measure the purchase alone.
    const int seedsBefore = BagSeeds(data);
    ASSERT_TRUE(coinsBefore);

    ASSERT_TRUE(game.DoubleTap("GardenShopPanel/Popup/RandomOrdinary/ShopItem/Buy"));
    game.StepSeconds(1.0);
    // At a price of 200, 5000 coins must become 4800; a second purchase would leave 4600. A
    // missing coin field fails as well.
    EXPECT_EQ(data.SavedInt("coin"), *coinsBefore - cost) << "one seed, one price";
    ASSERT_TRUE(game.Shows("RewardPanel/Popup/Buttons/Claim", 3.0)) << "the purchase shows no pop-up";
    std::optional<UiDumpNode> tip = game.Node("RewardPanel/Popup/Tip");
    // A missing tip becomes an empty text, so it fails in the comparison and the message shows
    // what was there.
    const std::string said = tip ? tip->text : std::string();
    EXPECT_EQ(said, "Welcome to the garden, \nplease accept your reward") << "the purchase's own words";
    ASSERT_TRUE(ClaimRewardPopup(game));
    game.StepSeconds(1.0);
    game.CloseOpenPanels(2.0);
    EXPECT_EQ(BagSeeds(data), seedsBefore + 1) << "one seed arrives";
    // Checked again after the claim, which must give the seed without taking more coins.
    EXPECT_EQ(data.SavedInt("coin"), *coinsBefore - cost);
}

// A race one floe from its end: the next won level finishes it.
TEST(RoadRace, ARaceWonPaysItsPrizeOnceAndTheNextLevelNothingMore) {
    DataFolder data;
    ReturningPlayer player = Player(41, 1600);
    // Process 6 is one short of the 7 that the check after the claim treats as won, so a single
    // won level finishes the race.
    player.settings = {{"PenguinComeHomeProcess", 6}, {"PenguinComeHomePenguins", 10}};
    // Six hours after the game's starting clock of 10:00 on the same day, so the race stays open
    // while the test plays.
    player.texts = {{"PenguinComeHomeEndTime", "2024-03-12T16:00:00"}};
    data.WriteReturningPlayer(player);
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    game.CloseOpenPanels();

    ASSERT_TRUE(game.StartLevelFromMenu(41));
    ASSERT_TRUE(game.PlayBattle());
    ASSERT_TRUE(game.PressWhenReady("WinPanel/Popup/Buttons/Claim", 20.0));
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    // Shows waits up to five seconds but wants an interactable node. If Race is just a picture or
    // a text, that wait runs out and the plain look with Node decides.
    ASSERT_TRUE(game.Shows("RewardPanel/Popup/Race", 5.0) || game.Node("RewardPanel/Popup/Race").has_value())
        << "the won race shows no prize";
    // Read once the level's own reward has been claimed and before the prize, so the difference is
    // the prize alone.
    const std::optional<int64_t> beforePrize = data.SavedInt("coin");
    // Read before the claim, which may reset the race. The number can have fallen from 10 during
    // the level.
    const int rivals = engine::KeyValueStore::GetInt("PenguinComeHomePenguins", 50);
    ASSERT_TRUE(ClaimRewardPopup(game, 5.0));
    game.StepSeconds(2.0);
    // Whole-number division: 10 rivals give 100 coins each, 7 give 142.
    EXPECT_EQ(data.SavedInt("coin"), beforePrize.value_or(0) + 1000 / rivals) << "the prize is shared by the rivals left";
    EXPECT_LT(engine::KeyValueStore::GetInt("PenguinComeHomeProcess", 0), 7) << "the claimed race is still won";
    game.CloseOpenPanels();

    // Winning level 41 opened this one.
    ASSERT_TRUE(game.StartLevelFromMenu(42));
    ASSERT_TRUE(game.PlayBattle());
    ASSERT_TRUE(game.PressWhenReady("WinPanel/Popup/Buttons/Claim", 20.0));
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(3.0);
    // Looks once, after three seconds on the menu, so that a late pop-up would have had time to
    // show.
    EXPECT_FALSE(game.Node("RewardPanel/Popup/Race").has_value()) << "the next level pays the race again";
}

}  // namespace
}  // namespace road
