#pragma once
// The solver's table: one line per shipped level, "mode,id,won,shots,used,score,stars".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct SolverRow {
    int mode = 0;
    int id = 0;
    bool won = false;
    int shots = 0;  // shots the level gives
    int used = 0;   // shots the solver fired
    int score = 0;
    int stars = 0;
};

std::string FormatSolverRow(const SolverRow& row);
// Nullopt for a malformed line.
std::optional<SolverRow> ParseSolverRow(const std::string& line);
// Every row of a table file; lines starting with '#' are comments. Nullopt when the file
// cannot be read or a line is malformed.
std::optional<std::vector<SolverRow>> ReadSolverTable(const std::filesystem::path& path);

}  // namespace tools
