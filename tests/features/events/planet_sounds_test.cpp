// The guard bubble planet is heard: the shot's launch and hit, and each action of the
// generator pop-up, at the moment it happens.

#include <gtest/gtest.h>

#include "core/audio_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/audio/audio.h"
#include "engine/base/date_time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "features/events/event_features.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "tests/core/core_test_support.h"
#include "tests/core/heard_sounds.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using core_test::PlayingVoicesOf;
using Manager::ItemType;
using Panel = UI::Panel::GuardBubblePlanetPanel;

// Each test opens the generator panel at its own level and counts sounding voices by clip name, so
// a sound is checked as the rise in that count.
class PlanetSoundsTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::Audio::Init(engine::AudioBackendKind::Null);
        // The clock is pinned, so the generator's hours pass only when a test moves it.
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Features::RegisterEventScenes();
    }
    // The level goes into the save before the scene loads, so the panel starts at that level. The
    // load is checked with EXPECT because a gtest ASSERT cannot be used in a function that returns
    // a value; callers check the returned pointer themselves.
    Panel* Open(int level) {
        Global::Config::save.curLevelId = level;
        Common::CreateAudioManager();
        eng.Step();
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("GuardBubblePlanetPanel"));
        eng.Step(2);
        return engine::FindObjectOfType<Panel>(true);
    }

    // Declared before the engine, so it is destroyed after it and the data directory outlives the
    // engine.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

TEST_F(PlanetSoundsTest, AShotIsHeardAtItsLaunchAndAtItsHit) {
    Panel* panel = Open(60);
    ASSERT_NE(panel, nullptr);
    auto& planet = Manager::GuardBubblePlanetManager::Instance();
    ASSERT_NE(planet.PlayerInfo, nullptr);
    planet.PlayerInfo->star = 3;
    ASSERT_TRUE(panel->TryFire(100));
    EXPECT_EQ(PlayingVoicesOf("Lightning"), 1) << "the launch";
    EXPECT_EQ(PlayingVoicesOf("MissileBomb"), 0);

    // The hit comes when the bullet reaches the UFO, 1.1 s after the launch.
    int frames = 0;
    // The cap ends the loop if the hit is never heard. At 60 frames a second 300 frames are 5 s,
    // which then fails the upper bound below.
    while (PlayingVoicesOf("MissileBomb") == 0 && frames < 300) {
        eng.Step();
        ++frames;
    }
    const double seconds = frames * eng.FrameSeconds();
    EXPECT_GE(seconds, 1.05);
    EXPECT_LE(seconds, 1.3);
}

TEST_F(PlanetSoundsTest, EachGeneratorActionPlaysItsSound) {
    Panel* panel = Open(200);
    ASSERT_NE(panel, nullptr);
    auto& planet = Manager::GuardBubblePlanetManager::Instance();
    planet.PlayerInfo->wrench = 2600;
    struct Case {
        const char* name;
        Panel::ItemState state;
        bool upgrade;
        const char* sound;
        int hoursLater;  // before the action
    };
    // The order matters, as each row starts from the state the one before left: the repair unlocks
    // the generator, eight hours later it can be claimed, and after the claim it waits and can be
    // upgraded.
    const Case cases[] = {
        {"repair", Panel::ItemState::Locked, false, "UseProp", 0},
        {"claim", Panel::ItemState::Claim, false, "GetProp", 8},
        {"upgrade", Panel::ItemState::Wait, true, "GameStar1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hoursLater) engine::WallClock::SetOverride(engine::WallClock::Now().AddHours(c.hoursLater));
        ASSERT_EQ(panel->GeneratorState(ItemType::Rocket), c.state);
        panel->ShowPopupPanel(ItemType::Rocket, c.state);
        // The rise is measured, not the total, so a voice of the same clip that is already playing
        // does not count.
        const int before = PlayingVoicesOf(c.sound);
        if (c.upgrade)
            panel->PopupUpgrade();
        else
            panel->PopupAction();
        EXPECT_EQ(PlayingVoicesOf(c.sound), before + 1);
        eng.StepMs(3000);  // the clip has ended
    }
    EXPECT_EQ(planet.GetItemGenLevel(ItemType::Rocket), 2);
}

}  // namespace
