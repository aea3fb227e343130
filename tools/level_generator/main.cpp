// The content tool: draws the generated levels and writes the info table.
//
//   level_generator write   --resources DIR [--tuning FILE] [--table FILE] [--casual FILE] [--seed N]
//       every generated level file, and "levelData.json" with a row for every level
//       number (shots from the tuning, star thresholds from the solver's best line and the
//       casual player's plays)
//   level_generator retry   --tuning FILE --results FILE
//       raises the variant of every generated level the results list as lost
//   level_generator shots   --tuning FILE --results FILE
//       gives every won main level the shots the solver used plus a margin
//   level_generator restore --tuning FILE --results FILE
//       gives the starting budget back to every main level the results list as lost
//   level_generator stars   [--table FILE] [--casual FILE]
//       the stars of every row of the two tables under the thresholds written
//   level_generator list    --mode M
//       prints the generated ids of a mode
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "tools/level_generator/content.h"
#include "tools/level_generator/level_generator.h"
#include "tools/level_solver/solver_table.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const char* kUsage =
    "usage: level_generator write|retry|shots|restore|stars|list [options]\n"
    "  write   --resources DIR [--tuning FILE] [--table FILE] [--casual FILE] [--seed N]\n"
    "                                        every generated level and the info table\n"
    "  retry   --tuning FILE --results FILE  a new variant for every generated level the results list as lost\n"
    "  shots   --tuning FILE --results FILE  the solver's shots plus a margin for every won main level\n"
    "  restore --tuning FILE --results FILE  the starting budget back for every main level lost\n"
    "  stars   [--table FILE] [--casual FILE] the stars of every row of both tables under the thresholds written\n"
    "  list    --mode M                      the generated ids of a mode\n"
    "  --help                                show this text\n";

// Returns 2 for wrong usage, so a caller can tell it from the 1 returned when a file cannot be
// read or written.
int Usage(const char* what = nullptr, const std::string& arg = {}) {
    if (what) std::fprintf(stderr, "level_generator: %s %s\n", what, arg.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

// Runs in three stages: check the command and read the options, load the tuning, then run the
// branch of the command, which returns its own exit code. Options are shared, so one that a
// command does not use is accepted and has no effect.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    // Help that was asked for goes to stdout with code 0, while usage errors print the same text
    // to stderr.
    if (command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    static const std::set<std::string> commands = {"write", "retry", "shots", "restore", "stars", "list"};
    if (!commands.count(command)) return Usage("unknown command", command);
    // The defaults hang off the source directory set at build time, so the tool finds its files
    // from any working directory.
    fs::path resources = fs::path(BUBBLE_SOURCE_DIR) / "resources";
    fs::path tuningPath = fs::path(BUBBLE_SOURCE_DIR) / "tools/level_generator/tuning.csv";
    fs::path tablePath = fs::path(BUBBLE_SOURCE_DIR) / "tools/level_solver/solved_levels.csv";
    fs::path casualPath = fs::path(BUBBLE_SOURCE_DIR) / "tools/level_solver/casual_levels.csv";
    // The results have no default path; retry, shots and restore expect the option.
    fs::path resultsPath;
    uint64_t seed = tools::kContentSeed;
    int mode = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        static const std::set<std::string> keys = {"--resources", "--tuning", "--table", "--casual", "--results", "--seed", "--mode"};
        if (!keys.count(key)) return Usage("unknown option", key);
        if (i + 1 >= argc) return Usage("a value is needed after", key);
        // Advancing i here consumes the value, so it is taken as it stands even when it looks like
        // an option. A repeated option keeps its last value.
        const std::string value = argv[++i];
        try {
            // The set above has already limited the keys, so the last branch can only be --mode. A
            // new key needs an entry in the set and a branch here, or its value would be read as
            // the mode.
            if (key == "--resources") resources = value;
            else if (key == "--tuning") tuningPath = value;
            else if (key == "--table") tablePath = value;
            else if (key == "--casual") casualPath = value;
            else if (key == "--results") resultsPath = value;
            else if (key == "--seed") seed = std::stoull(value);
            else mode = std::stoi(value);
        } catch (const std::exception&) {
            return Usage("bad value for", key);
        }
    }
    tools::TuningTable tuning;
    // A missing tuning file is an empty table, so a first run works without one. A malformed file
    // stops each command here, before retry, shots or restore could replace it with the part that
    // was read.
    if (fs::exists(tuningPath) && !tools::ReadTuning(ReadAll(tuningPath), tuning)) {
        std::fprintf(stderr, "malformed tuning file %s\n", tuningPath.c_str());
        return 1;
    }

    if (command == "list") {
        for (int id : tools::GeneratedIds(mode)) std::printf("%d\n", id);
        return 0;
    }
    if (command == "write") {
        std::vector<tools::SolverRow> table;
        if (fs::exists(tablePath)) {
            auto rows = tools::ReadSolverTable(tablePath);
            if (!rows) {
                std::fprintf(stderr, "malformed solver table %s\n", tablePath.c_str());
                return 1;
            }
            table = std::move(*rows);
        }
        std::vector<tools::CasualRow> casual;
        if (fs::exists(casualPath)) {
            auto rows = tools::ReadCasualTable(casualPath);
            if (!rows) {
                std::fprintf(stderr, "malformed casual table %s\n", casualPath.c_str());
                return 1;
            }
            casual = std::move(*rows);
        }
        std::string error;
        const int written = tools::WriteContent(resources, seed, tuning, table, casual, error);
        if (written < 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%d level files and the info table written under %s\n", written, resources.c_str());
        return 0;
    }
    // These three edit the tuning in memory from the results of a solver run and then save it
    // whole. The level files and the info table do not change until write is run again.
    if (command == "retry" || command == "shots" || command == "restore") {
        auto results = tools::ReadSolverTable(resultsPath);
        if (!results) {
            std::fprintf(stderr, "cannot read the results %s\n", resultsPath.c_str());
            return 1;
        }
        int changed = 0;
        for (const tools::SolverRow& r : *results) {
            // Retry skips hand-made levels, since they have no draw to vary. The other two let
            // them through because main levels 21 to 60 have tuned shots.
            if (!tools::IsGenerated(r.mode, r.id) && !(command == "shots" || command == "restore")) continue;
            // Looking up a level creates an entry with zeros if there was none. An entry left that
            // way is dropped again by WriteTuning.
            tools::LevelTuning& t = tuning[{r.mode, r.id}];
            if (command == "retry" && !r.won) {
                // The new variant is a different board, so shots measured on the old one are reset
                // to the budget of the plan. A level listed as lost twice moves up two variants.
                ++t.variant;
                t.shots = 0;
                ++changed;
            } else if (command == "shots" && r.won && r.mode <= 2 && tools::ShotsAreTuned(r.mode, r.id)) {
                // Here r.shots is the budget the level was won with. Level 3020 won with 40 of 60
                // shots gets 43. Level 61 won with 40 of 45 would get 48, is held at 45, and its
                // tuning stays as it is.
                const int shots = tools::TunedShots(r.id, r.used, r.shots);
                if (shots != r.shots) {
                    t.shots = shots;
                    ++changed;
                }
            } else if (command == "restore" && !r.won && r.mode <= 2 && t.shots != 0) {
                t.shots = 0;
                ++changed;
            }
        }
        // The file is rewritten even when nothing changed. Comment lines added by hand are lost,
        // because reading skips them and writing puts back just its own header.
        if (!engine::WriteFileAtomic(tuningPath, tools::WriteTuning(tuning))) {
            std::fprintf(stderr, "cannot write %s\n", tuningPath.c_str());
            return 1;
        }
        std::printf("%d levels changed\n", changed);
        return 0;
    }
    if (command == "stars") {
        // Unlike in write, the solver table is required here, since its rows are what gets
        // updated.
        auto rows = tools::ReadSolverTable(tablePath);
        if (!rows) {
            std::fprintf(stderr, "cannot read the solver table %s\n", tablePath.c_str());
            return 1;
        }
        // The thresholds come from the info table under resources, so write has to run first for
        // the stars to match the latest scores.
        tools::RecountStars(*rows, resources);
        std::string out = "# mode,id,won,shots,used,score,stars: the solver's play of every shipped level\n";
        for (const tools::SolverRow& r : *rows) out += tools::FormatSolverRow(r) + "\n";
        if (!engine::WriteFileAtomic(tablePath, out)) return 1;
        // The casual table is optional: without it the command ends successfully after the solver
        // table.
        if (!fs::exists(casualPath)) return 0;
        auto casual = tools::ReadCasualTable(casualPath);
        // By this point the solver table is already saved, so a failure here leaves it updated and
        // the casual table as it was.
        if (!casual) {
            std::fprintf(stderr, "cannot read the casual table %s\n", casualPath.c_str());
            return 1;
        }
        tools::RecountStars(*casual, resources);
        out = std::string(tools::kCasualTableHeader) + "\n";
        for (const tools::CasualRow& r : *casual) out += tools::FormatCasualRow(r) + "\n";
        if (!engine::WriteFileAtomic(casualPath, out)) return 1;
        return 0;
    }
    return Usage();
}
