/*
 * Starts a battle in a headless engine, then repeats one cycle per shot until a win event, a
 * continue event, an error or the frame budget ends it. In each cycle Solve waits for the
 * launcher, asks Player for a shot, sends it as pointer events through an input hook and waits for
 * Recorder to see the turn end. Player never fires: it casts a fan of angles, groups them by
 * landing cell and scores each cell on the live grid. The engine, event centre and battle globals
 * are shared by the whole process, so a play has to clean up before the next one starts.
 */
#include "tools/level_solver/level_solver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_scene.h"
#include "battle/board.h"
#include "battle/board_aim.h"
#include "battle/bubble_matrix.h"
#include "battle/player_bubbles.h"
#include "battle/battle_services.h"
#include "core/services.h"
#include "battle/shooter.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"

namespace tools {

namespace fs = std::filesystem;
using Battle::BubbleMatrix;
using Battle::BubbleType;
using Battle::MapPos;
using BubbleT = Battle::Bubble::Bubble;

namespace {

constexpr float kPi = 3.14159265f;

// Mode 2 has no goal kinds and falls to the default; Value rewards it by depth instead.
bool IsGoalKind(BubbleType t, int mode) {
    const int v = static_cast<int>(t);
    switch (mode) {
        case 1: return v >= 11 && v <= 17;
        case 3: return v == 20 || v == 21 || v == 22;
        case 4: return v == 86;
        default: return false;
    }
}

// Kinds that act when a shot lands beside them.
bool IsActiveKind(BubbleType t) {
    const int v = static_cast<int>(t);
    return v == 51 || v == 52 || v == 54 || v == 56 || v == 58 || (v >= 60 && v <= 64) || v == 85;
}

// What one landing would do, read from the grid as it stands.
struct Landing {
    // Angles are kept in the order they were cast, from lowest to highest, which is what lets
    // Choose take the middle entry as the centre of the aim.
    MapPos cell;
    std::vector<float> angles;
};

// Picks one shot for the board as it stands. It holds only a reference to the battle, so it must
// not outlive it, and it should be asked only when the grid has settled, because the score is read
// from live bubbles.
class Player {
public:
    Player(Battle::Battle& battle, int mode) : battle_(battle), mode_(mode) {}

    // The shot to fire: whether to swap first and the aim angle in degrees; nullopt when no
    // angle finds a landing cell.
    struct Choice {
        bool swap = false;
        float angle = 90.f;
        double value = 0.0;
        // Filled in only for the casual player; otherwise it keeps its default and is not the
        // chosen aim.
        float cleanAngle = 90.f;  // the aim before the casual player's error
    };

    std::optional<Choice> Choose(int angleCount) {
        Battle::Shooter* shooter = battle_.shooter.Get();
        Battle::PlayerBubbles* launcher = battle_.playerBubbles.Get();
        if (!shooter || !launcher) return std::nullopt;
        // Landing cells by angle, from the shooter's own cast.
        engine::Physics2D::SyncTransforms();
        // The key is row, then column, so cells are visited from the top row down and the order is
        // the same on every run. Several angles usually share a cell, and grouping them means each
        // cell is scored once per slot.
        std::map<std::pair<int, int>, Landing> cells;
        // Half a degree is kept free at both ends of the range, and the casual player's shaken aim
        // is clamped to the same limits.
        const float lo = shooter->minShooterAngle + 0.5f, hi = shooter->maxShooterAngle - 0.5f;
        for (int i = 0; i < angleCount; ++i) {
            // Both ends are included: with 121 angles, i = 0 gives lo, i = 60 the midpoint and i =
            // 120 hi. A single angle is handled apart because the divisor would be zero.
            const float a = angleCount == 1 ? 90.f : lo + (hi - lo) * static_cast<float>(i) / (angleCount - 1);
            const engine::Vec3 dir{std::cos(a * kPi / 180.f), std::sin(a * kPi / 180.f), 0.f};
            shooter->GetRenderPoints(shooter->firstBubblePos, dir, 0.f, shooter->maxReflectTimes);
            // The found flag and bubbleMapPos both describe the latest cast, so they must be read
            // before the next angle is tried.
            if (!shooter->LastCastFoundTarget()) continue;
            const MapPos cell = shooter->bubbleMapPos;
            // A cast that names a taken cell has no true landing (the turn would move it).
            if (BubbleMatrix::Instance().GetBubble(cell)) continue;
            Landing& l = cells[{cell.x, cell.y}];
            l.cell = cell;
            l.angles.push_back(a);
        }
        // The sweep used the real shooter, so its castBubble is cleared here rather than left over
        // from a trial angle.
        shooter->castBubble = {};
        if (cells.empty()) return std::nullopt;

        std::optional<Choice> best;
        // The casual player's pick per slot: the nearest landing that pops something.
        std::optional<Choice> nearPop[2];
        // An entry means something only once nearPop of the same slot is set.
        double nearDistance[2] = {0.0, 0.0};
        const int rows = BubbleMatrix::Instance().BubbleMatrixRow();
        for (int slot = 0; slot < 2; ++slot) {
            BubbleT* shot = Battle::PlayerBubbles::LoadedBubble(launcher->Place(slot));
            if (!shot) continue;
            // With fewer than two bubbles left there is nothing to swap to, even if the second
            // place still holds one.
            if (slot == 1 && launcher->curShooterBubbleCount < 2) continue;
            // ColorCluster is given only the bubble, so the shot is moved on paper to each landing
            // cell before scoring. The old position must be put back after the loop, or the loaded
            // bubble would keep a board position it never took.
            const MapPos keep = shot->Info.mapPos;
            for (const auto& [key, landing] : cells) {
                shot->Info.mapPos = landing.cell;
                bool pops = false;
                const double v = Value(*shot, landing.cell, pops);
                // The middle of the angles that reach a cell is the safest aim at it.
                const float angle = landing.angles[landing.angles.size() / 2];
                // The small margin makes ties go to the earlier candidate: slot 0 before slot 1,
                // then the higher row, then the lower column. Rounding noise therefore cannot
                // cause a needless swap.
                if (!best || v > best->value + 1e-9) best = Choice{slot == 1, angle, v};
                if (pops) {
                    const double d = DistanceFromLauncher(landing.cell, rows);
                    if (!nearPop[slot] || d < nearDistance[slot] - 1e-9) {
                        nearPop[slot] = Choice{slot == 1, angle, v};
                        nearDistance[slot] = d;
                    }
                }
            }
            shot->Info.mapPos = keep;
        }
        // The searching player stops here, so its aim carries no error and draws nothing from the
        // noise.
        if (!casual) return best;
        // A casual player fires the loaded bubble at the closest group it matches, swaps
        // only when that bubble matches nothing, and otherwise parks it where it fits best.
        std::optional<Choice> pick = nearPop[0] ? nearPop[0] : nearPop[1] ? nearPop[1] : best;
        if (pick) {
            // The exact aim is saved before the error is added, so Solve can fall back on it if
            // the shaken shot does not fire. Noise is drawn once per choice, which keeps the
            // sequence of errors repeatable for a seed.
            pick->cleanAngle = pick->angle;
            pick->angle = std::clamp(pick->angle + noise(), lo, hi);
        }
        return pick;
    }

    // Set for the casual player: the aim error added to every shot, in degrees.
    bool casual = false;
    std::function<float()> noise = [] { return 0.f; };

private:
    // Grid distance from the launcher, which sits below the middle of the lowest rows.
    static double DistanceFromLauncher(MapPos cell, int rows) {
        // In a MapPos, x is the row and y the column. Rows with fewer columns than row 0 are
        // shifted by half a cell, and the result is measured from the middle of row 0.
        const double x = cell.y + (BubbleMatrix::GetColumns(cell.x) < BubbleMatrix::GetColumns(0) ? 0.5 : 0.0) -
                         (BubbleMatrix::GetColumns(0) - 1) / 2.0;
        // Rows of a hexagonal grid lie 0.866 of a cell apart. The launcher is put two rows below
        // the row count, taken as at least 12: with 10 rows, a cell in row 9 is (12 + 2 - 9) *
        // 0.866 = 4.33 away vertically.
        const double y = (std::max(rows, 12) + 2 - cell.x) * 0.866;
        return std::sqrt(x * x + y * y);
    }

    // Scores one landing without changing the board. The caller must already have set the shot's
    // mapPos to the cell, and the cell must be empty. Sets pops when the landing removes at least
    // one bubble.
    double Value(BubbleT& shot, MapPos cell, bool& pops) {
        BubbleMatrix& m = BubbleMatrix::Instance();
        const int rows = m.BubbleMatrixRow();
        std::vector<BubbleT*> removed;
        if (shot.Info.bubbleType == BubbleType::Bomb) {
            if (Battle::Board* b = battle_.board.Get()) {
                Battle::BoardAim aim(*b);
                for (BubbleT* x : aim.GetBombBubbleRange(cell)) removed.push_back(x);
            }
        } else {
            // The shot is taken out of its own cluster, so two remaining bubbles mean a group of
            // three with it. Smaller groups leave removed empty and count as parking.
            std::vector<BubbleT*> group = m.ColorCluster(&shot);
            std::erase(group, &shot);
            if (group.size() >= 2) removed = std::move(group);
        }
        double value = 0.0;
        int activeNear = 0, sameNear = 0, spikedNear = 0, blockNear = 0;
        for (MapPos n : m.GetNeighboursPos(cell)) {
            BubbleT* b = m.GetBubble(n);
            if (!b) continue;
            if (IsActiveKind(b->Info.bubbleType)) ++activeNear;
            // A spike pops the shot before it can match; a road block takes the shot with it.
            if (b->Info.bubbleType == BubbleType::Spiked) ++spikedNear;
            if (b->Info.bubbleType == BubbleType::RoadBlock) ++blockNear;
            if (BubbleMatrix::IsSameColor(b, &shot)) ++sameNear;
        }
        // What stays hanging once the group goes: everything reached from row 0.
        std::vector<char> gone(static_cast<size_t>(std::max(rows, cell.x + 1)) * 11, 0);
        // Flattens a cell with a fixed stride of 11 for long and short rows alike: row 2, column 3
        // becomes 25. The arrays reach at least to the landing row, which can lie below the
        // current last row.
        auto idx = [](MapPos p) { return static_cast<size_t>(p.x) * 11 + static_cast<size_t>(p.y); };
        for (BubbleT* b : removed) gone[idx(b->Info.mapPos)] = 1;
        std::vector<char> seen(gone.size(), 0);
        std::vector<MapPos> stack;
        // Only row 0 holds the board up. Cells about to pop are treated as empty, so the flood
        // cannot pass through them.
        for (int c = 0; c < BubbleMatrix::GetColumns(0); ++c) {
            if (m.GetBubble(0, c) && !gone[idx({0, c})]) {
                seen[idx({0, c})] = 1;
                stack.push_back({0, c});
            }
        }
        while (!stack.empty()) {
            const MapPos p = stack.back();
            stack.pop_back();
            for (MapPos n : m.GetNeighboursPos(p)) {
                // The grid test has to come first, because a negative row or column would turn
                // into a huge unsigned index.
                if (!m.InGrid(n.x, n.y) || seen[idx(n)] || gone[idx(n)] || !m.GetBubble(n)) continue;
                // Marked when pushed rather than when popped, so a cell reached from several
                // neighbours enters the stack once.
                seen[idx(n)] = 1;
                stack.push_back(n);
            }
        }
        int dropped = 0, goals = 0;
        double depth = 0.0;
        for (BubbleT* b : m.Bubbles()) {
            const MapPos p = b->Info.mapPos;
            if (!m.InGrid(p.x, p.y)) continue;
            const bool isGone = gone[idx(p)] != 0;
            // A bubble falls when it is not popped itself but the flood never reached it. Popped
            // and falling bubbles both count towards goals and depth, while only falling ones
            // count as dropped.
            const bool falls = !isGone && !seen[idx(p)];
            if (!isGone && !falls) continue;
            if (falls) ++dropped;
            if (IsGoalKind(b->Info.bubbleType, mode_)) ++goals;
            // Lower rows weigh more: row 9 of 10 adds 0.9 and row 0 adds nothing.
            depth += rows > 0 ? static_cast<double>(p.x) / rows : 0.0;
        }
        pops = !removed.empty();
        // Popping 3, dropping 2 and clearing 1 goal gives 3 + 3 + 6 = 12, and the pop bonus below
        // makes it 15.
        value += static_cast<double>(removed.size()) + 1.5 * dropped + 6.0 * goals + 2.5 * activeNear;
        if (mode_ == 2) value += 1.5 * depth;
        // The spike penalty holds even for a matching group: popping 4 beside one spike scores 4 +
        // 3 - 8 = -1, which is worse than most quiet parking places.
        value += 1.0 * blockNear - 8.0 * spikedNear;
        if (removed.empty()) {
            // No pop: build on a colour already there, high up, and keep the bottom clear.
            value += 0.4 * sameNear - 0.02 * cell.x;
        } else {
            value += 3.0;
        }
        return value;
    }

    Battle::Battle& battle_;
    int mode_;
};

// Normal aim errors of a given spread from their own seeded stream, so that the same seed
// shakes the same way on every machine and standard library.
class AimNoise {
public:
    // The state is separate from engine::Random, so drawing an aim error does not shift the
    // battle's own random sequence although both start from the same seed.
    AimNoise(uint64_t seed, float degrees) : state_(seed ^ 0xA5A5A5A55A5A5A5Aull), degrees_(degrees) {}
    float Next() {
        if (degrees_ <= 0.f) return 0.f;
        // Box-Muller on two uniforms in (0, 1].
        const double u1 = (static_cast<double>(Bits() >> 11) + 1.0) / 9007199254740992.0;
        const double u2 = static_cast<double>(Bits() >> 11) / 9007199254740992.0;
        const double n = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979 * u2);
        // Beyond two spreads the player would see the aim line is off.
        return degrees_ * static_cast<float>(std::clamp(n, -2.0, 2.0));
    }

private:
    // A SplitMix64 step: the state advances by a fixed odd constant and the output is a scrambled
    // copy. It relies on unsigned wraparound, so the types must stay 64-bit unsigned.
    uint64_t Bits() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
    float degrees_;
};

// Counts battle events so that Solve can poll between frames. Compare Ends with an earlier reading
// to see whether a turn has finished, since the counters are never reset during a play. The win
// field has meaning only when wins is above zero.
struct Recorder {
    int playEnds = 0;
    int wins = 0;
    int continues = 0;
    WinPanel::LevelWinResult win;
    int Ends() const { return playEnds + wins + continues; }
};

}  // namespace

// Builds a new Player with the casual model off, so the answer depends on the current battle and
// the number of angles, not on earlier calls.
std::optional<ShotChoice> ChooseShot(Battle::Battle& battle, int angles) {
    std::optional<Player::Choice> choice = Player(battle, static_cast<int>(battle.levelData.mode)).Choose(angles);
    if (!choice) return std::nullopt;
    return ShotChoice{choice->swap, choice->angle};
}

bool ReadyToShoot(Battle::Battle& battle) {
    Battle::Shooter* shooter = battle.shooter.Get();
    Battle::PlayerBubbles* launcher = battle.playerBubbles.Get();
    // The pointers are tested first because the later conditions read through them. Only the first
    // place must be loaded; the second may be empty near the end of a level.
    return shooter && launcher && shooter->canShoot && Battle::Animation::playingAnimCount == 0 &&
           Battle::PlayerBubbles::LoadedBubble(launcher->Place(0)) != nullptr &&
           !(battle.animation.Live() && battle.animation->IsMaskShown());
}

uint64_t LevelSeed(int levelId, int gameMode) {
    // The product is formed before the exclusive ors, and the mode is shifted up so that the same
    // id gets another seed in another mode. Changing a constant changes every replay, so recorded
    // results would stop matching.
    return 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(gameMode) << 40) ^ static_cast<uint64_t>(levelId) * 2654435761ull;
}

uint64_t CasualSeed(int levelId, int gameMode, int play) {
    // Adding one keeps play 0 apart from the level's own seed, since a factor of zero would leave
    // LevelSeed unchanged.
    return LevelSeed(levelId, gameMode) ^ (static_cast<uint64_t>(play + 1) * 0xD1B54A32D192ED03ull);
}

LevelSolver::LevelSolver(fs::path resourcesRoot) {
    // The process id keeps solvers in parallel processes apart. Two solvers in one process would
    // share the folder and the global paths, so only one should exist at a time.
    dataDir_ = fs::temp_directory_path() / ("level_solver_" + std::to_string(::getpid()));
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    engine::Resources::SetRoot(resourcesRoot);
    engine::Application::SetDataPath(dataDir_);
    engine::Camera::SetScreenSize({1080.f, 1920.f});
}

LevelSolver::~LevelSolver() {
    // The error code form is used so that a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    engine::Application::ResetDataPath();
}

// Each call builds the engine and scene anew, so calls do not depend on each other. A plain loss
// returns started true, won false and no error; an error means the play could not be carried
// through.
SolveResult LevelSolver::Solve(int levelId, int gameMode, const SolveOptions& options) {
    SolveResult result;
    engine::test::HeadlessEngine eng;
    engine::SceneManager::Reset();
    // Seeded before the scene loads, so that random draws made during loading are repeatable too.
    engine::Random::Seed(options.seed);
    if (!Common::Loader::LoadConfig()) {
        result.error = "the configuration tables did not load";
        return result;
    }
    Battle::RegisterBattleScene();
    std::string failure;
    // A level that cannot start is reported, not left for a menu this tool does not have.
    struct StartFailure final : Battle::IBattleStartFailure {
        std::string* out = nullptr;
        void OnStartFailed(const std::string& why) override { *out = why; }
    } startFailure;
    startFailure.out = &failure;
    // The scope refers to startFailure, which points at failure. Declared in this order, they are
    // destroyed in reverse and no pointer outlives its target.
    Common::Services::Scope<Battle::IBattleStartFailure> failureScope(startFailure);
    Common::EventCenter::Clear();
    Common::Global::BattleData::GameMode = Common::GameModeFromInt(gameMode);
    Common::Global::BattleData::levelId = levelId;
    // These globals outlive a play, so they are set each time to give every level the same
    // starting conditions.
    Common::Global::BattleData::freeBomb = false;
    Common::Global::BattleData::twoRocket = false;
    Common::Global::BattleData::addSlot = false;
    Common::Global::BattleData::addBall = false;
    Common::Global::Config::save.plantStoreWater = 0;

    // Needed on each exit once the scene load has been tried. It destroys the world, so the
    // battle, shooter and launcher pointers must not be used afterwards, and it drops the
    // listeners that refer to the local Recorder.
    auto cleanup = [] {
        engine::TweenManager::KillAll(false);
        Common::EventCenter::Clear();
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        BubbleMatrix::Instance().Clear();
        engine::Time::SetTimeScale(1.f);
        engine::Input::Reset();
    };

    if (!engine::SceneManager::LoadSceneNow("Battle")) {
        result.error = "the battle scene did not load";
        cleanup();
        return result;
    }
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    if (!battle) {
        result.error = "the battle scene has no battle";
        cleanup();
        return result;
    }
    // Stops on success or failure, so the result alone does not tell which happened and
    // StartFailed is asked again below. These frames are not charged to maxFrames.
    const bool started = eng.StepUntil([&] { return battle->IsStarted() || battle->StartFailed(); }, 3000);
    if (!started || battle->StartFailed()) {
        result.error = failure.empty() ? "the level did not start" : failure;
        cleanup();
        return result;
    }
    result.started = true;

    Recorder rec;
    Common::EventCenter::AddEventListener(Common::EventType::PlayEnd, [&rec] { ++rec.playEnds; });
    Common::EventCenter::AddEventListener(Common::EventType::LevelContinue, [&rec] { ++rec.continues; });
    Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(
        Common::EventType::LevelWin, [&rec](const WinPanel::LevelWinResult& r) {
            ++rec.wins;
            rec.win = r;
        });
    // Pointer events wait here until the Input phase of the next stepped frame, so they arrive at
    // the point in the frame where the game expects input.
    std::vector<std::pair<engine::PointerPhase, engine::Vec2>> pending;
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&pending] {
        for (auto& [phase, pos] : pending) engine::Input::InjectPointer(phase, pos);
        pending.clear();
    });

    Battle::Shooter* shooter = battle->shooter.Get();
    Battle::PlayerBubbles* launcher = battle->playerBubbles.Get();
    result.shotsGiven = launcher ? launcher->CurrentBubbles() : 0;
    Player player(*battle, static_cast<int>(battle->levelData.mode));
    AimNoise noise(options.seed, options.aimNoise);
    if (options.casual) {
        player.casual = true;
        player.noise = [&noise] { return noise.Next(); };
    }
    int framesLeft = options.maxFrames;
    auto ready = [&] { return ReadyToShoot(*battle); };
    // Every frame of the shooting loop goes through here, so that the budget counts waiting as
    // well as firing.
    auto step = [&](int frames) {
        eng.Step(frames);
        framesLeft -= frames;
    };
    auto screen = [&](engine::Vec3 world) {
        engine::Camera* cam = engine::Camera::Main();
        return cam ? cam->WorldToScreenPoint(engine::Vec2{world.x, world.y}) : engine::Vec2{};
    };

    while (rec.wins == 0 && rec.continues == 0 && framesLeft > 0) {
        int waited = 0;
        while (!ready() && rec.wins == 0 && rec.continues == 0 && waited < 1200) {
            step(1);
            ++waited;
        }
        // The level can end while the last turn's animations play out, and then no further shot
        // must be chosen.
        if (rec.wins > 0 || rec.continues > 0) break;
        if (!ready()) {
            result.error = "the launcher never became ready";
            break;
        }
        std::optional<Player::Choice> choice = player.Choose(options.angles);
        if (!choice) {
            result.error = "no aim angle reaches the board";
            break;
        }
        // The chosen angle stays valid after the swap, because Choose cast all angles from the
        // same launch point for both slots.
        if (choice->swap && launcher->shooterButton.Live()) {
            launcher->shooterButton->Click();
            step(2);
            int w = 0;
            while (!ready() && w++ < 120) step(1);
        }
        // Both readings are taken before firing, so a turn that ends within the frames used by the
        // pointer events is still noticed.
        const int endsBefore = rec.Ends();
        const int countBefore = launcher->CurrentBubbles();
        auto fire = [&](float degrees) {
            const float a = degrees * kPi / 180.f;
            const engine::Vec3 from = shooter->firstBubblePos;
            // The pointer is placed 1.6 world units from the launch point along the aim; 90
            // degrees gives a point straight above it.
            const engine::Vec3 aim{from.x + 1.6f * std::cos(a), from.y + 1.6f * std::sin(a), 0.f};
            // Down, Move and Up each get a frame of their own, so the game sees a press, an aim
            // and a release in turn.
            pending.emplace_back(engine::PointerPhase::Down, screen(aim));
            step(1);
            pending.emplace_back(engine::PointerPhase::Move, screen(aim));
            step(1);
            pending.emplace_back(engine::PointerPhase::Up, screen(aim));
            step(1);
            // Either sign is enough: a lower bubble count, or an end event.
            auto fired = [&] { return launcher->CurrentBubbles() < countBefore || rec.Ends() != endsBefore; };
            if (fired()) return true;
            // The release did not fire (nothing to land on): try the next frame again.
            step(2);
            return fired();
        };
        if (!fire(choice->angle)) {
            // A shaky aim into a gap: the player aims again, this time without the error.
            const bool refired = options.casual && fire(choice->cleanAngle);
            if (!refired) {
                result.error = "a shot did not fire";
                break;
            }
        }
        ++result.shotsUsed;
        // Skipped at once if the end event came during firing. Otherwise it waits at most 3000
        // frames, or until the budget is gone.
        int w = 0;
        while (rec.Ends() == endsBefore && w++ < 3000 && framesLeft > 0) step(1);
        if (rec.Ends() == endsBefore) {
            result.error = "a turn never ended";
            break;
        }
    }
    // A win counts even if it came on the last frame of the budget.
    if (rec.wins > 0) {
        result.won = true;
        result.score = rec.win.scores;
        result.stars = rec.win.starCount;
    } else if (result.error.empty() && framesLeft <= 0) {
        result.error = "out of time";
    }
    // The hook holds a reference to pending, so it must be removed before this function returns.
    engine::Engine::RemoveHook(hook);
    cleanup();
    return result;
}

}  // namespace tools
