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
// Star thresholds from a solver score (finishing bonus included): a clear like the solver's
// earns two stars, three take a better line.
void StarThresholds(int solverScore, int& score1, int& score2, int& score3);

// Writes every generated level file under resources (files whose text is unchanged are not
// touched) and "levelData.json". Returns the number of level files, or -1 with an error.
int WriteContent(const std::filesystem::path& resources, uint64_t seed, const TuningTable& tuning,
                 const std::vector<SolverRow>& table, std::string& error);

// The stars each won row of the table earns under the thresholds of the info table written
// (what the game gives that score; a won wow level always earns three).
void RecountStars(std::vector<SolverRow>& table, const std::filesystem::path& resources);

// The text of one generated level file.
std::string GeneratedLevelText(int mode, int id, uint64_t seed, const TuningTable& tuning);

}  // namespace tools
