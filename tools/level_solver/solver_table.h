#pragma once
// The solver's table: one line per shipped level, "mode,id,won,shots,used,score,stars"; and
// the casual player's table: one line per play, "mode,id,play,won,shots,used,score,stars".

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

struct CasualRow {
    int play = 0;  // which of the casual player's plays of the level (its seed)
    SolverRow row;
};

inline constexpr const char* kCasualTableHeader =
    "# mode,id,play,won,shots,used,score,stars: the casual player's plays of every main level";
std::string FormatCasualRow(const CasualRow& row);
std::optional<CasualRow> ParseCasualRow(const std::string& line);
std::optional<std::vector<CasualRow>> ReadCasualTable(const std::filesystem::path& path);

}  // namespace tools
