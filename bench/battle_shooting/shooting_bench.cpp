// Speed of one aiming frame on a full board: the bounced ray cast with its reflections,
// the landing cell from the board's turn, the landing preview; and the same with the
// group highlight the normal shot shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/board.h"
#include "battle/board_aim.h"
#include "battle/board_turn.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/shooter.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/templates.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"

namespace {

using Battle::BubbleMatrix;
using Battle::BubbleType;

// Sets both the number of bubble rows and the height of the ceiling, so the two move together.
constexpr int kRows = 14;

// Half the width of the field: the side walls stand at x = -3.2 and x = 3.2, 6.4 apart.
constexpr float kWallX = 3.2f;

// The engine is the first member, so it is running before the constructor's body creates objects
// and is destroyed after the other members. The pointers own nothing; they refer to components of
// objects in the world.
struct Scene {
    engine::test::HeadlessEngine eng;
    Battle::Board* board = nullptr;
    Battle::Shooter* shooter = nullptr;
    Battle::BoardTurn* turn = nullptr;
    Battle::Bubble::Bubble* shot = nullptr;
    std::vector<engine::Vec3> dirs;

    // Builds the field in order of need: templates before bubbles are made from them, rows before
    // the slots are set up, and the board before the turn and the shooter that refer to it.
    Scene() {
        BubbleMatrix& m = BubbleMatrix::Instance();
        m.Clear();
        Battle::Bubble::RegisterBubbleTemplates();
        const int wall = engine::Layers::Add("Wall");
        auto edge = [wall](engine::Vec2 a, engine::Vec2 b, const char* tag) {
            auto& go = engine::GameObject::Create("Edge");
            go.SetLayer(wall);
            go.SetTag(tag);
            go.AddComponent<engine::EdgeCollider2D>(std::vector<engine::Vec2>{a, b});
        };
        edge({-kWallX, -10.f}, {-kWallX, 20.f}, "BoardWall");
        edge({kWallX, -10.f}, {kWallX, 20.f}, "BoardWall");
        // The ceiling lies at 14 * 0.5 + 0.3 = 7.3, and its tag tells it apart from the side walls
        // on the same layer.
        edge({-kWallX, kRows * 0.5f + 0.3f}, {kWallX, kRows * 0.5f + 0.3f}, "BoardTop");

        auto& boardGo = engine::GameObject::Create("Board");
        board = &boardGo.AddComponent<Battle::Board>();
        board->bubbleMatrix = &m;
        const BubbleType colors[] = {BubbleType::Blue, BubbleType::Green, BubbleType::Red, BubbleType::Yellow};
        for (int r = 0; r < kRows; ++r) {
            BubbleMatrix::BubbleRow row;
            for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
                // Colours come in blocks of three rows by four columns. Row 7, column 9 gives (2 +
                // 2) % 4 = 0, which is Blue.
                const BubbleType t = colors[(r / 3 + c / 4) % 4];
                engine::GameObject* go = engine::Templates::Instantiate(
                    std::string("BubblePrefab/") + std::string(Battle::BubbleTypeName(t)), &boardGo);
                go->SetTag("Ball");
                // The cell size 0.58 by 0.5 must match the one given to InitBubbleSlot below, or
                // the colliders and the slots would disagree about where a cell is.
                const engine::Vec2 p = BubbleMatrix::SlotPosition({r, c}, kRows, 0.58f, 0.5f);
                go->GetTransform().SetPosition({p.x, p.y, 0.f});
                auto* b = go->GetComponent<Battle::Bubble::Bubble>();
                b->Info.mapPos = {r, c};
                row.emplace_back(b);
            }
            m.AddRow(std::move(row));
        }
        m.InitBubbleSlot(0.58f, 0.5f);

        auto& root = engine::GameObject::Create("Launcher");
        shooter = &root.AddComponent<Battle::Shooter>();
        shooter->board = board;
        turn = &Battle::BoardTurn::AddTo(*board);
        shooter->shotBoard = turn;
        shooter->bubblePrePos = &engine::GameObject::Create("Preview", &root);
        shooter->maxReflectTimes = 3;
        engine::GameObject* shotGo = engine::Templates::Instantiate("BubblePrefab/Blue", &root);
        shot = shotGo->GetComponent<Battle::Bubble::Bubble>();
        // The shot is not part of the board; with its collider on, the aiming ray could hit it
        // instead of a wall or a board bubble.
        if (auto* c = shot->bubbleCollider.Get()) c->SetEnabled(false);
        eng.Step(1);
        // Brings the colliders to the positions set above before the first ray is cast.
        engine::Physics2D::SyncTransforms();
        // Angles from 12 to 168 degrees in steps of 4 make 40 unit vectors, symmetric about
        // straight up; the factor turns degrees into radians.
        for (float deg = 12.f; deg <= 168.f; deg += 4.f) {
            dirs.push_back({std::cos(deg * 0.0174533f), std::sin(deg * 0.0174533f), 0.f});
        }
    }
};

// Goes through the 40 directions in turn, so the time is an average over flat and steep shots
// rather than the cost of one lucky angle.
void BM_AimCast(benchmark::State& state) {
    Scene scene;
    const engine::Vec3 front{0.f, -6.f, 0.f};
    size_t i = 0;
    size_t points = 0;
    for (auto _ : state) {
        auto pts = scene.shooter->GetRenderPoints(front, scene.dirs[i], 0.f, scene.shooter->maxReflectTimes);
        points += pts.size();
        benchmark::DoNotOptimize(pts.data());
        if (++i == scene.dirs.size()) i = 0;
    }
    // The total is divided by the iteration count: 120 points over 40 iterations would show as 3.
    state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AimCast);

// Adds the highlight to the same cast, so the gap to BM_AimCast is the price of resetting the
// colours and finding and showing the group.
void BM_AimFrameWithGroup(benchmark::State& state) {
    Scene scene;
    Battle::BoardAim aim(*scene.board);
    const engine::Vec3 front{0.f, -6.f, 0.f};
    size_t i = 0;
    for (auto _ : state) {
        auto pts = scene.shooter->GetRenderPoints(front, scene.dirs[i], 0.f, scene.shooter->maxReflectTimes);
        benchmark::DoNotOptimize(pts.data());
        // The last direction's highlight is reset first, so that each frame starts from a plain
        // board.
        scene.board->ResetAllColorBubbles();
        // The shot takes the landing cell the shooter holds after the cast, so the cast must come
        // before the group search.
        scene.shot->Info.mapPos = scene.shooter->bubbleMapPos;
        scene.shot->Info.bubbleColor = Battle::Bubble::BubbleColor::Blue;
        aim.ShowNormalBubblesMatched(*scene.shot);
        if (++i == scene.dirs.size()) i = 0;
    }
}
BENCHMARK(BM_AimFrameWithGroup);

}  // namespace
