// The battle HUD as the player meets it: where its parts sit on the screen once the
// level has started, also over an ad banner, and what the pause button and Escape do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/pause_panel.h"
#include "battle/shooter.h"
#include "core/banner_strip.h"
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
#include "engine/object/layers.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "tests/support/test_world.h"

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

class HudLookTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("hud_look_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Battle::RegisterBattleScene();
        Common::EventCenter::Clear();
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        Common::Global::BattleData::levelId = 1;
    }
    void TearDown() override {
        test_world::TestWorld::Reset();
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

// A banner's strip as the ad layer reports it, set by the test.
struct TestStrip final : Common::IBannerStrip {
    float bottom = 0.f, top = 0.f;
    float Bottom() const override { return bottom; }
    float Top() const override { return top; }
};

// The canvas box of a world rectangle, seen through the main camera (window pixels are y down).
Box CanvasBoxOfWorld(engine::Vec2 center, engine::Vec2 half) {
    const engine::Camera* cam = engine::Camera::Main();
    const engine::Vec2 lo = cam->WorldToScreenPoint(center - half), hi = cam->WorldToScreenPoint(center + half);
    return {lo.x, 1920.f - lo.y, hi.x, 1920.f - hi.y};
}
float CanvasY(engine::Vec3 world) { return 1920.f - engine::Camera::Main()->WorldToScreenPoint(world).y; }
float MiddleY(const Box& b) { return (b.bottom + b.top) / 2.f; }

// What the player sees of the battle's layout: every control that can be pressed, the launcher
// with its waiting bubbles, and the heights of the launcher and of the line under the top bar.
struct Seen {
    std::vector<std::pair<std::string, Box>> boxes;
    float launcher = 0.f, topLine = 0.f, swap = 0.f, power = 0.f;
};
Seen Look(Battle::Battle& battle) {
    engine::Canvas::UpdateAllLayouts();
    Seen seen;
    for (engine::Button* b : battle.battleUI->GetGameObject().GetComponentsInChildren<engine::Button>(false))
        seen.boxes.emplace_back(b->GetGameObject().Name(), BoxOf(b->GetGameObject()));
    for (auto* r : battle.shooter->GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        const engine::Vec3 p = r->GetTransform().Position();
        seen.boxes.emplace_back("launcher " + r->GetGameObject().Name(), CanvasBoxOfWorld(p.XY(), r->Size() / 2.f));
    }
    const Battle::PlayerBubbles& queue = *battle.playerBubbles;
    const float half = Battle::Board::bubbleWidth / 2.f;
    for (const auto* place : {&queue.firstBubbleTrans, &queue.secondBubbleTrans, &queue.thirdBubbleTrans}) {
        const engine::Vec3 p = (*place)->GetTransform().Position();
        seen.boxes.emplace_back("place " + (*place)->Name(), CanvasBoxOfWorld(p.XY(), {half, half}));
    }
    seen.launcher = CanvasY(queue.firstBubbleTrans->GetTransform().Position());
    seen.topLine = CanvasY(battle.battleUI->playMain->topLinePos->GetTransform().Position());
    seen.swap = MiddleY(BoxOf(queue.shooterButton->GetGameObject()));
    seen.power = MiddleY(BoxOf(battle.battleUI->playMain->powerBtn->GetGameObject()));
    return seen;
}

// Nothing the player presses, and not the launcher, lies under a strip; the launcher rises
// by the bottom strip with the swap and power buttons level with it, the line under the top
// bar drops by the top strip, and the board's world stays where it was.
void ExpectClearOf(const Seen& seen, const Seen& rest, float bottom, float top) {
    const Box under{0.f, 0.f, 1080.f, bottom}, over{0.f, 1920.f - top, 1080.f, 1920.f};
    for (const auto& [name, box] : seen.boxes) {
        EXPECT_FALSE(bottom > 0.f && box.Overlaps(under)) << name << " " << box << " lies under the bottom banner";
        EXPECT_FALSE(top > 0.f && box.Overlaps(over)) << name << " " << box << " lies under the top banner";
        EXPECT_TRUE(box.Inside(kScreen)) << name << " " << box;
    }
    EXPECT_NEAR(seen.launcher, rest.launcher + bottom, 0.5f);
    EXPECT_NEAR(seen.topLine, rest.topLine - top, 0.5f);
    EXPECT_NEAR(seen.swap, seen.launcher, 0.5f) << "the swap button is off the launcher";
    EXPECT_NEAR(seen.power, seen.launcher, 0.5f) << "the power button is off the launcher's level";
}

class BattleBannerTest : public HudLookTest {
protected:
    TestStrip strip;
    Common::Services::Scope<Common::IBannerStrip> scope{strip};
};

TEST_F(BattleBannerTest, WhileABannerShowsTheBattleKeepsItsStripFreeAndComesBackAfter) {
    struct Case {
        float bottom, top;
    };
    for (const Case c : {Case{194.f, 0.f}, Case{0.f, 160.f}, Case{168.f, 120.f}}) {
        SCOPED_TRACE("bottom " + std::to_string(c.bottom) + ", top " + std::to_string(c.top));
        strip.bottom = strip.top = 0.f;
        Battle::Battle* battle = Start(8);
        ASSERT_NE(battle, nullptr);
        engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        const Seen rest = Look(*battle);
        // Without a banner the layout is the one the battle always had.
        EXPECT_EQ(cam->OrthographicSize(), Battle::Battle::ViewHalfHeight(1080.f, 1920.f));
        EXPECT_EQ(cam->GetTransform().Position().y, 0.f);
        EXPECT_NEAR(rest.launcher, rest.swap, 0.5f);
        const engine::Vec3 launcher = battle->shooter->GetTransform().Position();
        const engine::Vec3 board = battle->board->GetTransform().Position();

        strip.bottom = c.bottom;
        strip.top = c.top;
        eng.Step(2);
        ExpectClearOf(Look(*battle), rest, c.bottom, c.top);
        EXPECT_EQ(battle->shooter->GetTransform().Position(), launcher);
        EXPECT_EQ(battle->board->GetTransform().Position(), board);

        // Arming an item hides the row below the screen and brings it back above the strip.
        Battle::PlayMain& hud = Hud(*battle);
        hud.HideItems();
        eng.Step(30);
        engine::Canvas::UpdateAllLayouts();
        EXPECT_FALSE(BoxOf(hud.itemContainer->GetGameObject()).Overlaps(kScreen));
        hud.cancelBtn->Click();
        eng.Step(30);
        ExpectClearOf(Look(*battle), rest, c.bottom, c.top);

        strip.bottom = strip.top = 0.f;
        eng.Step(2);
        const Seen back = Look(*battle);
        ASSERT_EQ(back.boxes.size(), rest.boxes.size());
        for (size_t i = 0; i < back.boxes.size(); ++i) {
            const Box& a = back.boxes[i].second;
            const Box& b = rest.boxes[i].second;
            // By the middles: the ad buttons pulse.
            EXPECT_NEAR(MiddleY(a), MiddleY(b), 0.01f) << back.boxes[i].first;
            EXPECT_NEAR(a.left + a.right, b.left + b.right, 0.02f) << back.boxes[i].first;
        }
        EXPECT_EQ(cam->OrthographicSize(), Battle::Battle::ViewHalfHeight(1080.f, 1920.f));
        EXPECT_EQ(cam->GetTransform().Position().y, 0.f);

        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        engine::SceneManager::Reset();
        Battle::RegisterBattleScene();
        Battle::BubbleMatrix::Instance().Clear();
    }
}

// A banner already showing as the level starts (it comes along from the menu); the player
// aims at a bubble's place on the screen and the shot goes to that bubble.
TEST_F(BattleBannerTest, WithTheBannerShowingFromTheStartAShotAimedAtABubbleHitsIt) {
    Seen rest;
    {
        Battle::Battle* battle = Start(8);
        ASSERT_NE(battle, nullptr);
        rest = Look(*battle);
        engine::TweenManager::KillAll(false);
        engine::World::Clear();
        engine::SceneManager::Reset();
        Battle::RegisterBattleScene();
        Battle::BubbleMatrix::Instance().Clear();
    }
    strip.bottom = 194.f;
    Battle::Battle* battle = Start(8);
    ASSERT_NE(battle, nullptr);
    ExpectClearOf(Look(*battle), rest, strip.bottom, 0.f);

    // The bubble farthest to a side that a straight shot from the launcher reaches.
    Battle::Shooter* shooter = battle->shooter.Get();
    const engine::Vec2 from = shooter->firstBubblePos.XY();
    const unsigned mask = engine::LayerMask::GetMask({"Bubble", "Wall"});
    Battle::Bubble::Bubble* target = nullptr;
    for (Battle::Bubble::Bubble* b : Battle::BubbleMatrix::Instance().Bubbles()) {
        const engine::Vec2 at = b->GetTransform().Position().XY();
        const engine::RaycastHit2D hit = engine::Physics2D::Raycast(from, at - from, engine::Physics2D::kInfinity, mask);
        if (!hit || hit.HitObject() != &b->GetGameObject()) continue;
        if (!target || std::abs(at.x) > std::abs(target->GetTransform().Position().x)) target = b;
    }
    ASSERT_NE(target, nullptr);
    const engine::Vec3 aimAt = target->GetTransform().Position();
    ASSERT_GT(std::abs(aimAt.x), Battle::Board::bubbleWidth) << "no bubble off the launcher's line";
    const engine::Vec2 point = engine::Camera::Main()->WorldToScreenPoint(aimAt.XY());

    StepWith([&] { engine::Input::InjectPointer(engine::PointerPhase::Down, point); });
    StepWith([&] { engine::Input::InjectPointer(engine::PointerPhase::Move, point + engine::Vec2{0.f, 1.f}); });
    StepWith([&] { engine::Input::InjectPointer(engine::PointerPhase::Move, point); });
    EXPECT_EQ(shooter->castBubble.Get(), target) << "the aim passes beside the bubble under the finger";
    StepWith([&] { engine::Input::InjectPointer(engine::PointerPhase::Up, point); });
    const engine::Vec3 landing = shooter->bubbleTargetPos;
    EXPECT_LT(std::hypot(landing.x - aimAt.x, landing.y - aimAt.y), 1.5f * Battle::Board::bubbleWidth)
        << "the shot lands away from the bubble aimed at";
}

}  // namespace
