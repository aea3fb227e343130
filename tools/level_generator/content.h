#pragma once
// The shipped content as a whole: which levels are generated, and writing every generated
// file with the info table from a seed, the tuning and the solver's table.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/level_generator/level_generator.h"
#include "tools/level_solver/solver_table.h"

namespace tools {

// Main levels 1..20 keep the shots they always had; the others are tuned.
inline constexpr int kFixedShotLevels = 20;

// Whether the file of this level is drawn by the generator (not made by hand).
bool IsGenerated(int mode, int id);
// The generated ids of a folder mode (0 main, 3 challenge, 4 plant, 5 wow).
std::vector<int> GeneratedIds(int mode);
// Every level the game can open: (mode, id), main levels first.
std::vector<std::pair<int, int>> ShippedLevels();
bool ShotsAreTuned(int mode, int id);
// The shots of a won main level: what the solver used plus a margin that shrinks along the
// game, never above the budget it was won with.
int TunedShots(int id, int used, int budget);
// The plays a level is given its stars from.
inline constexpr int kCasualPlays = 3;
// The score a win had before the finishing bonus for its shots left (the board's own points).
int BoardScore(int score, int shotsLeft);
struct StarScores {
    int score1 = 0, score2 = 0, score3 = 0;
};
// Star thresholds from how two players win a level: the best line (the search) earns three,
// every clear of the casual player two, and any win one. Scores include the finishing bonus.
// Either may be missing (a null best, no casual wins); then a share of the other stands in.
StarScores StarThresholds(const SolverRow* best, const std::vector<SolverRow>& casualWins);
// Stand-in thresholds for a level nobody has played yet, from its shots.
StarScores UnplayedStarThresholds(int shots);
// The stars a score earns under these thresholds, as the game counts them.
int StarsOf(int score, const StarScores& t);

// Writes every generated level file under resources (files whose text is unchanged are not
// touched) and "levelData.json". Returns the number of level files, or -1 with an error.
int WriteContent(const std::filesystem::path& resources, uint64_t seed, const TuningTable& tuning,
                 const std::vector<SolverRow>& table, const std::vector<CasualRow>& casual, std::string& error);

// The stars each won row of the table earns under the thresholds of the info table written
// (what the game gives that score; a won wow level always earns three).
void RecountStars(std::vector<SolverRow>& table, const std::filesystem::path& resources);
void RecountStars(std::vector<CasualRow>& table, const std::filesystem::path& resources);

// The text of one generated level file.
std::string GeneratedLevelText(int mode, int id, uint64_t seed, const TuningTable& tuning);

}  // namespace tools
