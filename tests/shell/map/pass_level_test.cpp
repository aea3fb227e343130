// The map's pass-level animation after a first win, on a headless engine: the stars start at
// once and the events' fly-in is started half a second in, once, from the passed level's
// button.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/battle_scene.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "shell/level/level_services.h"
#include "shell/map/level_map.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;

// Records every fly-in the map starts.
class FlyIns final : public Shell::IMenuButtonViews {
public:
    // Entries keep the order of the calls, so the size of the list tells how often a fly-in was
    // started and entry 0 holds the position it was given.
    void LevelPassed(engine::Vec3 from) override { starts.push_back(from); }
    std::vector<engine::Vec3> starts;
};

// The Global values are static and outlive a test, so SetUp resets the battle state each time. A
// test then stores its win with Won before calling OpenMain, so that the result is in place when
// the map starts.
class PassLevelTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Global::BattleData::levelId = 0;
        Global::ResetBattleResult();
        Shell::ProvideLevelServices();
        Shell::InstallShell();
        Battle::RegisterBattleScene();
        engine::KeyValueStore::SetInt("init", 1);
    }
    // Levels 1..level-1 passed, then level won for the first time, as the battle leaves it.
    static void Won(int level, int stars) {
        Common::Save& save = Global::Config::save;
        for (int id = 1; id < level; ++id) save.AddAndSaveLevelData(id, 3);
        // The save's return value becomes the flag for the animation: true for a level passed for
        // the first time, false for one already stored. Won(14, 3) stores levels 1 to 13 first, so
        // 14 is new and the flag comes out true.
        Global::BattleResult::isPlayAmi = save.AddAndSaveLevelData(level, stars);
        Global::BattleData::levelId = level;
        Global::BattleResult::levelId = level;
        Global::BattleResult::starCount = stars;
    }
    // Uses EXPECT because gtest's ASSERT macros can't stand in a function that returns a value;
    // callers check the pointer for null instead. The frame stepped here counts towards the
    // timings in the tests.
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(1);
        return Global::Object::main.Get();
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    // A member rather than a local, so it outlives the Scope that a test body opens on it.
    FlyIns flyIns;
};

TEST_F(PassLevelTest, AFirstWinStartsTheFlyInHalfASecondInWithoutHoldingTheStars) {
    Common::Services::Scope<Shell::IMenuButtonViews> scope(flyIns);
    Won(14, 3);
    ASSERT_TRUE(Global::BattleResult::isPlayAmi);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelStateController* map = main->levelStateController.Get();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->AnimationRunning());
    Shell::LevelItem* passed = map->item.Get();
    ASSERT_NE(passed, nullptr);
    EXPECT_EQ(passed->tid, 14);
    // The first star is already on its way.
    ASSERT_FALSE(map->passStarStart.empty());
    ASSERT_TRUE(map->passStarStart[0].Live());
    eng.Step(3);
    EXPECT_GT(map->passStarStart[0]->GetTransform().ChildCount(), 0);

    // Four frames have run by now, about 67 ms at 60 frames a second. With these 380 ms the map is
    // near 447 ms, just short of the half second; the next 150 ms carry it past.
    eng.StepMs(380);
    EXPECT_TRUE(flyIns.starts.empty());
    eng.StepMs(150);
    ASSERT_EQ(flyIns.starts.size(), 1u);
    const engine::Vec3 at = passed->GetTransform().Position();
    EXPECT_FLOAT_EQ(flyIns.starts[0].x, at.x);
    EXPECT_FLOAT_EQ(flyIns.starts[0].y, at.y);

    // The limit of 600 steps makes a stuck animation fail the test instead of hanging it. The
    // count is checked again afterwards, because a second start could come late in the animation.
    ASSERT_TRUE(eng.StepUntil([&] { return !map->AnimationRunning(); }, 60 * 10));
    EXPECT_EQ(flyIns.starts.size(), 1u);
    // The next visit of the menu has nothing more to bring.
    ASSERT_NE(OpenMain(), nullptr);
    // Far longer than the half-second delay, so a repeated fly-in would have shown up.
    eng.StepMs(2000);
    EXPECT_EQ(flyIns.starts.size(), 1u);
}

TEST_F(PassLevelTest, AReplayedLevelStartsNoFlyIn) {
    Common::Services::Scope<Shell::IMenuButtonViews> scope(flyIns);
    Won(14, 3);
    // Overwrites the true that Won left in the flag, while the level and star count of the result
    // stay as they were. The flag is thus what separates this case from a first win.
    Global::BattleResult::isPlayAmi = Global::Config::save.AddAndSaveLevelData(14, 2);  // played again
    ASSERT_FALSE(Global::BattleResult::isPlayAmi);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->levelStateController->AnimationRunning());
    eng.StepMs(1500);
    EXPECT_TRUE(flyIns.starts.empty());
}

// Each star that lands rings the passed level's button as well as its own place.
TEST_F(PassLevelTest, EachLandedStarRingsThePassedButton) {
    Won(14, 2);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    Shell::LevelStateController* map = main->levelStateController.Get();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->starFxParent.Live());
    Shell::LevelItem* passed = map->item.Get();
    ASSERT_NE(passed, nullptr);
    int most = 0;
    bool nearButton = true;
    // Ends with the animation or after 180 frames, whichever comes first. The rings are counted
    // frame by frame because they are gone once the star effects are cleared.
    for (int f = 0; f < 60 * 3 && map->AnimationRunning(); ++f) {
        eng.Step();
        int rings = 0;
        engine::Transform& fx = map->starFxParent->GetTransform();
        for (int i = 0; i < fx.ChildCount(); ++i) {
            engine::Transform& child = fx.GetChild(i);
            if (child.GetGameObject().Name().find("ButtonCycleFx") == std::string::npos) continue;
            ++rings;
            const engine::Vec3 at = child.Position(), button = passed->GetTransform().Position();
            // Once a ring is 30 units or more off on either axis, the flag stays false for the
            // rest of the run.
            nearButton = nearButton && std::abs(at.x - button.x) < 30.f && std::abs(at.y - button.y) < 30.f;
        }
        // Keeps the peak: the first star's ring is still there when the second lands, so two stars
        // give 2.
        most = std::max(most, rings);
    }
    EXPECT_EQ(most, 2) << "one ring per landed star, cleared with the star effects";
    // The flag starts out true and would hold with no rings at all; the count above rules that
    // out.
    EXPECT_TRUE(nearButton);
}

}  // namespace
