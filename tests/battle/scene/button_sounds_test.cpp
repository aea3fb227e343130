// Every button of the battle screen is heard as a click when pressed: the game-speed tap
// of the start animation, the item shop's add button, the launcher's swap button, the
// armed item's cancel button and the power button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/bubble_matrix.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/item_button.h"
#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/audio/audio.h"
#include "engine/base/application.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "tests/core/heard_sounds.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// The fixture points the engine at the real resources, a throwaway data folder and the null audio
// backend, then adjusts global config and save values so that the buttons under test can appear.
// The test loads the battle scene and steps it headlessly through the start animation into play.
// It judges each press by how many voices play "Button" just before and just after Click(). Setup
// order matters: paths come before the config load, and the config load before the overrides.
class BattleButtonSoundsTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Removing it first drops whatever an earlier process with the same id left behind.
        data = fs::temp_directory_path() / ("battle_button_sounds_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Audio::Init(engine::AudioBackendKind::Null);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        // Loading comes before the unlock table and save counts below are assigned, so the test's
        // values are the last ones written.
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Battle::RegisterBattleScene();
        Common::EventCenter::Clear();
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        Common::Global::BattleData::levelId = 2;
        // Every item and the power bomb are open from level 1.
        auto table = std::make_shared<Config::UnlockPropTable>();
        for (int item = 1; item <= 5; ++item) {
            Config::UnlockPropData row;
            row.levelId = 1;
            row.itemType = item;
            row.propType = 1;
            table->propList.push_back(row);
        }
        Common::Global::Config::unlockPropTable = table;
        Common::Global::Config::save.rocketItemCount = 0;  // its add button shows
        // One lightning in stock, so that pressing its button later arms it; the cancel button
        // case depends on that.
        Common::Global::Config::save.lightningCount = 1;
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(BattleButtonSoundsTest, EveryBattleButtonPressIsHeardAsAClick) {
    Common::CreateAudioManager();
    eng.Step();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    ASSERT_NE(battle, nullptr);

    // The start animation's mask carries the game-speed button.
    Battle::ControlGameSpeed* speed = nullptr;
    // The search is repeated after each step because the button comes up during the start
    // animation. The lambda leaves the last object found in speed, which the lines below use.
    ASSERT_TRUE(eng.StepUntil(
        [&] {
            auto all = engine::FindObjectsOfType<Battle::ControlGameSpeed>();
            speed = all.empty() ? nullptr : all.front();
            return speed && speed->btn.Get();
        },
        200));
    // Counted as a difference, since voices from earlier sounds may still be playing. Exactly one
    // more is expected, so a press heard twice fails as well as a silent one.
    const int beforeSpeed = core_test::PlayingVoicesOf("Button");
    speed->btn->Click();
    EXPECT_EQ(core_test::PlayingVoicesOf("Button"), beforeSpeed + 1) << "the game-speed tap";
    EXPECT_EQ(engine::Time::TimeScale(), 2.f);

    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1500));
    eng.Step(60);
    Battle::PlayMain& hud = *battle->battleUI->playMain;
    Battle::Item& rocket = *hud.itemRocket;
    Battle::Item& lightning = *hud.itemLighting;

    struct Case {
        const char* name;
        std::function<engine::Button*()> button;
    };
    // The buttons are fetched by lambdas so that each lookup happens on its turn in the loop. The
    // order counts: the cancel entry first presses another button to bring its own up, and the
    // press on cancel then ends the armed state before the power button is tried.
    const Case cases[] = {
        {"the item's add button", [&] { return rocket.addBtn.Get(); }},
        {"the swap button", [&] { return battle->playerBubbles->shooterButton.Get(); }},
        {"the cancel button of an armed item",
         [&] {
             lightning.itemBtn->Click();  // arms it: the item row gives way to the cancel button
             return hud.cancelBtn.Get();
         }},
        {"the power button", [&] { return hud.powerBtn.Get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the count below is taken: the cancel entry clicks the lightning button
        // here, and that click would otherwise be counted as the cancel button's.
        engine::Button* button = c.button();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetGameObject().IsActiveInHierarchy());
        const int before = core_test::PlayingVoicesOf("Button");
        button->Click();
        EXPECT_EQ(core_test::PlayingVoicesOf("Button"), before + 1);
        eng.Step();
    }
}

}  // namespace
