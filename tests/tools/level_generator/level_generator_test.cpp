// The generator and the shipped content: the same seed draws the same files, the files in
// the repository are the generator's output, every shipped level reads back and builds a
// board that hangs from the ceiling, and the info table covers every level the game opens.
#include "tools/level_generator/level_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/victory_condition.h"
#include "core/level_config_table.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/world.h"
#include "tools/level_generator/content.h"
#include "tools/level_solver/solver_table.h"

#ifndef LEVEL_CHECK_STRIDE
#define LEVEL_CHECK_STRIDE 1
#endif

namespace {

namespace fs = std::filesystem;
using tools::TuningTable;

fs::path Resources() { return fs::path(BUBBLE_SOURCE_DIR) / "resources"; }

TuningTable ShippedTuning() {
    TuningTable t;
    std::optional<std::string> text = engine::ReadFile(fs::path(BUBBLE_SOURCE_DIR) / "tools/level_generator/tuning.csv");
    if (text) {
        EXPECT_TRUE(tools::ReadTuning(*text, t));
    }
    return t;
}

TEST(LevelGenerator, SameSeedDrawsTheSameLevels) {
    const TuningTable none;
    for (auto [mode, id] : std::vector<std::pair<int, int>>{{0, 61}, {0, 777}, {0, 5500}, {3, 40}, {4, 20}, {5, 13891}}) {
        const std::string a = tools::GeneratedLevelText(mode, id, 42, none);
        EXPECT_EQ(a, tools::GeneratedLevelText(mode, id, 42, none)) << mode << "/" << id;
        EXPECT_NE(a, tools::GeneratedLevelText(mode, id, 43, none)) << "the seed matters";
        TuningTable next;
        next[{mode, id}] = {1, 0};
        EXPECT_NE(a, tools::GeneratedLevelText(mode, id, 42, next)) << "a new variant is a new draw";
    }
}

TEST(LevelGenerator, VariantsGetEasier) {
    for (int id : {100, 2500, 5000}) {
        const tools::LevelPlan first = tools::PlanLevel(0, id, 0), later = tools::PlanLevel(0, id, 3);
        EXPECT_LE(later.rows, first.rows);
        EXPECT_LE(later.colors, first.colors);
        EXPECT_GT(later.patch, first.patch);
    }
}

TEST(LevelGenerator, TuningRoundTripsAndRefusesJunk) {
    TuningTable t;
    t[{0, 61}] = {2, 33};
    t[{5, 13891}] = {1, 0};
    t[{0, 62}] = {0, 0};  // nothing to keep
    TuningTable back;
    ASSERT_TRUE(tools::ReadTuning(tools::WriteTuning(t), back));
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back[(std::pair{0, 61})].shots, 33);
    EXPECT_EQ(back[(std::pair{5, 13891})].variant, 1);
    TuningTable junk;
    EXPECT_FALSE(tools::ReadTuning("0,61,x,3\n", junk));
}

// A fresh clone plays what the generator makes: the committed files are its output.
TEST(LevelGenerator, CommittedFilesAreTheGeneratorsOutput) {
    const TuningTable tuning = ShippedTuning();
    int checked = 0;
    for (int mode : {0, 3, 4, 5}) {
        const std::vector<int> ids = tools::GeneratedIds(mode);
        for (size_t i = 0; i < ids.size(); i += LEVEL_CHECK_STRIDE) {
            const int id = ids[i];
            std::optional<std::string> text = engine::ReadFile(Resources() / tools::LevelFileName(mode, id));
            ASSERT_TRUE(text.has_value()) << tools::LevelFileName(mode, id);
            EXPECT_EQ(*text, tools::GeneratedLevelText(mode, id, tools::kContentSeed, tuning)) << tools::LevelFileName(mode, id);
            ++checked;
        }
    }
    EXPECT_GT(checked, 5000 / LEVEL_CHECK_STRIDE);
}

class ShippedLevels : public ::testing::Test {
protected:
    void SetUp() override {
        Battle::Bubble::RegisterBubbleTemplates();
        Battle::BubbleMatrix::Instance().Clear();
        infos = Config::LevelConfigTable::LoadLevelInfos();
        ASSERT_TRUE(infos.has_value());
    }
    void TearDown() override {
        Battle::BubbleMatrix::Instance().Clear();
        engine::World::Clear();
    }
    Battle::Board& Build(const Config::Level& level, const Config::LevelInfo& info) {
        Battle::BubbleMatrix::Instance().Clear();
        engine::World::Clear();
        auto& go = engine::GameObject::Create("Board");
        Battle::Board& board = go.AddComponent<Battle::Board>();
        board.boardPos = engine::GameObject::Create("boardPos");
        board.hudBoardPos = engine::GameObject::Create("hudBoardPos");
        board.hudTopLinePos = engine::GameObject::Create("hudTopLinePos");
        board.topLine = engine::GameObject::Create("topLine", &go);
        board.mars = engine::GameObject::Create("mars");
        board.topBg = engine::GameObject::Create("topBg");
        board.Init(level, info);
        return board;
    }
    std::optional<std::vector<Config::LevelInfo>> infos;
};

// Every level the map, the calendar, the plant list and the wow pools can open reads back
// with the level reader, has an info row, and builds a board with something to win.
TEST_F(ShippedLevels, EveryLevelReadsBackAndBuildsABoard) {
    const std::vector<std::pair<int, int>> levels = tools::ShippedLevels();
    for (size_t i = 0; i < levels.size(); i += LEVEL_CHECK_STRIDE) {
        const auto [mode, id] = levels[i];
        const std::string path = Config::LevelConfigTable::LevelPath(id, mode);
        SCOPED_TRACE(path);
        std::optional<std::string> text = engine::Resources::LoadText(path);
        ASSERT_TRUE(text.has_value());
        engine::ScopedLogCapture log;
        std::optional<Config::LevelStr> parsed = Config::LevelConfigTable::ParseLevel(*text, path);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->level, id);
        if (mode == 0) {
            EXPECT_LE(parsed->mode, 2);
        } else {
            EXPECT_EQ(parsed->mode, mode);
        }
        const std::optional<size_t> row = Config::LevelConfigTable::InfoIndex(id);
        ASSERT_TRUE(row && *row < infos->size()) << "no info row";
        const Config::LevelInfo& info = (*infos)[*row];
        EXPECT_GT(info.bubbles, 0);
        EXPECT_LT(info.score1, info.score2);
        EXPECT_LT(info.score2, info.score3);
        Battle::Board& board =
            Build(Config::Level(parsed->level, parsed->levelData, parsed->handOrder, parsed->mode), info);
        EXPECT_FALSE(log.Contains("[Board]")) << "every cell decodes";
        Battle::BubbleMatrix& m = Battle::BubbleMatrix::Instance();
        EXPECT_TRUE(m.DroppedBubbles().empty()) << "everything hangs from the ceiling";
        EXPECT_GE(board.CurLevelBubbleTypes().size(), 2u);
        ASSERT_NE(board.victoryCondition, nullptr);
        if (parsed->mode == 0 || parsed->mode == 5 || parsed->mode == 1) {
            EXPECT_GT(board.victoryCondition->GetTargetAmount(), 0) << "something to win";
        }
        if (parsed->mode == 2) {
            bool openCeiling = false;
            for (int c = 0; c < 11; ++c) openCeiling = openCeiling || !m.IsNotEmpty(0, c);
            EXPECT_TRUE(openCeiling) << "the mascot needs a way out at the top";
        }
        if (HasFailure()) return;
    }
}

// The info table has a row for every level number any mode can open, and the wow ids reach
// rows of their own (id - 10001).
TEST_F(ShippedLevels, InfoTableCoversEveryLevelTheGameOpens) {
    EXPECT_EQ(infos->size(), static_cast<size_t>(tools::kMaxLevel));
    for (size_t i = 0; i < infos->size(); ++i) ASSERT_EQ((*infos)[i].id, static_cast<int>(i) + 1);
    for (const auto& pool : tools::kWowPools) {
        for (int id : pool) {
            ASSERT_LT(*Config::LevelConfigTable::InfoIndex(id), infos->size()) << id;
            EXPECT_TRUE(engine::Resources::Exists(Config::LevelConfigTable::LevelPath(id, 5))) << id;
        }
    }
    // Opened as the game opens them: map ends, calendar ends, plant ends, a wow stage.
    for (auto [mode, id] : std::vector<std::pair<int, int>>{
             {0, 1}, {0, 777}, {0, 5500}, {3, 1}, {3, 150}, {4, 1}, {4, 50}, {5, 10005}, {5, 13995}}) {
        Config::LevelConfigTable table(id, mode);
        EXPECT_TRUE(table.IsValid()) << mode << "/" << id << ": " << table.Error();
    }
}

// Past the content the lookup says what is missing, by name, and logs it.
TEST_F(ShippedLevels, MissingLevelsAreNamedErrors) {
    engine::ScopedLogCapture log;
    Config::LevelConfigTable past(tools::kMaxLevel + 1, 0);
    EXPECT_FALSE(past.IsValid());
    EXPECT_NE(past.Error().find(std::to_string(tools::kMaxLevel + 1)), std::string::npos);
    EXPECT_TRUE(log.Contains("Levels/level5501", engine::LogLevel::Error));
    Config::LevelConfigTable wow(10004, 5);  // in no pool
    EXPECT_FALSE(wow.IsValid());
    EXPECT_TRUE(log.Contains("WowChallengeLevels/level10004", engine::LogLevel::Error));
}

// Every shipped level is in the solver's table, won within the shots it ships with.
TEST(SolverTable, EveryShippedLevelIsWon) {
    auto table = tools::ReadSolverTable(fs::path(BUBBLE_SOURCE_DIR) / "tools/level_solver/solved_levels.csv");
    ASSERT_TRUE(table.has_value());
    std::set<std::pair<int, int>> won;
    for (const tools::SolverRow& r : *table)
        if (r.won) won.insert({r.mode, r.id});
    for (auto level : tools::ShippedLevels()) EXPECT_TRUE(won.count(level)) << level.first << "/" << level.second;
}

}  // namespace
