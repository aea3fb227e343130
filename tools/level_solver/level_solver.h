#pragma once
// Plays a level headless in the real battle scene and reports how it went. Shots are
// chosen by a search over aim angles for each of the two launcher bubbles (the launcher
// swap is free): every angle is cast with the shooter's own bounced ray, the landing cells
// are scored by what the board's grid searches say the shot would pop and drop, and the
// best one is fired through the pointer as a player would. A casual player model plays the
// same way with a shaky aim and without the search's foresight. The turn itself runs the
// game's rules untouched.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Battle {
class Battle;
}

namespace tools {

struct SolveResult {
    bool won = false;
    bool started = false;  // false: the level could not be opened (see error)
    int shotsGiven = 0;    // the shots the level starts with
    int shotsUsed = 0;     // shots fired
    int score = 0;         // the final score of a win (finishing bonus included)
    int stars = 0;
    std::string error;
};

struct SolveOptions {
    // The random seed of the battle (shot colours, drops); the same seed replays the same game.
    uint64_t seed = 1;
    // Aim angles tried per shot, spread evenly over the launcher's range.
    int angles = 121;
    // Safety limit on simulated time per level, in frames.
    int maxFrames = 60 * 60 * 20;
    // A casual player in place of the search: the loaded bubble goes to the nearest landing
    // that pops a group (the other one when it has none), and every aim is off by a normal
    // error of aimNoise degrees drawn from the seed.
    bool casual = false;
    float aimNoise = 2.5f;
};

// The seed of a casual player's play of a level: one per play, apart from the best line's.
uint64_t CasualSeed(int levelId, int gameMode, int play);

class LevelSolver {
public:
    // Uses the resources under root and a throwaway data folder for the save.
    explicit LevelSolver(std::filesystem::path resourcesRoot);
    ~LevelSolver();
    LevelSolver(const LevelSolver&) = delete;
    LevelSolver& operator=(const LevelSolver&) = delete;

    // Plays the level of this id in this game mode (the folder it is read from).
    SolveResult Solve(int levelId, int gameMode, const SolveOptions& options = {});

private:
    std::filesystem::path dataDir_;
};

// The shot the solver would fire now: whether to swap the launcher's two bubbles first, and
// the aim in degrees (90 straight up). Nullopt when no aim reaches a free cell.
struct ShotChoice {
    bool swap = false;
    float angle = 90.f;
};
std::optional<ShotChoice> ChooseShot(Battle::Battle& battle, int angles = 121);
// Whether the launcher takes a shot now: loaded, no animation running, no input mask up.
bool ReadyToShoot(Battle::Battle& battle);

// The seed the content pipeline and its check use for a level: fixed per mode and id.
uint64_t LevelSeed(int levelId, int gameMode);

}  // namespace tools
