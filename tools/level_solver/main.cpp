// Plays levels headless and prints one CSV line per level:
//   mode,id,won,shots,used,score,stars,error
//
//   level_solver [--resources DIR] [--mode M] [--angles N] ID|FROM-TO ...
//   level_solver [--resources DIR] --check TABLE [--every N] [--offset K]
// --check replays the levels a solver table lists as won (every Nth of them) and fails
// when one is no longer won.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tools/level_solver/level_solver.h"
#include "tools/level_solver/solver_table.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: level_solver [--resources DIR] [--mode M] [--angles N] ID|FROM-TO ...\n"
                 "       level_solver [--resources DIR] --check TABLE [--every N] [--offset K]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path resources = std::filesystem::path(BUBBLE_SOURCE_DIR) / "resources";
    if (const char* env = std::getenv("BUBBLE_RESOURCES")) resources = env;
    int mode = 0;
    int every = 1, offset = 0;
    std::string check;
    tools::SolveOptions options;
    std::vector<std::pair<int, int>> ranges;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--resources") resources = next();
        else if (arg == "--mode") mode = std::stoi(next());
        else if (arg == "--angles") options.angles = std::stoi(next());
        else if (arg == "--check") check = next();
        else if (arg == "--every") every = std::max(1, std::stoi(next()));
        else if (arg == "--offset") offset = std::stoi(next());
        else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
            const size_t dash = arg.find('-');
            const int from = std::stoi(arg.substr(0, dash));
            const int to = dash == std::string::npos ? from : std::stoi(arg.substr(dash + 1));
            ranges.emplace_back(from, to);
        } else {
            Usage();
            return 2;
        }
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(std::getenv("LEVEL_SOLVER_LOG") != nullptr);
    tools::LevelSolver solver(resources);

    if (!check.empty()) {
        std::optional<std::vector<tools::SolverRow>> table = tools::ReadSolverTable(check);
        if (!table) {
            std::fprintf(stderr, "cannot read the solver table %s\n", check.c_str());
            return 2;
        }
        int checked = 0, broken = 0, changed = 0, index = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const tools::SolverRow& row : *table) {
            if (!row.won) continue;
            if ((index++ - offset) % every != 0) continue;
            options.seed = tools::LevelSeed(row.id, row.mode);
            const tools::SolveResult r = solver.Solve(row.id, row.mode, options);
            ++checked;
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
        return broken == 0 && checked > 0 ? 0 : 1;
    }

    if (ranges.empty()) {
        Usage();
        return 2;
    }
    for (auto [from, to] : ranges) {
        for (int id = from; id <= to; ++id) {
            options.seed = tools::LevelSeed(id, mode);
            const tools::SolveResult r = solver.Solve(id, mode, options);
            tools::SolverRow row{mode, id, r.won, r.shotsGiven, r.shotsUsed, r.score, r.stars};
            std::printf("%s,%s\n", tools::FormatSolverRow(row).c_str(), r.error.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
