// The generator and the shipped content: the same seed draws the same files, the files in
// the repository are the generator's output, every shipped level reads back and builds a
// board that hangs from the ceiling, the info table covers every level the game opens, and its
// star thresholds give the solver's best line and the casual player their stars.
#include "tools/level_generator/level_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "battle/board.h"
#include "battle/score_calculation.h"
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
#include "tests/support/test_world.h"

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

class ShippedLevels : public test_world::WorldTest {
protected:
    void SetUp() override {
        Battle::Bubble::RegisterBubbleTemplates();
        infos = Config::LevelConfigTable::LoadLevelInfos();
        ASSERT_TRUE(infos.has_value());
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
        const std::string path = Config::LevelConfigTable::LevelPath(id, static_cast<Common::GameMode>(mode));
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
            Build(Config::Level(parsed->level, parsed->levelData, parsed->handOrder, Common::GameModeFromInt(parsed->mode)), info);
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
            EXPECT_TRUE(engine::Resources::Exists(Config::LevelConfigTable::LevelPath(id, Common::GameMode::WowChallenge))) << id;
        }
    }
    // Opened as the game opens them: map ends, calendar ends, plant ends, a wow stage.
    for (auto [mode, id] : std::vector<std::pair<int, int>>{
             {0, 1}, {0, 777}, {0, 5500}, {3, 1}, {3, 150}, {4, 1}, {4, 50}, {5, 10005}, {5, 13995}}) {
        Config::LevelConfigTable table(id, static_cast<Common::GameMode>(mode));
        EXPECT_TRUE(table.IsValid()) << mode << "/" << id << ": " << table.Error();
    }
}

// Past the content the lookup says what is missing, by name, and logs it.
TEST_F(ShippedLevels, MissingLevelsAreNamedErrors) {
    engine::ScopedLogCapture log;
    Config::LevelConfigTable past(tools::kMaxLevel + 1, Common::GameMode::Normal);
    EXPECT_FALSE(past.IsValid());
    EXPECT_NE(past.Error().find(std::to_string(tools::kMaxLevel + 1)), std::string::npos);
    EXPECT_TRUE(log.Contains("Levels/level5501", engine::LogLevel::Error));
    Config::LevelConfigTable wow(10004, Common::GameMode::WowChallenge);  // in no pool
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

namespace {

// The stars the game gives a score under a level's shipped info row.
int GameStars(const Config::LevelInfo& info, int score) {
    Battle::ScoreCalculation calc(info);
    calc.curScores = score;
    return calc.GetStarCount();
}

}  // namespace

// The board's own points come back from a final score for any shots left, as the game adds
// the finishing bonus.
TEST(StarThresholds, BoardScoreUndoesTheFinishingBonus) {
    for (int board : {0, 50, 1000, 5000, 12350, 81000}) {
        for (int left : {0, 1, 2, 3, 4, 7, 16, 20, 31}) {
            Battle::ScoreCalculation calc(Config::LevelInfo{});
            calc.curScores = board;
            const int final = calc.GetFinishScores(left);
            EXPECT_EQ(tools::BoardScore(final, left), board) << board << " with " << left << " left";
        }
    }
}

// Plays a threshold set must hold for: the best line earns three, every casual clear two, a
// clear of the same board with no shots to spare one; each star asks more than the last.
TEST(StarThresholds, EachPlayerEarnsItsStars) {
    using tools::SolverRow;
    struct Case {
        const char* name;
        std::optional<SolverRow> best;
        std::vector<SolverRow> casual;
    } cases[] = {
        {"level 1 like", SolverRow{0, 1, true, 25, 5, 256150, 0},
         {{0, 1, true, 25, 9, 170000, 0}, {0, 1, true, 25, 12, 110050, 0}, {0, 1, true, 25, 8, 190150, 0}}},
        {"casual as good as the best", SolverRow{0, 2, true, 20, 6, 99000, 0}, {{0, 2, true, 20, 6, 99000, 0}}},
        {"casual better than the search", SolverRow{0, 3, true, 20, 10, 40000, 0}, {{0, 3, true, 20, 7, 60000, 0}}},
        {"no casual clear", SolverRow{0, 4, true, 30, 25, 12000, 0}, {}},
        {"no best line", std::nullopt, {{0, 5, true, 30, 20, 50000, 0}}},
        {"a small board on the last shots", SolverRow{0, 6, true, 12, 11, 1500, 0}, {{0, 6, true, 12, 12, 900, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tools::StarScores t = tools::StarThresholds(c.best ? &*c.best : nullptr, c.casual);
        Config::LevelInfo info;
        info.score1 = t.score1;
        info.score2 = t.score2;
        info.score3 = t.score3;
        EXPECT_GE(info.score1, 50);
        EXPECT_LT(info.score1, info.score2);
        EXPECT_LT(info.score2, info.score3);
        std::vector<SolverRow> wins = c.casual;
        if (c.best) {
            EXPECT_EQ(GameStars(info, c.best->score), 3);
            wins.push_back(*c.best);
        }
        for (const SolverRow& r : c.casual) {
            EXPECT_GE(GameStars(info, r.score), 2) << r.score;
            if (c.best && r.score >= c.best->score) {
                EXPECT_EQ(GameStars(info, r.score), 3) << "as good as the best line";
            }
        }
        for (const SolverRow& r : wins) {
            const int board = tools::BoardScore(r.score, r.shots - r.used);
            if (board >= 100) {
                EXPECT_GE(GameStars(info, board), 1) << "the same clear on the last shot";
            }
        }
    }
}

// The shipped thresholds against the plays they were set from: on every main level the best
// line earns three, each casual clear at least two, and the same clear on the last shot one.
// The lessons are where a new player meets stars: the casual player plays each of them.
TEST_F(ShippedLevels, StarsOfTheBestLineAndTheCasualPlayer) {
    const fs::path tables = fs::path(BUBBLE_SOURCE_DIR) / "tools/level_solver";
    auto best = tools::ReadSolverTable(tables / "solved_levels.csv");
    auto casual = tools::ReadCasualTable(tables / "casual_levels.csv");
    ASSERT_TRUE(best.has_value());
    ASSERT_TRUE(casual.has_value());
    auto infoOf = [&](int id) -> const Config::LevelInfo& { return (*infos)[static_cast<size_t>(id - 1)]; };
    auto lastShot = [](const tools::SolverRow& r) { return tools::BoardScore(r.score, r.shots - r.used); };
    for (const tools::SolverRow& r : *best) {
        if (r.mode != 0 || !r.won) continue;
        SCOPED_TRACE("level " + std::to_string(r.id) + ", best line");
        EXPECT_EQ(GameStars(infoOf(r.id), r.score), 3);
        EXPECT_GE(GameStars(infoOf(r.id), lastShot(r)), 1);
    }
    std::map<int, int> plays, clears;
    for (const tools::CasualRow& c : *casual) {
        const tools::SolverRow& r = c.row;
        ASSERT_EQ(r.mode, 0);
        ASSERT_TRUE(r.id >= 1 && r.id <= tools::kMaxLevel);
        ++plays[r.id];
        if (!r.won) continue;
        ++clears[r.id];
        SCOPED_TRACE("level " + std::to_string(r.id) + ", casual play " + std::to_string(c.play));
        EXPECT_GE(GameStars(infoOf(r.id), r.score), 2);
        EXPECT_GE(GameStars(infoOf(r.id), lastShot(r)), 1);
    }
    int lessonClears = 0;
    for (int id = 1; id <= tools::kHandMadeMain; ++id) {
        EXPECT_EQ(plays[id], tools::kCasualPlays) << "level " << id;
        lessonClears += clears[id];
    }
    EXPECT_GE(lessonClears, tools::kHandMadeMain * tools::kCasualPlays * 3 / 4) << "the casual player clears the lessons";
}
