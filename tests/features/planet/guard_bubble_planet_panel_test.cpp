// The guard planet panel as the player sees and hears it: each frame is drawn into the
// null renderer and the sounds that start are noted, so a test reads what moved, in what
// order, and what was heard.

#include "features/planet/guard_bubble_planet_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/audio_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/audio/audio.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "engine/console/debug_console.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_renderer.h"
#include "features/events/event_features.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "tests/core/core_test_support.h"
#include "tests/core/heard_sounds.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Manager::ItemType;
using Panel = UI::Panel::GuardBubblePlanetPanel;
using State = UI::Panel::GenItemView::ItemState;

// One frame as drawn: where the UFO's body is (its centre and width), how many flying
// icons show, and the sounds that started in it.
struct Frame {
    // Seconds of recorded time. Just Record moves this clock on, so frames stepped directly
    // through the engine do not count towards it.
    double at = 0.0;
    // Empty when no UFO sprite was drawn in this frame, which the tests read as the UFO being
    // gone.
    std::optional<engine::Vec2> ufo;
    float ufoWidth = 0.f;
    int flying = 0;
    std::vector<std::string> heard;
};

class GuardPlanetPanelTest : public test_world::WorldTest {
protected:
    // The null audio backend, the overridden clock and the fixed seed make sounds, timers and
    // drops repeatable. The configuration, looks and event scenes must be in place before Open
    // loads the panel by its scene name.
    void SetUp() override {
        engine::Audio::Init(engine::AudioBackendKind::Null);
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        engine::Random::Seed(29);
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Features::RegisterEventScenes();
    }
    // The level is stored before the scene loads, so the panel comes up with the right items
    // unlocked. The steps after loading let its objects start. A failed load is reported with
    // EXPECT, since a fatal assertion cannot be used in a function that returns a value; callers
    // test the pointer for null instead.
    Panel* Open(int level) {
        Global::Config::save.curLevelId = level;
        Common::CreateAudioManager();
        eng.Step();
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("GuardBubblePlanetPanel"));
        eng.Step(2);
        return engine::FindObjectOfType<Panel>(true);
    }
    // PlayerInfo is null until the manager is bound, so call this after Open.
    Common::GuardBubblePlanetInfo& Info() { return *Manager::GuardBubblePlanetManager::Instance().PlayerInfo; }

    // Steps and records frames for this long.
    std::vector<Frame> Record(double seconds, const std::string& ufoSprite = "") {
        std::vector<Frame> frames;
        // The cast cuts off a remainder shorter than one frame.
        const int count = static_cast<int>(seconds / eng.FrameSeconds());
        for (int i = 0; i < count; ++i) {
            // The step comes first and the clock follows, so a frame's time is the end of the step
            // whose result it shows.
            eng.Step();
            clock += eng.FrameSeconds();
            frames.push_back(Draw(ufoSprite));
        }
        return frames;
    }
    // Draws the present state without stepping the engine, so it can also take a picture between
    // two steps. It does move the sound baseline: a voice already playing at this call is not
    // reported as new by the next one.
    Frame Draw(const std::string& ufoSprite) {
        Frame f;
        f.at = clock;
        renderer.BeginFrame();
        engine::UiRenderer::DrawCanvases(renderer);
        renderer.EndFrame();
        for (const auto& call : renderer.Calls()) {
            if (call.kind != engine::NullRenderer::Kind::Sprite) continue;
            // Without a given name, the normal and the hurt picture both count as the UFO;
            // otherwise the change of picture on a hit would look like the UFO vanishing.
            const bool ufo = ufoSprite.empty() ? (call.name == "ufo" || call.name == "ufo_hurt")
                                               : call.name == ufoSprite;
            if (ufo) {
                // The corners need not come in a fixed order, so the box is grown from extreme
                // starting values that the first corner replaces. Corners at x 400 and 680 give a
                // centre of 540 and a width of 280.
                float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
                for (const engine::Vec2& c : call.quad.corners) {
                    left = std::min(left, c.x);
                    right = std::max(right, c.x);
                    top = std::min(top, c.y);
                    bottom = std::max(bottom, c.y);
                }
                f.ufo = engine::Vec2{(left + right) / 2.f, (top + bottom) / 2.f};
                f.ufoWidth = right - left;
            }
        }
        // Flying icons are children of the object that also holds the wrench template, so they are
        // counted there and not among the draw calls. Icons already marked for destruction are
        // left out, as they may still hang in the tree after landing.
        if (Panel* panel = engine::FindObjectOfType<Panel>(true); panel && panel->wrenchTemp) {
            const engine::Transform& flights = *panel->wrenchTemp->GetTransform().Parent();
            for (int i = 0; i < flights.ChildCount(); ++i) {
                const engine::GameObject& g = flights.GetChild(i).GetGameObject();
                if (g.Name() == "FlyIcon" && g.IsActiveInHierarchy() && !g.IsMarkedForDestroy()) ++f.flying;
            }
        }
        for (const char* name : kSounds) {
            // What can be read is how many voices play now, so a start is a rise against the
            // previous frame: 1 to 2 is noted, 2 to 1 is not. The count is stored after a fall
            // too, so that the next rise is seen.
            const int now = core_test::PlayingVoicesOf(name);
            if (now > voices[name]) f.heard.push_back(name);
            voices[name] = now;
        }
        return f;
    }
    // Frames are in time order, so the first match is the earliest start. The result is -1 when
    // the sound does not occur, which no recorded time can be.
    static double FirstHeard(const std::vector<Frame>& frames, const std::string& sound) {
        for (const Frame& f : frames)
            if (std::find(f.heard.begin(), f.heard.end(), sound) != f.heard.end()) return f.at;
        return -1.0;
    }

    // Draw watches just these names. A test that asks FirstHeard for another sound gets -1 until
    // the name is added here.
    static constexpr const char* kSounds[] = {"Lightning", "MissileBomb", "CollectStar", "GetProp", "Coin",
                                              "UseProp",   "GameStar1",   "Button"};
    // Declared first and therefore destroyed last: the folder outlives the engine and the
    // renderer.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    engine::NullRenderer renderer{1080, 1920};
    std::map<std::string, int> voices;
    double clock = 0.0;
};

TEST_F(GuardPlanetPanelTest, AWinningShotBringsTheNextUfoInBeforeTheDropFlies) {
    Panel* panel = Open(60);
    ASSERT_NE(panel, nullptr);
    Info().star = 3;
    // The attack is at least 500 even without generators, so a single shot beats this UFO.
    Info().alienCurrentHP = 500;
    const int wrenches = Info().wrench;
    panel->Refresh();
    eng.StepMs(1000);  // the panel has popped in
    // The resting place can be measured now that the panel stands still; the checks on the arrival
    // below compare against it.
    const Frame before = Draw("");
    ASSERT_TRUE(before.ufo.has_value());
    const engine::Vec2 home = *before.ufo;

    ASSERT_TRUE(panel->TryFire(0));
    // Read directly, before a further frame is stepped, to show that the sound starts within the
    // press itself.
    EXPECT_EQ(core_test::PlayingVoicesOf("Lightning"), 1) << "the press is heard at once";
    const std::vector<Frame> frames = Record(6.0);
    EXPECT_TRUE(panel->CanFire());
    EXPECT_FALSE(panel->bullet->GetGameObject().IsActiveSelf()) << "the bullet hides at the end of the shot";

    const double hit = FirstHeard(frames, "MissileBomb");
    // Nothing was recorded before the shot, so the times in these frames count from the press.
    EXPECT_NEAR(hit, 1.1, 0.1);
    // The old UFO shrinks away after the hit, then the new one drops in from above.
    double gone = -1, above = -1, landed = -1;
    for (const Frame& f : frames) {
        // The three moments are caught in order, each waiting for the one before. Without that,
        // the old UFO at rest would pass as landed. With home at y 600, the new UFO is above once
        // it is drawn higher than 500, and landed between 580 and 620.
        if (gone < 0 && f.at > hit && (!f.ufo || f.ufoWidth < 1.f)) gone = f.at;
        if (gone > 0 && above < 0 && f.ufo && f.ufoWidth > 100.f && f.ufo->y < home.y - 100.f) above = f.at;
        if (above > 0 && landed < 0 && f.ufo && std::abs(f.ufo->y - home.y) < 20.f) landed = f.at;
    }
    ASSERT_GT(gone, 0) << "the beaten UFO shrinks to nothing";
    // With the hit at 1.1 s, the UFO should be gone near 1.8 s.
    EXPECT_NEAR(gone, hit + 0.2 + 0.5, 0.15);
    ASSERT_GT(above, 0) << "the next UFO starts above its place (screen y grows downwards)";
    ASSERT_GT(landed, 0) << "and comes down to it";
    EXPECT_LT(landed - above, 1.1);
    EXPECT_TRUE(panel->UfoClipPlaying()) << "the idle loop resumes after the arrival";

    // The drop is rolled and flown once the new UFO is in place.
    const double drop = FirstHeard(frames, "CollectStar");
    EXPECT_GE(drop, landed - 0.05);
    double firstFlying = -1;
    int most = 0;
    // Icons start and land at different times, so the peak over the frames is compared, not the
    // count in one of them. The lower limit comes from the smallest wrench roll of 5.
    for (const Frame& f : frames) {
        if (firstFlying < 0 && f.flying > 0) firstFlying = f.at;
        most = std::max(most, f.flying);
    }
    EXPECT_GE(firstFlying, drop - 0.02);
    EXPECT_GE(most, 5) << "at least five wrenches fly";
    EXPECT_LE(most, 20 + 20) << "at most twenty icons per counter";
    EXPECT_GT(FirstHeard(frames, "GetProp"), drop + 0.2) << "the icons are heard as they land";
    EXPECT_EQ(frames.back().flying, 0) << "every icon is gone at the end";

    EXPECT_EQ(panel->ufoHpText->GetText(), "25000/25000");
    // The label is counted up by the arriving icons while the record holds the real amount; after
    // the flight the two must agree.
    EXPECT_EQ(panel->wrenchText->GetText(), std::to_string(Info().wrench));
    EXPECT_GT(Info().wrench, wrenches);
    // One shot costs three stars, which is just what the player had.
    EXPECT_EQ(Info().star, 0);
    EXPECT_EQ(Info().alienLevel, 1);
}

TEST_F(GuardPlanetPanelTest, TheFirePressPunchesTheStarAndCountsItDown) {
    Panel* panel = Open(60);
    ASSERT_NE(panel, nullptr);
    Info().star = 10;
    panel->Refresh();
    ASSERT_TRUE(panel->TryFire(0));
    // The values in between stay on the label for a short time, so it is read after each step and
    // searched afterwards.
    std::vector<std::string> labels;
    float largest = 1.f;
    for (int i = 0; i < 60; ++i) {
        eng.Step();
        labels.push_back(panel->starText->GetText());
        largest = std::max(largest, panel->starImage->GetTransform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.2f) << "the star punches out";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "9"), labels.end()) << "the label counts through the stars";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "8"), labels.end());
    EXPECT_EQ(labels.back(), "7");
    eng.StepMs(5000);
    // The star must return to its own size; a punch that left a remainder would make it grow with
    // further shots.
    EXPECT_NEAR(panel->starImage->GetTransform().LocalScale().x, 1.f, 0.01f);
}

TEST_F(GuardPlanetPanelTest, TheConsoleRunsTheArrivalAndFiresWithoutTheStarTest) {
    Panel* panel = Open(60);
    ASSERT_NE(panel, nullptr);
    eng.StepMs(1000);
    const Frame before = Draw("");
    ASSERT_TRUE(before.ufo.has_value());
    const int hp = Info().alienCurrentHP;
    EXPECT_TRUE(engine::DebugConsole::Execute("ufo"));
    const std::vector<Frame> frames = Record(2.0);
    bool shrank = false, cameDown = false;
    for (const Frame& f : frames) {
        // Coming down counts once the UFO has vanished, so the old one, still at rest in the first
        // frames, cannot satisfy the check.
        if (!f.ufo || f.ufoWidth < 1.f) shrank = true;
        if (shrank && f.ufo && f.ufo->y < before.ufo->y - 100.f) cameDown = true;
    }
    EXPECT_TRUE(shrank);
    EXPECT_TRUE(cameDown);
    ASSERT_TRUE(frames.back().ufo.has_value());
    EXPECT_NEAR(frames.back().ufo->y, before.ufo->y, 20.f);
    EXPECT_EQ(Info().alienCurrentHP, hp) << "the arrival alone changes no hit points";

    // Two stars are one short of a shot's price. The console shot goes ahead all the same, and the
    // purse stops at 0 instead of reaching -1.
    Info().star = 2;
    EXPECT_TRUE(engine::DebugConsole::Execute("fire 100"));
    EXPECT_FALSE(panel->CanFire()) << "fired with two stars";
    EXPECT_EQ(core_test::PlayingVoicesOf("Lightning"), 0) << "the console shot is not the press";
    // The damage shows in the record after the shot has played out, so the checks wait for it.
    eng.StepMs(5000);
    EXPECT_EQ(Info().star, 0) << "never below none";
    EXPECT_EQ(Info().alienCurrentHP, hp - 100);

    // The other commands read their arguments the same way.
    const int wrenches = Info().wrench;
    EXPECT_TRUE(engine::DebugConsole::Execute("addstar 7"));
    EXPECT_TRUE(engine::DebugConsole::Execute("addwrench 40"));
    EXPECT_EQ(Info().star, 7);
    EXPECT_EQ(Info().wrench, wrenches + 40);
    Info().laserGeneratorLevel = 1;
    // The first number picks the laser generator, the second is the seconds until it is ready. The
    // remaining time comes in ticks and is turned into seconds for the comparison.
    EXPECT_TRUE(engine::DebugConsole::Execute("change 3 90"));
    EXPECT_NEAR(static_cast<double>(Manager::GuardBubblePlanetManager::Instance().GetRemainingTime(ItemType::Laser)) /
                    static_cast<double>(engine::TimeSpan::kTicksPerSecond),
                90.0, 1.0);
}

TEST_F(GuardPlanetPanelTest, AGeneratorShowsItsLevelAndState) {
    // Level 200 is past the laser's unlock level, so the Locked state in the first case comes from
    // a generator level of 0, not from a locked item.
    Panel* panel = Open(200);
    ASSERT_NE(panel, nullptr);
    UI::Panel::GenItemView* view = panel->genItemViewsDict.at(ItemType::Laser).Get();
    ASSERT_NE(view, nullptr);
    const int64_t now = engine::WallClock::Now().Ticks();
    const int64_t hour = engine::TimeSpan::FromHours(1).Ticks();
    struct Case {
        int level;
        int64_t ready;
        const char* text;
        bool upgrade, broken;
        State state;
    };
    // Levels 1 and 4 show Roman numerals and can be upgraded, 5 shows Max and cannot, and a stored
    // 6 falls back to plain digits. The first case has a ready time long past and is still Locked:
    // the generator level decides before the time does.
    const Case cases[] = {
        {0, 0, "0", false, true, State::Locked},
        {1, now - hour, "I", true, false, State::Claim},
        {4, now + hour, "IV", true, false, State::Wait},
        {5, now - hour, "Max", false, false, State::Claim},
        {6, now - hour, "6", false, false, State::Claim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Info().laserGeneratorLevel = c.level;
        Info().laserReadyTime = c.ready;
        // The view shows changed record values after a refresh, so one follows each write.
        view->Refresh();
        EXPECT_EQ(view->genLevelText->GetText(), c.text);
        EXPECT_EQ(view->upgradeBtn->GetGameObject().IsActiveSelf(), c.upgrade);
        EXPECT_EQ(view->breakGo->IsActiveSelf(), c.broken);
        EXPECT_EQ(view->fixedGo->IsActiveSelf(), !c.broken);
        EXPECT_EQ(view->itemState, c.state);
        EXPECT_EQ(view->icon->GetGameObject().IsActiveSelf(), !c.broken);
    }
    // A waiting generator's icon pulses; a claimable one stands at full opacity.
    Info().laserGeneratorLevel = 2;
    Info().laserReadyTime = now + hour;
    view->Refresh();
    // The lowest opacity over 70 frames is kept, since a single sample could fall on the bright
    // part of the pulse.
    float lowest = 1.f;
    for (int i = 0; i < 70; ++i) {
        eng.Step();
        lowest = std::min(lowest, view->icon->GetColor().a);
    }
    EXPECT_LT(lowest, 0.3f);
    Info().laserReadyTime = now - hour;
    view->Refresh();
    // Waiting before the check shows that the pulse has really stopped; one still running would
    // have dimmed the icon again by then.
    eng.Step(30);
    EXPECT_FLOAT_EQ(view->icon->GetColor().a, 1.f);
    // A generator whose item is still locked shows its unlock level.
    Global::Config::save.curLevelId = 1;
    view->Refresh();
    EXPECT_TRUE(view->lockedGo->IsActiveSelf());
    EXPECT_EQ(view->lockLevelText->GetText().substr(0, 2), "Lv");
    EXPECT_FALSE(view->btn->IsInteractable());
}

TEST_F(GuardPlanetPanelTest, ThePopUpCountsDownToTheClaimAndWritesItsTexts) {
    Panel* panel = Open(200);
    ASSERT_NE(panel, nullptr);
    UI::Panel::GuardPopPanel* pop = panel->guardPopPanel.Get();
    ASSERT_NE(pop, nullptr);
    Info().rocketGeneratorLevel = 2;
    Info().rocketReadyTime = engine::WallClock::Now().AddSeconds(2).Ticks();
    // Enough for the price of 1000 from level 2 to 3, so the upgrade button below must be usable.
    Info().wrench = 1200;
    panel->Refresh();

    pop->ShowPopupPanel(ItemType::Rocket, State::Wait);
    EXPECT_TRUE(pop->claimFrame->IsActiveSelf());
    EXPECT_FALSE(pop->claimBtn->IsInteractable());
    // Two generator levels at 400 attack each.
    EXPECT_EQ(pop->AllAttackText->GetText(), "ATK +800");
    EXPECT_EQ(pop->claimTipOrGetText->GetText(), "[00:00:02] to generate x2");
    EXPECT_TRUE(pop->CountdownRunning());
    // The wall clock is moved by hand along with the frames, because the count-down compares it
    // with the ready time. The limit of four rounds ends the loop even if the claim never opens.
    for (int s = 0; s < 4 && !pop->claimBtn->IsInteractable(); ++s) {
        engine::WallClock::SetOverride(engine::WallClock::Now().AddSeconds(1));
        eng.StepMs(1000);
    }
    EXPECT_TRUE(pop->claimBtn->IsInteractable()) << "the count-down ends in the claim";
    EXPECT_EQ(pop->claimTipOrGetText->GetText(), "Get       x2");

    pop->ShowPopupPanel(ItemType::Rocket, State::Upgrade);
    EXPECT_TRUE(pop->upgradeFrame->IsActiveSelf());
    EXPECT_FALSE(pop->claimFrame->IsActiveSelf());
    EXPECT_EQ(pop->upgradeOldText->GetText(), "2");
    EXPECT_EQ(pop->upgradeNewText->GetText(), "3");
    EXPECT_EQ(pop->upgradeText->GetText(), "1000");
    EXPECT_TRUE(pop->upgradeBtn->IsInteractable());

    // Eight hours ahead, the count-down cannot finish by itself, so its end below must come from
    // closing the panel.
    Info().rocketReadyTime = engine::WallClock::Now().AddHours(8).Ticks();
    pop->ShowPopupPanel(ItemType::Rocket, State::Wait);
    ASSERT_TRUE(pop->CountdownRunning());
    pop->ClosePanel();
    eng.Step(2);
    EXPECT_FALSE(pop->CountdownRunning()) << "closing cancels the count-down";
    EXPECT_FALSE(pop->GetGameObject().IsActiveSelf());
}

TEST_F(GuardPlanetPanelTest, AFlightOfManyIconsFliesTwentyAndRollsTheLabelByThem) {
    Panel* panel = Open(60);
    ASSERT_NE(panel, nullptr);
    // The roll starts from the number on the label, not from the saved wrenches, so a made-up 40
    // is enough here.
    panel->wrenchText->SetText("40");
    // The flight is spawned on the panel and runs as the frames step; the handle is kept to check
    // that it has finished.
    engine::Task<> flight = engine::Spawn(*panel, panel->DoAnimation(33, *panel->wrenchTemp, *panel->wrenchRect, false,
                                                                     panel->wrenchText.Get(), 1, {}, false));
    const std::vector<Frame> frames = Record(2.5);
    int most = 0;
    for (const Frame& f : frames) most = std::max(most, f.flying);
    EXPECT_EQ(most, 20);
    EXPECT_TRUE(flight.IsDone());
    // 20 icons at one apiece take the label from 40 to 60, not to 73: it follows the icons flown,
    // not the amount of 33.
    EXPECT_EQ(panel->wrenchText->GetText(), "60");
    EXPECT_GT(FirstHeard(frames, "GetProp"), 1.0);
    EXPECT_LT(FirstHeard(frames, "CollectStar"), 0.05);
}

}  // namespace
