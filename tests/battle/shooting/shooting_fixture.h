/*
 * Builds a small battle in which aiming, loading and flight run on real code while the landing
 * side and the HUD are scripted. A test adds walls and bubbles, calls StartBattle to load the
 * queue, then drags. Pointer events wait in pendingInput until the input phase of the next frame,
 * where the shooter picks them up and asks its shotBoard where the shot would land. FakeShotBoard
 * answers with fixed cells and keeps the bubbles handed over, and the HUD and task recorders fill
 * plain counters and lists for the test to read. SetUp wires every object before the first frame
 * runs.
 */
#pragma once
// A launcher and a shooter on a headless engine: the queue's places and layouts, the
// input mask, the real bubble templates, walls and a ceiling for the aim rays, and
// recorders for what the launcher reports.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_animation.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/item_bubble_templates.h"
#include "battle/bubbles/scores_text_sink.h"
#include "battle/player_bubbles.h"
#include "battle/shooter.h"
#include "battle/shooter_controller.h"
#include "core/event_center.h"
#include "core/global.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/templates.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "tests/battle/fake_battle_services.h"
#include "tests/support/test_world.h"

namespace shooting_test {

using Battle::BubbleType;
using Battle::MapPos;
using BubbleT = Battle::Bubble::Bubble;

// The board's turn side, scripted: fixed landing answers and a record of hand-overs.
class FakeShotBoard final : public Battle::ShotBoard {
public:
    // Lands the shot half a unit under the hit, so a hit at y 2.6 gives 2.1, and names the
    // scripted cell whichever bubble was struck. The shift lets a test tell the landing point from
    // the hit point.
    std::pair<engine::Vec2, MapPos> OnRayCastBubble(engine::Vec2 rayCastPos, engine::GameObject& bubbleGo) override {
        ++bubbleCasts;
        lastBubbleHit = rayCastPos;
        return {{rayCastPos.x, rayCastPos.y - 0.5f}, bubbleCell};
    }
    // Returns the hit point unchanged with its own cell, so a ceiling landing differs from a
    // bubble landing in both position and cell.
    std::pair<engine::Vec2, MapPos> OnRayCastBoardTop(engine::Vec2 rayCastPos) override {
        ++topCasts;
        return {{rayCastPos.x, rayCastPos.y}, topCell};
    }
    void EnterPlayerTurn(BubbleT& bubble, engine::Vec3 pos) override {
        // Throws before anything is recorded, so a refused bubble leaves entered and enteredAt as
        // they were.
        if (throwOnEnter) throw std::runtime_error("turn refused");
        // Held as a Ref, which reads null once the bubble is destroyed. The size of the list still
        // counts the hand-over, so tests can wait on it even when the bubble pops at once.
        entered.emplace_back(&bubble);
        // Pushed together with entered, so index i in both lists belongs to the same shot.
        enteredAt.push_back(pos);
        if (popOnEnter) {
            // The bubble is told of its match while it still exists; the destruction has to come
            // second.
            bubble.OnMatched(nullptr);
            engine::Destroy(bubble.GetGameObject());
        }
    }

    int bubbleCasts = 0;
    int topCasts = 0;
    engine::Vec2 lastBubbleHit{};
    // The two cells differ on purpose of telling the answers apart: a stored (3, 4) came from a
    // bubble hit, a stored (0, 5) from the ceiling.
    MapPos bubbleCell{3, 4};
    MapPos topCell{0, 5};
    bool throwOnEnter = false;
    // On by default, so a landed shot leaves the scene. Turn it off in a test that looks at the
    // bubble after landing.
    bool popOnEnter = true;
    std::vector<engine::Ref<BubbleT>> entered;
    std::vector<engine::Vec3> enteredAt;
};

// Records the floating score texts.
class TextSink final : public Battle::ScoresTextSink {
public:
    void Play(const std::string& text, engine::Vec3) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Base of the shooting tests. The raw pointers below are set in SetUp and refer to objects of the
// engine's scene, so the fixture does not delete them.
class ShootingTest : public test_world::WorldTest {
protected:
    // Walls stand at plus and minus this x, which makes the field 6.4 wide; expected bounce
    // heights are derived from it.
    static constexpr float kWallX = 3.2f;
    static constexpr float kTopY = 5.f;
    // The front place of the launcher and the point the aim is measured from: a pointer at (1, -3)
    // means the direction (1, 3).
    const engine::Vec3 kFront{0.f, -6.f, 0.f};

    void SetUp() override {
        Common::Global::BattleData::levelId = 7;
        // Stores the task type as a number next to the progress, so a test can compare a whole
        // report with one pair such as {8, 1}.
        taskSink->fn = [this](const Manager::TaskEventArg& a) {
            tasks.emplace_back(static_cast<int>(a.dailyTaskType), a.taskProgress);
        };
        // A nested struct has no link to the fixture around it. This has to be set before the
        // launcher calls the HUD, as its methods use the pointer unchecked.
        launcherHud->test = this;
        // BoardBubble instantiates from these templates by name, so they must be registered first.
        Battle::Bubble::RegisterBubbleTemplates();
        Battle::Bubble::RegisterItemBubbleTemplates();
        // BuildWalls looks this layer up by name, so it has to exist by then.
        engine::Layers::Add("Wall");
        Common::EventCenter::AddEventListener(Common::EventType::LevelContinue, [this] { ++continues; });

        auto& camGo = engine::GameObject::Create("Main Camera");
        camGo.SetTag("MainCamera");
        camera = &camGo.AddComponent<engine::Camera>();
        camera->SetOrthographicSize(8.f);

        auto& sinkGo = engine::GameObject::Create("Texts");
        sink = &sinkGo.AddComponent<TextSink>();
        Battle::ScoresTextSink::SetCurrent(sink);

        auto& animGo = engine::GameObject::Create("Animation");
        anim = &animGo.AddComponent<Battle::Animation>();

        auto& boardGo = engine::GameObject::Create("Board");
        board = &boardGo.AddComponent<Battle::Board>();
        // The same matrix that BuildGrid fills and At reads, so tests and board see one grid.
        board->bubbleMatrix = &Battle::BubbleMatrix::Instance();

        auto& root = engine::GameObject::Create("Launcher");
        first = &Marker("First", kFront, &root);
        second = &Marker("Second", {-1.f, -6.3f, 0.f}, &root);
        third = &Marker("Third", {-1.8f, -6.4f, 0.f}, &root);
        power = &Marker("Power", {2.5f, -7.f, 0.f}, &root);
        container = &engine::GameObject::Create("Container", &root);
        bubbleContainer = &engine::GameObject::Create("Bubbles");

        controller = &root.AddComponent<Battle::ShooterController>();
        // The two, three and four place layouts begin with kFront, so the front bubble keeps its
        // place whichever layout is in use.
        controller->twoBall = Layout("Two", {kFront, {-1.f, -6.3f, 0.f}}, &root);
        controller->threeBall = Layout("Three", {kFront, {-1.f, -6.3f, 0.f}, {-1.8f, -6.4f, 0.f}}, &root);
        controller->fourBall =
            Layout("Four", {kFront, {-1.f, -6.3f, 0.f}, {-1.8f, -6.4f, 0.f}, {-2.5f, -6.5f, 0.f}}, &root);
        controller->twoBallMiddlePos = Layout("TwoMid", {{-0.5f, -5.8f, 0.f}, {-0.5f, -6.5f, 0.f}}, &root);
        // Four points serve both the three and the four ball moves.
        const std::vector<engine::Vec3> mids{{-0.5f, -5.8f, 0.f}, {-1.4f, -6.f, 0.f}, {-1.f, -6.8f, 0.f}, {-1.4f, -6.6f, 0.f}};
        controller->threeBallMiddlePos = Layout("ThreeMid", mids, &root);
        controller->fourBallMiddlePos = Layout("FourMid", mids, &root);

        launcher = &root.AddComponent<Battle::PlayerBubbles>();
        launcher->firstBubbleTrans = first;
        launcher->secondBubbleTrans = second;
        launcher->thirdBubbleTrans = third;
        launcher->powerTrans = power;
        launcher->shooterBubbleContainer = container;
        launcher->shooterController = controller;
        launcher->inputMask = anim;
        launcher->board = board;
        launcher->bubbleContainer = bubbleContainer;
        // Reads the fixture's field at the moment of the call, so a test can assign rowColors
        // after SetUp and before StartBattle to steer the colours.
        launcher->handContext.rowColors = [this] { return rowColors; };

        shooter = &root.AddComponent<Battle::Shooter>();
        shooter->playerBubbles = launcher;
        shooter->inputMask = anim;
        shooter->board = board;
        shooter->bubbleContainer = bubbleContainer;
        shooter->maxReflectTimes = 3;
        shooter->speed = 20.f;
        // These limits match the inRange column of the angle table in the shooter tests.
        shooter->minShooterAngle = 10.f;
        shooter->maxShooterAngle = 170.f;
        shooter->laserRange = 8.f;
        // Sits on the board object as a component. A test that wants the real turn points
        // shooter->shotBoard elsewhere and leaves the fake unused.
        shotBoard = &board->GetGameObject().AddComponent<FakeShotBoard>();
        shooter->shotBoard = shotBoard;
        auto& lineGo = engine::GameObject::Create("Line", &root);
        shooter->lineRenderer = &lineGo.AddComponent<engine::LineRenderer>();
        shooter->bubblePrePos = &engine::GameObject::Create("Preview", &root);
        // More dots than the tested paths need, so a test can check that the surplus stays hidden.
        // Two children are made per dot because the second one is switched separately.
        for (int i = 0; i < 6; ++i) {
            auto& dot = engine::GameObject::Create("Dot", &root);
            engine::GameObject::Create("Fx0", &dot);
            engine::GameObject::Create("Fx1", &dot);
            shooter->rayDots.emplace_back(&dot);
        }
        // Launcher and shooter refer to each other, so one of the two links has to wait until both
        // exist.
        launcher->shooter = shooter;
        // Pointer events reach the frame in its input phase, after the edges are cleared.
        inputHook = engine::Engine::AddHook(engine::FramePhase::Input, [this] {
            // Hands over what was queued since the last frame and empties the queue, so an event
            // is delivered once. Several events queued before one step arrive in the same frame,
            // in order.
            for (auto& [phase, pos] : pendingInput) engine::Input::InjectPointer(phase, pos);
            pendingInput.clear();
        });
        // Comes last, so the first frame already sees the links set above.
        eng.Step(1);
    }

    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { engine::Engine::RemoveHook(inputHook); }

    static engine::GameObject& Marker(const char* name, engine::Vec3 pos, engine::GameObject* parent) {
        auto& go = engine::GameObject::Create(name, parent);
        go.GetTransform().SetPosition(pos);
        return go;
    }

    // Adds the places as children in list order, so child i is place i of the layout.
    static engine::GameObject* Layout(const char* name, const std::vector<engine::Vec3>& places,
                                      engine::GameObject* parent) {
        auto& go = engine::GameObject::Create(name, parent);
        for (const engine::Vec3& p : places) Marker("Place", p, &go);
        return &go;
    }

    // Sets the colour limit before Init and then lets 400 ms pass, so the front place is loaded
    // when the call returns. Walls and rowColors can be prepared beforehand.
    void StartBattle(int shots, int maxColors = 2, std::vector<int> order = {}) {
        launcher->SetMaxColorBubbleCount(maxColors);
        Config::LevelInfo info;
        info.bubbles = shots;
        shooter->Init(info, order);
        eng.StepMs(400);
    }

    // Side walls, and the ceiling line tagged "BoardTop".
    void BuildWalls(bool withCeiling = true) {
        const int wall = engine::Layers::NameToLayer("Wall");
        auto edge = [wall](const char* name, engine::Vec2 a, engine::Vec2 b, const char* tag) {
            auto& go = engine::GameObject::Create(name);
            go.SetLayer(wall);
            if (tag) go.SetTag(tag);
            go.AddComponent<engine::EdgeCollider2D>(std::vector<engine::Vec2>{a, b});
        };
        // The side walls run well past the ceiling at y 5, so without a ceiling a ray can go on
        // bouncing up to y 10 before it leaves the field.
        edge("LeftWall", {-kWallX, -10.f}, {-kWallX, 10.f}, "BoardWall");
        edge("RightWall", {kWallX, -10.f}, {kWallX, 10.f}, "BoardWall");
        if (withCeiling) edge("Top", {-kWallX, kTopY}, {kWallX, kTopY}, "BoardTop");
        // Lets a ray cast see the new colliders at once; the cast tests call GetRenderPoints
        // without stepping a frame in between.
        engine::Physics2D::SyncTransforms();
    }

    // A bubble of the board from its template at a world position.
    BubbleT* BoardBubble(BubbleType type, engine::Vec3 pos, MapPos cell = {}) {
        // The template name is the prefix plus the name of the type. The bubble is put in the
        // scene but not in the matrix, which is enough for ray casts; BuildGrid does the matrix
        // part.
        engine::GameObject* go =
            engine::Templates::Instantiate(std::string("BubblePrefab/") + std::string(Battle::BubbleTypeName(type)),
                                           &board->GetGameObject());
        go->SetTag("Ball");
        go->GetTransform().SetPosition(pos);
        auto* b = go->GetComponent<BubbleT>();
        // Left at the default cell unless the caller gives one, so tests that use mapPos must pass
        // it.
        b->Info.mapPos = cell;
        engine::Physics2D::SyncTransforms();
        return b;
    }

    // Rows of cells: '.' empty, 'B' blue, 'G' green, 'R' red, 'Y' yellow, 'D' double
    // colour green/red. The grid hangs from the ceiling row at y = rows * h.
    void BuildGrid(const std::vector<std::string>& rows) {
        auto& m = Battle::BubbleMatrix::Instance();
        const int n = static_cast<int>(rows.size());
        const float w = Battle::Board::bubbleWidth, h = Battle::Board::bubbleHeight;
        for (int r = 0; r < n; ++r) {
            // The row takes its length from the matrix, not from the text, since rows differ in
            // width: the four row grid of the shot test alternates 11 and 10 cells.
            Battle::BubbleMatrix::BubbleRow row(Battle::BubbleMatrix::GetColumns(r));
            // Letters beyond the row's width are ignored, and a short text leaves the rest of the
            // row empty.
            for (int c = 0; c < Battle::BubbleMatrix::GetColumns(r) && c < static_cast<int>(rows[r].size()); ++c) {
                BubbleType type = BubbleType::None;
                switch (rows[r][c]) {
                    case 'B': type = BubbleType::Blue; break;
                    case 'G': type = BubbleType::Green; break;
                    case 'R': type = BubbleType::Red; break;
                    case 'Y': type = BubbleType::Yellow; break;
                    case 'D': type = BubbleType::DoubleColor; break;
                    // Inside the switch this continues the column loop, so a dot or an unknown
                    // letter creates no bubble and the slot stays empty.
                    default: continue;
                }
                // Needs the total number of rows, because heights are counted from the bottom of
                // the grid: adding a line of text moves the rows above it up.
                const engine::Vec2 p = Battle::BubbleMatrix::SlotPosition({r, c}, n, w, h);
                BubbleT* b = BoardBubble(type, {p.x, p.y, 0.f}, {r, c});
                // The template alone does not fix the pair of colours, so both are set here, green
                // as the first and red as the second.
                if (type == BubbleType::DoubleColor) {
                    b->Info.bubbleColor = Battle::Bubble::BubbleColor::Green;
                    b->Info.anotherColor = Battle::Bubble::BubbleColor::Red;
                }
                row[c] = b;
            }
            // Rows go in from 0 upward, so the matrix index equals the r stored in each bubble's
            // mapPos.
            m.AddRow(std::move(row));
        }
        // Called once the rows are complete, with the same cell size that placed the bubbles.
        m.InitBubbleSlot(w, h);
        engine::Physics2D::SyncTransforms();
    }

    static BubbleT* At(int r, int c) { return Battle::BubbleMatrix::Instance().GetBubble(r, c); }

    // Input is given in screen points, so tests can speak in world points and z is dropped.
    engine::Vec2 Screen(engine::Vec3 world) const { return camera->WorldToScreenPoint(engine::Vec2{world.x, world.y}); }

    // Queues only; nothing reaches the shooter until the next step.
    void Inject(engine::PointerPhase phase, engine::Vec3 world) { pendingInput.emplace_back(phase, Screen(world)); }

    // Presses at a world point, holds a frame, releases at another.
    void Drag(engine::Vec3 press, engine::Vec3 release, int holdFrames = 2) {
        // Press, hold and release fall in separate frames, holdFrames + 2 in total: 4 by default,
        // and 2 with no hold.
        Inject(engine::PointerPhase::Down, press);
        eng.Step(1);
        for (int i = 0; i < holdFrames; ++i) {
            // The pointer jumps to the release point in the first held frame, so the aim has
            // settled there before the release.
            Inject(engine::PointerPhase::Move, release);
            eng.Step(1);
        }
        Inject(engine::PointerPhase::Up, release);
        eng.Step(1);
    }

    // A shot fired from outside the shooter: the front goes, then the turn ends.
    void FireFront(bool bomb = false) {
        // Copies by hand what a release does to the launcher: one shot less, the front bubble gone
        // and its place cleared. There is no flight and the shooter takes no part.
        launcher->SetCurrentBubbles(launcher->CurrentBubbles() - 1);
        if (engine::GameObject* front = launcher->Place(0)) engine::Destroy(*front);
        launcher->places[0] = {};
        // Set before PlayEnd goes out, so whoever handles the end of the turn finds the flag.
        if (bomb) launcher->isUseBombProp = true;
        eng.Step(1);
        // Ends the turn, on which the launcher refills; the 400 ms that follow let the queue move
        // up.
        Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
        eng.StepMs(400);
    }

    // Declared before the other members, so it is destroyed after them and outlives the recorders
    // below.
    engine::test::HeadlessEngine eng;
    int inputHook = 0;
    std::vector<std::pair<engine::PointerPhase, engine::Vec2>> pendingInput;
    engine::Camera* camera = nullptr;
    TextSink* sink = nullptr;
    Battle::Animation* anim = nullptr;
    Battle::Board* board = nullptr;
    engine::GameObject *first = nullptr, *second = nullptr, *third = nullptr, *power = nullptr;
    engine::GameObject* container = nullptr;
    engine::GameObject* bubbleContainer = nullptr;
    Battle::ShooterController* controller = nullptr;
    Battle::PlayerBubbles* launcher = nullptr;
    Battle::Shooter* shooter = nullptr;
    FakeShotBoard* shotBoard = nullptr;
    // Colours offered to the hand unless a test replaces them: three, with equal counts.
    Battle::Hand::ColorCounts rowColors{{BubbleType::Blue, 2}, {BubbleType::Green, 2}, {BubbleType::Red, 2}};

    int continues = 0;
    int winPanels = 0;
    int hudHidden = 0;
    std::vector<int> specialModes;
    std::vector<int> usedItems;
    // Task type and progress of the reports, oldest first, so back() is the latest shot.
    std::vector<std::pair<int, int>> tasks;
    // Records what the launcher asks of the HUD.
    struct LauncherHud final : Battle::ILauncherHud {
        ShootingTest* test = nullptr;
        void OnUseItem(int type) override { test->usedItems.push_back(type); }
        void OpenWinPanel(const WinPanel::LevelWinResult&) override { ++test->winPanels; }
        void OpenSpecialVictory(int mode) override { test->specialModes.push_back(mode); }
        void HideHud() override { ++test->hudHidden; }
    };
    battle_test::Provided<Battle::ITaskSink, battle_test::TaskSinkFn> taskSink;
    battle_test::Provided<Battle::ILauncherHud, LauncherHud> launcherHud;
};

}  // namespace shooting_test
