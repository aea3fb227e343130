// The battle HUD as the player meets it: where its parts sit on the screen once the
// level has started, and what the pause button and Escape do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/pause_panel.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

namespace {

namespace fs = std::filesystem;

// A box in canvas units (one per screen pixel at 1080 x 1920).
struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    bool Inside(const Box& o) const { return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top; }
};
Box BoxOf(const engine::GameObject& go) {
    auto corners = go.GetComponent<engine::RectTransform>()->WorldCorners();
    return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}
const Box kScreen{0.f, 0.f, 1080.f, 1920.f};

class HudLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("hud_look_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::Application::ResetState();
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        engine::SceneManager::Reset();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Battle::RegisterBattleScene();
        Common::EventCenter::Clear();
        Common::Global::BattleData::GameMode = 0;
        Common::Global::BattleData::levelId = 1;
    }
    void TearDown() override {
        engine::TweenManager::KillAll(false);
        Common::EventCenter::Clear();
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        Battle::BubbleMatrix::Instance().Clear();
        engine::Time::SetTimeScale(1.f);
        engine::Application::ResetState();
        engine::Application::ResetDataPath();
        fs::remove_all(data);
    }

    Battle::Battle* Start(int levelId) {
        Common::Global::BattleData::levelId = levelId;
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
        Battle::Battle* battle = Common::Global::Object::battle.Get();
        if (!battle) return nullptr;
        EXPECT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1500));
        eng.Step(60);  // the intro's slides have ended
        engine::Canvas::UpdateAllLayouts();
        return battle;
    }
    static Battle::PlayMain& Hud(Battle::Battle& battle) { return *battle.battleUI->playMain; }
    // One frame with input events arriving as the frame loop takes them.
    void StepWith(std::function<void()> inject) {
        const int hook = engine::Engine::AddHook(engine::FramePhase::Input, std::move(inject));
        eng.Step();
        engine::Engine::RemoveHook(hook);
    }
    void PressEscape() {
        StepWith([] { engine::Input::InjectKey(engine::Key::Escape, true); });
        StepWith([] { engine::Input::InjectKey(engine::Key::Escape, false); });
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(HudLookTest, TheGemGoalIconStaysInItsSlotBesideThePauseButton) {
    for (int level : {1, 8}) {  // a colour level and a gem level
        SCOPED_TRACE("level " + std::to_string(level));
        Battle::Battle* battle = Start(level);
        ASSERT_NE(battle, nullptr);
        Battle::PlayMainTop& top = *Hud(*battle).MainTop;
        const Box icon = BoxOf(top.TargetImage->GetGameObject());
        const Box pause = BoxOf(top.PauseButton->GetGameObject());
        const Box bar = BoxOf(top.GetGameObject());
        EXPECT_FALSE(icon.Overlaps(pause)) << icon << " over the pause button " << pause;
        EXPECT_TRUE(icon.Inside(bar)) << icon << " leaves the top bar " << bar;
        EXPECT_TRUE(icon.Inside(kScreen)) << icon;
        engine::World::Clear();
        engine::SceneManager::Reset();
        Battle::RegisterBattleScene();
        Battle::BubbleMatrix::Instance().Clear();
    }
}

TEST_F(HudLookTest, TheItemRowAndTheLeftGroupComeBackWhollyOnScreen) {
    Battle::Battle* battle = Start(1);
    ASSERT_NE(battle, nullptr);
    Battle::PlayMain& hud = Hud(*battle);
    engine::GameObject& items = hud.itemContainer->GetGameObject();
    engine::GameObject& left = hud.left->GetGameObject();
    const Box restItems = BoxOf(items);
    const Box restLeft = BoxOf(left);
    EXPECT_TRUE(restItems.Inside(kScreen)) << restItems;
    EXPECT_TRUE(restLeft.Inside(kScreen)) << restLeft;

    // Arming an item hides the row; cancelling brings it back to where it rested.
    hud.HideItems();
    eng.Step(30);
    engine::Canvas::UpdateAllLayouts();
    EXPECT_FALSE(BoxOf(items).Overlaps(kScreen)) << "hidden below the screen: " << BoxOf(items);
    EXPECT_FALSE(BoxOf(left).Overlaps(kScreen)) << "hidden past the left edge: " << BoxOf(left);
    hud.cancelBtn->Click();
    eng.Step(30);
    engine::Canvas::UpdateAllLayouts();
    const Box back = BoxOf(items);
    EXPECT_NEAR(back.bottom, restItems.bottom, 0.5f) << back;
    EXPECT_TRUE(back.Inside(kScreen)) << back;
    EXPECT_NEAR(BoxOf(left).left, restLeft.left, 0.5f) << BoxOf(left);
}

TEST_F(HudLookTest, TheBoardCheckSitsAboveWhereAimsStartAndItsHintHasABacking) {
    Battle::Battle* battle = Start(1);
    ASSERT_NE(battle, nullptr);
    Battle::CheckBoard* check = battle->battleUI->right->GetComponentInChildren<Battle::CheckBoard>();
    ASSERT_NE(check, nullptr);
    // A press below the board's top line aims; the button must lie wholly above it.
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const engine::Vec3 topLine = Hud(*battle).topLinePos->GetTransform().Position();
    const float topLineY = 1920.f - cam->WorldToScreenPoint(topLine).y;  // window pixels are y down
    const Box button = BoxOf(check->GetGameObject());
    EXPECT_GT(button.bottom, topLineY) << button << " reaches into the aim area below y " << topLineY;
    EXPECT_TRUE(button.Inside(kScreen)) << button;

    // The hint shows over the bubbles on a backing at least as large as its text.
    check->button->Click();
    engine::GameObject* guide = check->dragGuide.Get();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->IsActiveInHierarchy());
    auto* backing = guide->GetComponent<engine::ui::Image>();
    ASSERT_NE(backing, nullptr) << "the hint has no backing";
    EXPECT_GT(backing->GetColor().a, 0.5f);
    engine::Text* text = guide->GetComponentInChildren<engine::Text>();
    ASSERT_NE(text, nullptr);
    engine::Canvas::UpdateAllLayouts();
    EXPECT_TRUE(BoxOf(text->GetGameObject()).Inside(BoxOf(*guide)));
    check->button->Click();
}

TEST_F(HudLookTest, PauseButtonAndEscapeOpenTheStandInPausePanel) {
    Battle::Battle* battle = Start(1);
    ASSERT_NE(battle, nullptr);
    Battle::PausePanel* pause = battle->battleUI->pausePanel.Get();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->IsShown());

    Hud(*battle).pauseBtn->Click();
    EXPECT_TRUE(pause->IsShown()) << "the pause button opens it";
    // Its dim covers the board: a press there is a press on the UI, not an aim.
    eng.Step(40);
    StepWith([] { engine::Input::InjectPointer(engine::PointerPhase::Down, {540.f, 900.f}); });
    EXPECT_TRUE(engine::EventSystem::IsPointerOverUI());
    StepWith([] { engine::Input::InjectPointer(engine::PointerPhase::Up, {540.f, 900.f}); });
    pause->resumeBtn->Click();
    EXPECT_FALSE(pause->IsShown());

    PressEscape();
    EXPECT_TRUE(pause->IsShown()) << "Escape opens it";
    PressEscape();
    EXPECT_FALSE(pause->IsShown()) << "and Escape again resumes";

    // With no menu scene yet, quitting ends the game.
    Hud(*battle).pauseBtn->Click();
    pause->quitBtn->Click();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(HudLookTest, QuitLeavesForTheMenuWhenThereIsOne) {
    bool menuBuilt = false;
    engine::SceneManager::Register("Main", 1, [&] { menuBuilt = true; });
    Battle::Battle* battle = Start(1);
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(Battle::OpenBattlePause());
    battle->battleUI->pausePanel->quitBtn->Click();
    EXPECT_TRUE(eng.StepUntil([&] { return menuBuilt; }, 600));
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(HudLookTest, TheShellsPausePanelIsUsedWhenProvided) {
    struct ShellPanels final : Battle::IBattlePanels {
        int pauses = 0;
        bool ShowPausePanel() override {
            ++pauses;
            return true;
        }
    } shell;
    Common::Services::Scope<Battle::IBattlePanels> scope{shell};
    int& shellPauses = shell.pauses;
    Battle::Battle* battle = Start(1);
    ASSERT_NE(battle, nullptr);
    Hud(*battle).pauseBtn->Click();
    EXPECT_EQ(shellPauses, 1);
    EXPECT_FALSE(battle->battleUI->pausePanel->IsShown());
}

}  // namespace
