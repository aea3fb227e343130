// The solver on fixture levels whose best line is known: it finds the win, it reports a
// level with too few shots as lost, and the same seed replays the same game.
#include "tools/level_solver/level_solver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/file_util.h"
#include "engine/base/resources.h"
#include "tools/level_solver/solver_table.h"

namespace {

namespace fs = std::filesystem;

// The game's resources with the fixture levels in place of the level folder and an info
// table that gives each fixture its shots.
class LevelSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("level_solver_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Levels");
        const fs::path real = fs::path(BUBBLE_SOURCE_DIR) / "resources";
        for (const auto& entry : fs::directory_iterator(real)) {
            const std::string name = entry.path().filename().string();
            if (name == "Levels" || name == "levelData.json") continue;
            fs::create_symlink(entry.path(), root / name);
        }
        const fs::path fixtures = fs::path(BUBBLE_SOURCE_DIR) / "tests/tools/level_solver/fixtures";
        for (const char* name : {"level0001.json", "level0002.json"}) fs::copy_file(fixtures / name, root / "Levels" / name);
    }
    void TearDown() override {
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        fs::remove_all(root);
    }
    void Shots(int level1, int level2) {
        auto row = [](int id, int shots) {
            return "{\"id\":" + std::to_string(id) + ",\"bubbles\":" + std::to_string(shots) +
                   ",\"score1\":100,\"score2\":200,\"score3\":1000000}";
        };
        ASSERT_TRUE(engine::WriteFileAtomic(root / "levelData.json", "[" + row(1, level1) + "," + row(2, level2) + "]"));
    }
    fs::path root;
};

TEST_F(LevelSolverTest, FindsTheOneShotClear) {
    Shots(5, 5);
    tools::LevelSolver solver(root);
    const tools::SolveResult r = solver.Solve(1, 0);
    EXPECT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.won) << r.error;
    EXPECT_EQ(r.shotsGiven, 5);
    EXPECT_EQ(r.shotsUsed, 1);
    EXPECT_GT(r.score, 11 * 50) << "the pops and the finishing bonus";
    EXPECT_EQ(r.stars, 2);
}

// Red under blue: the red shot pops the red rows, the blue shot the ceiling row. The queue
// starts red, blue, so the line is two shots; the swap is never needed.
TEST_F(LevelSolverTest, ClearsTwoLayersInTwoShotsAndLosesWithOne) {
    struct Case {
        int shots;
        bool won;
    };
    for (const Case c : {Case{4, true}, Case{1, false}}) {
        Shots(5, c.shots);
        tools::LevelSolver solver(root);
        const tools::SolveResult r = solver.Solve(2, 0);
        SCOPED_TRACE("shots " + std::to_string(c.shots));
        EXPECT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.won, c.won) << r.error;
        EXPECT_EQ(r.shotsGiven, c.shots);
        if (c.won) {
            EXPECT_EQ(r.shotsUsed, 2);
        } else {
            EXPECT_EQ(r.shotsUsed, 1);
            EXPECT_EQ(r.score, 0);
        }
    }
}

TEST_F(LevelSolverTest, SameSeedReplaysTheSameGame) {
    Shots(5, 6);
    tools::LevelSolver solver(root);
    tools::SolveOptions options;
    options.seed = 99;
    const tools::SolveResult a = solver.Solve(2, 0, options), b = solver.Solve(2, 0, options);
    EXPECT_EQ(a.won, b.won);
    EXPECT_EQ(a.shotsUsed, b.shotsUsed);
    EXPECT_EQ(a.score, b.score);
}

// The casual player's plays are replayed by their seeds like the best line, and its shaky
// aim still clears what any player clears: one red row, and two layers with shots to spare.
TEST_F(LevelSolverTest, CasualPlayerReplaysBySeedAndClearsTheEasyLevels) {
    Shots(5, 8);
    tools::LevelSolver solver(root);
    for (int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        for (int play = 0; play < 3; ++play) {
            tools::SolveOptions options;
            options.casual = true;
            options.seed = tools::CasualSeed(level, 0, play);
            const tools::SolveResult a = solver.Solve(level, 0, options), b = solver.Solve(level, 0, options);
            EXPECT_TRUE(a.won) << a.error;
            EXPECT_EQ(a.shotsUsed, b.shotsUsed);
            EXPECT_EQ(a.score, b.score);
        }
    }
    EXPECT_NE(tools::CasualSeed(2, 0, 0), tools::CasualSeed(2, 0, 1));
    EXPECT_NE(tools::CasualSeed(2, 0, 0), tools::LevelSeed(2, 0));
}

TEST_F(LevelSolverTest, MissingLevelIsReportedNotPlayed) {
    Shots(5, 5);
    tools::LevelSolver solver(root);
    const tools::SolveResult r = solver.Solve(3, 0);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.won);
    EXPECT_NE(r.error.find("level"), std::string::npos);
}

TEST(SolverTableRows, RoundTripAndRefuseJunk) {
    const tools::SolverRow row{5, 13891, true, 40, 33, 123450, 2};
    const std::optional<tools::SolverRow> back = tools::ParseSolverRow(tools::FormatSolverRow(row));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, 13891);
    EXPECT_EQ(back->mode, 5);
    EXPECT_TRUE(back->won);
    EXPECT_EQ(back->score, 123450);
    for (const char* bad : {"", "0,1,1", "0,1,x,3,3,3,3", "0,1,1,3,3,3,3;"}) EXPECT_FALSE(tools::ParseSolverRow(bad)) << bad;

    const tools::CasualRow play{2, {0, 61, true, 30, 21, 98050, 2}};
    const std::optional<tools::CasualRow> again = tools::ParseCasualRow(tools::FormatCasualRow(play) + ",");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->play, 2);
    EXPECT_EQ(again->row.id, 61);
    EXPECT_EQ(again->row.used, 21);
    EXPECT_EQ(again->row.score, 98050);
    for (const char* bad : {"0,1,1,25,5,256150,2", "0,1,-1,1,25,5,256150,2", "0,1,0,1,25,5,256150,2x"})
        EXPECT_FALSE(tools::ParseCasualRow(bad)) << bad;
}

}  // namespace
