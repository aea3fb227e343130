// Plays levels headless and prints one CSV line per level:
//   mode,id,won,shots,used,score,stars,error
// or, with --casual P, the casual player's P plays of each level, one line per play:
//   mode,id,play,won,shots,used,score,stars,error
//
//   level_solver [--resources DIR] [--mode M] [--angles N] [--casual P] ID|FROM-TO ...
//   level_solver [--resources DIR] --check TABLE|--check-casual TABLE [--every N] [--offset K]
//   level_solver --help
// --check replays the levels a solver table lists as won (every Nth of them) and fails
// when one is no longer won; --check-casual does the same for the casual player's wins.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "tools/level_solver/level_solver.h"
#include "tools/level_solver/solver_table.h"

namespace {

const char* kUsage =
    "usage: level_solver [--resources DIR] [--mode M] [--angles N] [--casual P] ID|FROM-TO ...\n"
    "       level_solver [--resources DIR] --check TABLE|--check-casual TABLE [--every N] [--offset K]\n"
    "       level_solver --help\n";

// Returns 2 so that main can pass it straight on as the exit code. That keeps bad usage and
// unreadable tables apart from a failed check, which exits with 1.
int Usage(const char* what = nullptr, const std::string& arg = {}) {
    if (what) std::fprintf(stderr, "level_solver: %s %s\n", what, arg.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// A level or a range of levels: "12" or "12-40".
bool ParseRange(const std::string& arg, std::pair<int, int>& range) {
    // For "12-40" the dash is at 2, giving "12" and "40". Without a dash, substr takes the whole
    // text and both ends are equal. "1-2-3" leaves "2-3" as the upper end, which the digit test
    // rejects.
    const size_t dash = arg.find('-');
    const std::string from = arg.substr(0, dash), to = dash == std::string::npos ? from : arg.substr(dash + 1);
    auto whole = [](const std::string& t) {
        // At most eight digits are accepted, so the largest value is 99999999 and std::stoi cannot
        // overflow an int. The cast to unsigned char is needed because std::isdigit is undefined
        // for negative values.
        return !t.empty() && t.size() < 9 &&
               std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (!whole(from) || !whole(to)) return false;
    // The order of the ends is not checked: "40-12" is accepted and simply plays no level.
    range = {std::stoi(from), std::stoi(to)};
    return true;
}

}  // namespace

// Reads all arguments first, then either replays a table or plays the given ranges. A table takes
// precedence, and any ranges given beside it are not played. Exit codes are 0 for done, 1 for a
// failed check and 2 for bad usage or an unreadable table.
int main(int argc, char** argv) {
    std::filesystem::path resources = std::filesystem::path(BUBBLE_SOURCE_DIR) / "resources";
    // The environment variable replaces the built-in folder, and a later --resources replaces
    // both.
    if (const char* env = std::getenv("BUBBLE_RESOURCES")) resources = env;
    int mode = 0;
    int every = 1, offset = 0, casualPlays = 0;
    std::string check, checkCasual;
    tools::SolveOptions options;
    std::vector<std::pair<int, int>> ranges;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Anything that starts with a digit is taken as a level range, so ranges and options may
        // be mixed in any order.
        if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
            std::pair<int, int> range;
            if (!ParseRange(arg, range)) return Usage("bad level range", arg);
            ranges.push_back(range);
            continue;
        }
        // Unknown names are turned away before a value is read. This is also why the last branch
        // of the chain below can take --offset for granted.
        if (arg != "--resources" && arg != "--mode" && arg != "--angles" && arg != "--check" && arg != "--every" &&
            arg != "--offset" && arg != "--casual" && arg != "--check-casual")
            return Usage("unknown option", arg);
        if (i + 1 >= argc) return Usage("a value is needed after", arg);
        const std::string value = argv[++i];
        // std::stoi throws on text without a number and on values too large for int, and both
        // become a usage error. The lower limit of 1 on --every keeps the remainder in the check
        // loop from dividing by zero.
        try {
            if (arg == "--resources") resources = value;
            else if (arg == "--mode") mode = std::stoi(value);
            else if (arg == "--angles") options.angles = std::stoi(value);
            else if (arg == "--check") check = value;
            else if (arg == "--check-casual") checkCasual = value;
            else if (arg == "--casual") casualPlays = std::max(0, std::stoi(value));
            else if (arg == "--every") every = std::max(1, std::stoi(value));
            else offset = std::stoi(value);
        } catch (const std::exception&) {
            return Usage("bad value for", arg);
        }
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    // Log lines go to stderr and only when the variable is set, whatever its value, so stdout
    // carries nothing but results.
    engine::Log::SetStderrEnabled(std::getenv("LEVEL_SOLVER_LOG") != nullptr);
    // One solver serves all levels, because its data folder and global paths last for the whole
    // run.
    tools::LevelSolver solver(resources);

    if (!check.empty() || !checkCasual.empty()) {
        // The best line's rows are play -1: their own seed and the search.
        std::vector<tools::CasualRow> table;
        if (!check.empty()) {
            std::optional<std::vector<tools::SolverRow>> rows = tools::ReadSolverTable(check);
            if (!rows) {
                std::fprintf(stderr, "cannot read the solver table %s\n", check.c_str());
                return 2;
            }
            // Play -1 lets both kinds of table share the loop below, which reads a negative play
            // as the searching player.
            for (const tools::SolverRow& r : *rows) table.push_back({-1, r});
        } else {
            std::optional<std::vector<tools::CasualRow>> rows = tools::ReadCasualTable(checkCasual);
            if (!rows) {
                std::fprintf(stderr, "cannot read the casual table %s\n", checkCasual.c_str());
                return 2;
            }
            table = std::move(*rows);
        }
        int checked = 0, broken = 0, changed = 0, index = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const tools::CasualRow& entry : table) {
            const tools::SolverRow& row = entry.row;
            if (!row.won) continue;
            // The index counts only won rows. With --every 3 --offset 1 the rows 1, 4 and 7 are
            // replayed, so runs with offsets 0, 1 and 2 together cover the whole table.
            if ((index++ - offset) % every != 0) continue;
            // Player and seed are set again for each row, while the number of angles stays as
            // given on the command line. A table made with another --angles value can therefore
            // replay differently.
            options.casual = entry.play >= 0;
            options.seed = options.casual ? tools::CasualSeed(row.id, row.mode, entry.play) : tools::LevelSeed(row.id, row.mode);
            const tools::SolveResult r = solver.Solve(row.id, row.mode, options);
            ++checked;
            // Errors count as losses here, since a level that fails to start or runs out of time
            // is not won either.
            if (!r.won) {
                ++broken;
                std::printf("LOST mode %d level %d (table: won in %d of %d shots)%s%s\n", row.mode, row.id, row.used,
                            row.shots, r.error.empty() ? "" : ": ", r.error.c_str());
            } else if (r.shotsUsed != row.used || r.score != row.score) {
                // Still won, by another line: worth a look, not a failure.
                ++changed;
                std::printf("changed: mode %d level %d won in %d shots for %d (table: %d for %d)\n", row.mode, row.id,
                            r.shotsUsed, r.score, row.used, row.score);
            }
        }
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d levels replayed, %d no longer won, %d won by another line, %.1f s\n", checked, broken, changed,
                    secs);
        // A check that replayed nothing fails as well, so an empty table or an offset beyond its
        // end does not pass unnoticed.
        return broken == 0 && checked > 0 ? 0 : 1;
    }

    if (ranges.empty()) return Usage();
    for (auto [from, to] : ranges) {
        for (int id = from; id <= to; ++id) {
            if (casualPlays > 0) {
                options.casual = true;
                for (int play = 0; play < casualPlays; ++play) {
                    // The seed depends only on level, mode and play number, so asking for more
                    // plays adds lines without changing the earlier ones.
                    options.seed = tools::CasualSeed(id, mode, play);
                    const tools::SolveResult r = solver.Solve(id, mode, options);
                    tools::CasualRow row{play, {mode, id, r.won, r.shotsGiven, r.shotsUsed, r.score, r.stars}};
                    std::printf("%s,%s\n", tools::FormatCasualRow(row).c_str(), r.error.c_str());
                }
                // Flushed after each level, so a long run sent to a file or pipe shows its
                // progress and keeps finished levels if it is stopped.
                std::fflush(stdout);
                continue;
            }
            // The same seed as the check uses for play -1, which is what makes these lines
            // replayable from a table.
            options.seed = tools::LevelSeed(id, mode);
            const tools::SolveResult r = solver.Solve(id, mode, options);
            tools::SolverRow row{mode, id, r.won, r.shotsGiven, r.shotsUsed, r.score, r.stars};
            std::printf("%s,%s\n", tools::FormatSolverRow(row).c_str(), r.error.c_str());
            std::fflush(stdout);
        }
    }
    // Lost levels and errors do not change the exit code in this mode; they are reported in the
    // printed lines.
    return 0;
}
