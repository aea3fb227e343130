/*
 * Turns solver and casual-play results into comma-separated lines and back, and loads whole tables
 * of them. Both table readers share one template that skips empty lines and '#' lines and hands
 * the rest to the row parser for that table. A single bad line rejects the entire table, so a
 * caller gets either all the rows or nothing. Formatter and parser of a row type must keep the
 * same column order.
 */
#include "tools/level_solver/solver_table.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tools {

std::string FormatSolverRow(const SolverRow& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d", r.mode, r.id, r.won ? 1 : 0, r.shots, r.used, r.score,
                  r.stars);
    return buf;
}

std::optional<SolverRow> ParseSolverRow(const std::string& line) {
    SolverRow r;
    int won = 0;
    char tail = 0;
    const int n = std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d%c", &r.mode, &r.id, &won, &r.shots, &r.used,
                              &r.score, &r.stars, &tail);
    // The extra %c separates a clean end (n is 7) from leftover text (n is 8). A comma lets
    // further columns follow unread and '\r' admits CRLF files, while "1,5,1,20,12,900,3x" is
    // refused.
    if (n < 7 || (n == 8 && tail != ',' && tail != '\r')) return std::nullopt;
    r.won = won != 0;
    return r;
}

std::string FormatCasualRow(const CasualRow& c) {
    const SolverRow& r = c.row;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d", r.mode, r.id, c.play, r.won ? 1 : 0, r.shots, r.used,
                  r.score, r.stars);
    return buf;
}

std::optional<CasualRow> ParseCasualRow(const std::string& line) {
    CasualRow c;
    SolverRow& r = c.row;
    int won = 0;
    char tail = 0;
    const int n = std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d%c", &r.mode, &r.id, &c.play, &won, &r.shots,
                              &r.used, &r.score, &r.stars, &tail);
    // A negative play is refused as well.
    if (n < 8 || (n == 9 && tail != ',' && tail != '\r') || c.play < 0) return std::nullopt;
    r.won = won != 0;
    return c;
}

namespace {
template <class Row, class Parse>
std::optional<std::vector<Row>> ReadTable(const std::filesystem::path& path, Parse parse) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::optional<Row> row = parse(line);
        if (!row) return std::nullopt;
        rows.push_back(*row);
    }
    return rows;
}
}  // namespace

std::optional<std::vector<SolverRow>> ReadSolverTable(const std::filesystem::path& path) {
    return ReadTable<SolverRow>(path, ParseSolverRow);
}

std::optional<std::vector<CasualRow>> ReadCasualTable(const std::filesystem::path& path) {
    return ReadTable<CasualRow>(path, ParseCasualRow);
}

}  // namespace tools
