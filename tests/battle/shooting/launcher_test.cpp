// The launcher queue: places and counts through shots, the bomb, extra shots and the extra
// slot; the swap; the counter; the forced colour; the win flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/bubbles/bubble_kinds.h"
#include "engine/tween/transform_tweens.h"
#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

// Plays scripted turns on the launcher and checks that its places, shot count and running
// animations agree once things settle. The first table replays lists of these operations through
// the fixture, with engine time stepped between them. The tests after it look at single parts:
// rotation and swap, the counter, the colour forced by the hand, and the shots taken from a level
// table. The last table broadcasts a win and follows the remaining shots through their flight to
// the panel or the special mode.
enum class Op { Fire, FireBomb, Bomb, Add, Slot, Power };

struct Step {
    Op op;
    // Read by Add alone, as the number of shots to add.
    int arg = 0;
};

struct PlaceCase {
    const char* name;
    int maxColors;
    int shots;
    std::vector<Step> steps;
    int places;  // occupied places at the end
    // The places in use, which can differ from the occupied ones: a start with no shots keeps 2
    // here with 0 bubbles.
    int cur;     // curShooterBubbleCount at the end
    int shotsLeft;
    // Goes up when the shots run out; a later Add does not take it back.
    int continues;
};

class LauncherPlaces : public ShootingTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(LauncherPlaces, KeepsPlacesAndShots) {
    const PlaceCase& c = GetParam();
    StartBattle(c.shots, c.maxColors);
    for (const Step& s : c.steps) {
        switch (s.op) {
            case Op::Fire: FireFront(); break;
            case Op::FireBomb: FireFront(true); break;
            case Op::Bomb: launcher->GeneratorBombProp(); break;
            case Op::Add: launcher->AddPlayerBubbles(s.arg); break;
            case Op::Slot:
                // The limit is raised before the slot is added, so that the third place is allowed
                // when AddSlotBubble runs.
                launcher->SetMaxColorBubbleCount(3);
                launcher->AddSlotBubble();
                break;
            case Op::Power: launcher->BubbleToPower(); break;
        }
        // Lets the tweens of one operation finish before the next begins.
        eng.StepMs(400);
    }
    EXPECT_EQ(launcher->QueuedCount(), c.places);
    EXPECT_EQ(launcher->curShooterBubbleCount, c.cur);
    EXPECT_EQ(launcher->CurrentBubbles(), c.shotsLeft);
    EXPECT_EQ(continues, c.continues);
    // The queue never shows more bubbles than shots, and no mask request is left open.
    EXPECT_LE(launcher->QueuedCount(), std::max(launcher->CurrentBubbles(), 0));
    // Shared by all animations; anything but 0 here means one did not give back its count.
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    // Places are filled from the front.
    for (int i = 1; i < Battle::PlayerBubbles::kMaxPlaces; ++i) {
        if (launcher->Place(i)) {
            EXPECT_NE(launcher->Place(i - 1), nullptr) << "gap before place " << i;
        }
    }
}

// Occupied places follow the shots: three places with 3 shots shrink to two after one is fired. A
// bomb adds a place and a shot, so 3 and 10 become 4 and 11. With 5 shots, a bomb and 5 more, the
// count is 11 and the bomb's third place stays.
INSTANTIATE_TEST_SUITE_P(
    Table, LauncherPlaces,
    ::testing::Values(
        PlaceCase{"start_two_places", 2, 10, {}, 2, 2, 10, 0},
        PlaceCase{"start_three_places", 3, 10, {}, 3, 3, 10, 0},
        PlaceCase{"start_with_one_shot_fires_it", 2, 1, {}, 1, 1, 1, 0},
        PlaceCase{"start_with_no_shot", 2, 0, {}, 0, 2, 0, 1},
        PlaceCase{"three_max_two_shots", 3, 2, {}, 2, 2, 2, 0},
        PlaceCase{"two_places_two_shots", 2, 2, {{Op::Fire}}, 1, 1, 1, 0},
        PlaceCase{"two_places_out_of_shots", 2, 2, {{Op::Fire}, {Op::Fire}}, 0, 1, 0, 1},
        PlaceCase{"three_places_three_left", 3, 4, {{Op::Fire}}, 3, 3, 3, 0},
        PlaceCase{"three_places_shrink_to_two", 3, 3, {{Op::Fire}}, 2, 2, 2, 0},
        PlaceCase{"bomb_on_three_places", 3, 10, {{Op::Bomb}}, 4, 4, 11, 0},
        PlaceCase{"bomb_fired_gives_place_back", 3, 10, {{Op::Bomb}, {Op::FireBomb}}, 3, 3, 10, 0},
        PlaceCase{"bomb_on_two_places", 2, 10, {{Op::Bomb}}, 3, 3, 11, 0},
        PlaceCase{"bomb_on_one_place", 2, 1, {{Op::Bomb}}, 2, 2, 2, 0},
        PlaceCase{"add_keeps_bomb_place", 2, 5, {{Op::Bomb}, {Op::Add, 5}}, 3, 3, 11, 0},
        PlaceCase{"empty_launcher_gets_one_shot", 2, 1, {{Op::Fire}, {Op::Add, 1}}, 1, 1, 1, 1},
        PlaceCase{"add_refills_two", 2, 1, {{Op::Fire}, {Op::Add, 5}}, 2, 2, 5, 1},
        PlaceCase{"extra_slot", 2, 10, {{Op::Slot}}, 3, 3, 10, 0},
        PlaceCase{"power_button_two_shots", 2, 2, {{Op::Power}}, 1, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, FourPlaceRotationEndsWithPlaceSizes) {
    StartBattle(10, 3);
    // Three colours and the bomb fill all four places.
    launcher->GeneratorBombProp();
    eng.StepMs(400);
    std::vector<engine::GameObject*> before;
    for (int i = 0; i < 4; ++i) before.push_back(launcher->Place(i));
    launcher->SwapBubbleAnimCor();
    // One count covers the whole rotation, not one for each bubble that moves.
    EXPECT_EQ(Battle::Animation::playingAnimCount, 1);
    eng.StepMs(400);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    const float sizes[] = {1.f, 0.9f, 0.75f, 0.7f};
    for (int i = 0; i < 4; ++i) {
        // Each bubble moves one place forward and the front goes to the back: place 0 now holds
        // the old 1, and place 3 the old 0.
        ASSERT_EQ(launcher->Place(i), before[(i + 1) % 4]) << i;
        EXPECT_NEAR(launcher->Place(i)->GetTransform().LocalScale().x, sizes[i], 1e-4f) << i;
        // Four places have their own layout, so the target comes from fourBall.
        const engine::Vec3 at = Battle::ShooterController::PlacePosition(controller->fourBall, i);
        EXPECT_NEAR(launcher->Place(i)->GetTransform().Position().x, at.x, 1e-3f) << i;
    }
}

TEST_F(ShootingTest, SwapByPlaceCount) {
    StartBattle(10, 2);
    engine::GameObject* a = launcher->Place(0);
    engine::GameObject* b = launcher->Place(1);
    launcher->SwapBubbleAnimCor();
    eng.StepMs(400);
    EXPECT_EQ(launcher->Place(0), b);
    EXPECT_EQ(launcher->Place(1), a);
    EXPECT_NEAR(a->GetTransform().LocalScale().x, 0.9f, 1e-4f);

    // Changes the place count alone; both bubbles are still there, so a swap that ignored the
    // count would show.
    launcher->curShooterBubbleCount = 1;
    launcher->SwapBubbleAnimCor();
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);  // one place: only the sound
    eng.StepMs(100);
    EXPECT_EQ(launcher->Place(0), b);
}

TEST_F(ShootingTest, TwoPlaceSwapWithoutFrontMovesOnlySecond) {
    StartBattle(10, 2);
    engine::GameObject* b = launcher->Place(1);
    // Called on the controller directly with no front bubble; the null must be skipped while the
    // other still reaches the second place.
    controller->SwapTwoBubbleAnim(nullptr, b);
    eng.StepMs(400);
    EXPECT_NEAR(b->GetTransform().LocalScale().x, 0.9f, 1e-4f);
    EXPECT_NEAR(b->GetTransform().Position().x, second->GetTransform().Position().x, 1e-3f);
}

TEST_F(ShootingTest, CounterTurnsRedAtFive) {
    StartBattle(10);
    launcher->UpdateBubblesNum(6);
    EXPECT_EQ(launcher->bubbleNumString, "6");
    EXPECT_EQ(launcher->bubbleNumColor, (engine::Color{1.f, 1.f, 1.f, 1.f}));
    // Five itself is already red, and 6 is the last white number.
    launcher->UpdateBubblesNum(5);
    EXPECT_EQ(launcher->bubbleNumColor, (engine::Color{1.f, 0.f, 0.f, 1.f}));
    launcher->SetCurrentBubbles(4);  // through the hand's broadcast
    EXPECT_EQ(launcher->bubbleNumString, "4");
}

TEST_F(ShootingTest, ForcedColourReplacesTheBubbleFiredNext) {
    StartBattle(10, 2);
    // Set after the start, so the first two bubbles were drawn from the earlier table and red can
    // come only from the refill.
    rowColors = {{BubbleType::Red, 5}};
    FireFront();
    ASSERT_NE(launcher->Place(0), nullptr);
    // The refill finds red as the lone colour and forces it, so the bubble that has just moved to
    // the front is replaced as well as the new one behind it.
    EXPECT_EQ(Battle::PlayerBubbles::LoadedBubble(launcher->Place(0))->Info.bubbleType, BubbleType::Red);
    EXPECT_EQ(Battle::PlayerBubbles::LoadedBubble(launcher->Place(1))->Info.bubbleType, BubbleType::Red);
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
}

TEST_F(ShootingTest, BrushColourSkipsTheFront) {
    StartBattle(10, 3);
    // A place without a colour is passed over, and the search goes on to the next one behind it.
    Battle::PlayerBubbles::LoadedBubble(launcher->Place(1))->Info.bubbleColor = Battle::Bubble::BubbleColor::None;
    Battle::PlayerBubbles::LoadedBubble(launcher->Place(2))->Info.bubbleColor = Battle::Bubble::BubbleColor::Yellow;
    EXPECT_EQ(launcher->GetCurBubbleColor(), Battle::Bubble::BubbleColor::Yellow);
}

TEST_F(ShootingTest, CollectDropsTakesShotsFromThePlantTable) {
    Common::Global::BattleData::GameMode = Common::GameMode::CollectDrops;
    Common::Global::BattleData::levelId = 31;
    Config::PlantLevelData row;
    row.id = 31;
    row.bubbles = 17;
    Common::Global::Config::plantConfig.level_config = {row};
    // The mode, level id and table must be set by now, because the start picks the shot count; the
    // row's 17 wins over the 10 given here.
    StartBattle(10);
    EXPECT_EQ(launcher->CurrentBubbles(), 17);
    // The table is global and would leak into later tests. The check above is an EXPECT, so this
    // line runs even when it fails.
    Common::Global::Config::plantConfig.level_config.clear();
}

struct WinCase {
    const char* name;
    int mode;
    int panels;
    // Modes handed on in place of the win panel; empty for the normal mode.
    std::vector<int> special;
    int hidden;
};

class WinFlight : public ShootingTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinFlight, ThrowsTheShotsLeftThenOpensThePanel) {
    const WinCase& c = GetParam();
    launcher->levelMode = c.mode;
    StartBattle(5, 2);
    FireFront();  // 4 shots left: front and second queued
    ASSERT_EQ(launcher->CurrentBubbles(), 4);
    // Taken before the win, which empties the queue; its score is read through this pointer
    // afterwards.
    Battle::Bubble::Bubble* queuedSecond = Battle::PlayerBubbles::LoadedBubble(launcher->Place(1));
    ASSERT_NE(queuedSecond, nullptr);
    // No engine step follows before the next checks, so the scores and the zero shot count must be
    // set during the broadcast itself.
    Common::EventCenter::Broadcast(Common::EventType::LevelWin, WinPanel::LevelWinResult{2, 1234});

    EXPECT_EQ(queuedSecond->Info.scores, 1000);
    std::vector<int> scores;
    engine::Transform& t = bubbleContainer->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        scores.push_back(t.GetChild(i).GetGameObject().GetComponent<BubbleT>()->Info.scores);
    }
    // One bubble for each of the 4 shots left, worth 1000 more per step from the last to the
    // first.
    EXPECT_EQ(scores, (std::vector<int>{4000, 3000, 2000, 1000}));
    EXPECT_EQ(launcher->CurrentBubbles(), 0);

    eng.StepMs(700);
    // At 700 ms neither the panel nor a special mode may have opened; 200 ms later exactly one of
    // them has.
    EXPECT_EQ(winPanels + static_cast<int>(specialModes.size()), 0);
    EXPECT_EQ(launcher->bubbleNumString, "0");  // the counter counts down to 0
    eng.StepMs(200);
    EXPECT_EQ(winPanels, c.panels);
    EXPECT_EQ(specialModes, c.special);
    EXPECT_EQ(hudHidden, c.hidden);
    EXPECT_EQ(bubbleContainer->GetTransform().ChildCount(), 0);
    std::vector<std::string> texts = sink->texts;
    // The order in which the bubbles end is not part of the rule, so the texts are sorted. Four
    // come from the container and the second 1000 from the bubble queued behind the front.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"1000", "1000", "2000", "3000", "4000"}));
}

// The normal mode opens the panel and hides the HUD once; modes 3 and 4 pass on their own number
// and leave the HUD alone.
INSTANTIATE_TEST_SUITE_P(Modes, WinFlight,
                         ::testing::Values(WinCase{"normal", 0, 1, {}, 1}, WinCase{"coins", 3, 0, {3}, 0},
                                           WinCase{"drops", 4, 0, {4}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shooting_test
