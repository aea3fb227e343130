// The solver on one mid-game level: 30 rows drawn by the generator, 30 shots.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/file_util.h"
#include "engine/base/log.h"
#include "tools/level_generator/level_generator.h"
#include "tools/level_solver/level_solver.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps two runs at the same time apart. Whatever an earlier run left under the
// same id is cleared first, since create_symlink throws when the name is already taken.
fs::path MakeResources() {
    const fs::path root = fs::temp_directory_path() / ("level_solver_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Levels");
    const fs::path real = fs::path(BUBBLE_SOURCE_DIR) / "resources";
    for (const auto& entry : fs::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        // Levels is already a real folder here, so linking it as well would throw, and
        // levelData.json is written below. Everything else is read in place through the links.
        if (name != "Levels" && name != "levelData.json") fs::create_symlink(entry.path(), root / name);
    }
    tools::LevelPlan plan = tools::PlanLevel(0, 2000, 0);
    plan.mode = 0;
    // Overrides what PlanLevel chose, so it has to come before DrawLevel reads the plan.
    plan.rows = 30;
    engine::WriteFileAtomic(root / "Levels/level0001.json",
                            tools::LevelFileText(1, 0, tools::DrawLevel(plan, tools::kContentSeed, 0)));
    // The id 1 here, level0001.json and Solve(1, 0) must name the same level.
    engine::WriteFileAtomic(root / "levelData.json",
                            R"([{"id":1,"bubbles":30,"score1":1000,"score2":2000,"score3":3000}])");
    return root;
}

void BM_SolveMidGameLevel(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(false);
    const fs::path root = MakeResources();
    tools::LevelSolver solver(root);
    int shots = 0, won = 0;
    for (auto _ : state) {
        tools::SolveResult r = solver.Solve(1, 0);
        shots = r.shotsUsed;
        won = r.won;
        benchmark::DoNotOptimize(r);
    }
    state.counters["shots"] = shots;
    state.counters["won"] = won;
    // Deletes the links themselves and does not follow them into the source tree.
    fs::remove_all(root);
}
BENCHMARK(BM_SolveMidGameLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
