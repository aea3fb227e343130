/*
 * Builds boards from small fixture levels and from the shipped ones, then checks the cells, goals,
 * task credits, placement and entry slide that result. Each test goes through Build, which clears
 * the shared BubbleMatrix, wires a new Board by hand and calls Init; the results are then read
 * from the board, the matrix, Board's static fields and the recorded service calls. The matrix and
 * those static fields outlive a single board, so they describe the latest build, and a test must
 * read them before it builds again.
 */
#include "battle/board.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_templates.h"
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "tests/battle/fake_battle_services.h"
#include "tests/support/test_world.h"

namespace battle_test {
namespace {

using Battle::Board;
using Battle::BubbleMatrix;
using Battle::BubbleType;
using Battle::MapPos;
using Manager::DailyTaskType;

// Throws because a function that returns a value can't use gtest's ASSERT; gtest reports the
// exception as a failure of the running test. The level is assembled from the parsed fields, with
// its mode converted from the file's number.
Config::Level LoadFixture(const std::string& name) {
    std::ifstream in(std::string(BUBBLE_SOURCE_DIR) + "/tests/battle/fixtures/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::optional<Config::LevelStr> parsed = Config::LevelConfigTable::ParseLevel(text.str(), name);
    if (!parsed) throw std::runtime_error("fixture " + name + " does not load");
    return Config::Level(parsed->level, parsed->levelData, parsed->handOrder, Common::GameModeFromInt(parsed->mode));
}

// The id matches the levelId set in SetUp, so the tracked level is 7 by either route. The three
// scores differ, so a test can tell which one arrived where.
Config::LevelInfo Info() {
    Config::LevelInfo info;
    info.id = 7;
    info.bubbles = 25;
    info.score1 = 1000;
    info.score2 = 2000;
    info.score3 = 3000;
    return info;
}

// Supplies what a board expects around it: the bubble templates, the anchor objects of the scene
// and HUD, and fake services that record what Init reports.
class BoardBuild : public test_world::WorldTest {
protected:
    static constexpr float kAnchorY = -3.f;
    // Chosen to fall between row heights of 0.5: eight rows give 4.0 and fall short, nine give 4.5
    // and reach it.
    static constexpr float kTopLineAbove = 4.2f;

    void SetUp() override {
        // The templates must be registered before the first Build, or there is nothing to make the
        // bubbles from.
        Battle::Bubble::RegisterBubbleTemplates();
        Common::Global::BattleData::levelId = 7;
        tracking->start = [this](int id) { tracked.push_back(id); };
        taskSink->fn = [this](const Manager::TaskEventArg& e) { tasks.push_back(e); };
    }
    // Does the wiring a scene would do. All the references have to be set before Init, which is
    // why this is separate from Build and runs ahead of it.
    Board& MakeBoard() {
        auto& anchor = engine::GameObject::Create("boardPos");
        auto& hudAnchor = engine::GameObject::Create("hudBoardPos");
        hudAnchor.GetTransform().SetPosition({0.f, kAnchorY, 0.f});
        auto& hudTop = engine::GameObject::Create("hudTopLinePos");
        // The top line is placed relative to the anchor, so only the gap of 4.2 between them
        // decides how many rows fit.
        hudTop.GetTransform().SetPosition({0.f, kAnchorY + kTopLineAbove, 0.f});
        auto& go = engine::GameObject::Create("Board");
        Board& board = go.AddComponent<Board>();
        board.boardPos = anchor;
        board.hudBoardPos = hudAnchor;
        board.hudTopLinePos = hudTop;
        board.topLine = engine::GameObject::Create("topLine", &go);
        board.mars = engine::GameObject::Create("mars");
        board.topBg = engine::GameObject::Create("topBg");
        return board;
    }

    Board& Build(const Config::Level& level) {
        // The matrix is a singleton and would still hold the previous board's bubbles. The
        // recorded tasks are cleared too, but the tracked level ids are not: those add up over all
        // builds of a test.
        BubbleMatrix::Instance().Clear();
        tasks.clear();
        Board& board = MakeBoard();
        board.Init(level, Info());
        return board;
    }

    std::vector<int> tracked;
    std::vector<Manager::TaskEventArg> tasks;
    // Declared after the vectors their callbacks write to, so they are destroyed first and no
    // callback outlives its vector.
    battle_test::Provided<Battle::ITaskSink, battle_test::TaskSinkFn> taskSink;
    battle_test::Provided<Battle::ILevelTracking, battle_test::TrackingFn> tracking;
};

TEST_F(BoardBuild, ColourSetKeepsPlainCodesInFileOrder) {
    Board& colors = Build(LoadFixture("colors"));
    // The level also holds a red bubble under ice and a double-colour one, as the next test shows,
    // yet red is not in the set: only plain colour codes add to it.
    EXPECT_EQ(colors.CurLevelBubbleTypes(), (std::vector<BubbleType>{BubbleType::Blue, BubbleType::Green, BubbleType::Yellow}));
    EXPECT_FALSE(colors.isHaveWheel);

    Board& kinds = Build(LoadFixture("kinds_only"));
    // A level without plain codes gives an empty set, which callers must be ready for.
    EXPECT_TRUE(kinds.CurLevelBubbleTypes().empty());
    EXPECT_TRUE(kinds.isHaveWheel);
}

TEST_F(BoardBuild, BubblesSitOnTheirCellsWithTheirAttachments) {
    Board& board = Build(LoadFixture("colors"));
    BubbleMatrix& m = BubbleMatrix::Instance();
    // ASSERT, since the cell lookups below rely on the rows being there.
    ASSERT_EQ(m.BubbleMatrixRow(), 3);
    Battle::Bubble::Bubble* iced = m.GetBubble(2, 0);
    ASSERT_NE(iced, nullptr);
    EXPECT_EQ(iced->Info.bubbleColor, Battle::Bubble::BubbleColor::Red);
    ASSERT_EQ(iced->Attachments().size(), 1u);
    Battle::Bubble::BaseAttachment* ice = iced->GetAttachment(Battle::AttachmentType::Ice);
    ASSERT_NE(ice, nullptr);
    // The link has to hold both ways: the attachment points back to its bubble, and its object
    // hangs under the bubble's transform so that the two move together.
    EXPECT_EQ(ice->bubble.Get(), iced);
    EXPECT_EQ(&ice->GetGameObject().Parent()->GetTransform(), &iced->GetTransform());
    EXPECT_EQ(iced->bubbleSprite->SortingOrder(), 3);
    EXPECT_EQ(iced->bubbleSprite->SortingLayerName(), "Bubble");
    EXPECT_EQ(m.GetBubble(2, 2)->Info.bubbleType, BubbleType::DoubleColor);
    // An empty cell gives null, not a placeholder bubble.
    EXPECT_EQ(m.GetBubble(0, 1), nullptr);
    // Bubbles are children of the board, so moving the board moves them all.
    EXPECT_EQ(iced->GetTransform().Parent(), &board.GetTransform());
}

TEST_F(BoardBuild, VictoryRulePerMode) {
    struct Case {
        const char* fixture;
        int mode;  // -1: the file's own
        const char* rule;
        int amount;
    };
    // Modes 5 and 9 have no rule of their own here and end up with the same rule and target as the
    // file's own mode. An amount of -1 means the target is not checked.
    const Case cases[] = {
        {"tasks", -1, "Normal", 30},   {"tasks", 5, "Normal", 30},  {"tasks", 9, "Normal", 30},
        {"gems", -1, "Gem", 6},        {"mars", -1, "PathFinding", 12},
        {"tasks", 3, "CollectCoins", 0}, {"tasks", 4, "CollectDrops", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " mode " + std::to_string(c.mode));
        Config::Level level = LoadFixture(c.fixture);
        // The override is applied to the loaded level before Init, which picks the rule from the
        // mode.
        if (c.mode >= 0) level.mode = static_cast<Common::GameMode>(c.mode);
        Board& board = Build(level);
        Battle::VictoryCondition* rule = board.victoryCondition.get();
        ASSERT_NE(rule, nullptr);
        const std::string name = c.rule;
        // Stays false for a rule name that none of the lines below knows, so a mistyped row in the
        // table fails instead of passing.
        bool matches = false;
        if (name == "Normal") matches = dynamic_cast<Battle::NormalVictoryCondition*>(rule) != nullptr;
        if (name == "Gem") matches = dynamic_cast<Battle::GemVictoryCondition*>(rule) != nullptr;
        if (name == "PathFinding") matches = dynamic_cast<Battle::PathFindingVictoryCondition*>(rule) != nullptr;
        if (name == "CollectCoins") matches = dynamic_cast<Battle::CollectCoinsCondition*>(rule) != nullptr;
        if (name == "CollectDrops") matches = dynamic_cast<Battle::CollectDropsCondition*>(rule) != nullptr;
        EXPECT_TRUE(matches) << name;
        if (c.amount >= 0) {
            EXPECT_EQ(rule->GetTargetAmount(), c.amount);
        }
    }
}

TEST_F(BoardBuild, NormalGoalTextAndBubbleCount) {
    Board& board = Build(LoadFixture("tasks"));
    EXPECT_EQ(board.GetAllNormalBubble(), "30");
    // The level has 42 bubbles but only 30 of them count toward the normal goal, so the two
    // numbers can't be used for each other.
    EXPECT_EQ(board.GetBubbleCount(), 42);
    // The third score passed in through Info() must end up in the static the score code reads.
    EXPECT_EQ(Battle::ScoreCalculation::targetScores3, 3000);
}

TEST_F(BoardBuild, PopTasksAreCreditedInOrder) {
    Build(LoadFixture("tasks"));
    struct Expected {
        DailyTaskType type;
        int progress;
    };
    // Blue and red make 20 of the 30, so the other ten count for PopAll without belonging to any
    // of the four colour tasks. Colours with no bubbles are still reported, with a progress of 0.
    const Expected expected[] = {{DailyTaskType::PopAll, 30},
                                 {DailyTaskType::PopBlue, 12},
                                 {DailyTaskType::PopGreen, 0},
                                 {DailyTaskType::PopRed, 8},
                                 {DailyTaskType::PopYellow, 0}};
    // Fatal on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(tasks.size(), std::size(expected));
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].dailyTaskType, expected[i].type) << i;
        EXPECT_EQ(tasks[i].taskProgress, expected[i].progress) << i;
    }
}

TEST_F(BoardBuild, ViewRowsAreChosenAfreshEachBuild) {
    // visibleRows is static and survives from one board to the next. The sequence normal, mascot,
    // mascot, normal shows that each build works it out again instead of changing the value left
    // behind.
    Build(LoadFixture("tasks"));
    EXPECT_EQ(Board::visibleRows, 9) << "7 x 0.5 falls short of 4.2, 9 x 0.5 reaches it";
    Board& mars = Build(LoadFixture("mars"));
    EXPECT_EQ(Board::visibleRows, 7);
    // A MapPos holds the row in x and the column in y, so the mascot starts in row 12, column 5.
    EXPECT_EQ(mars.startPos, (MapPos{12, 5}));
    EXPECT_TRUE(mars.mars->IsActiveSelf());
    EXPECT_TRUE(mars.topBg->IsActiveSelf());
    Build(LoadFixture("mars"));
    EXPECT_EQ(Board::visibleRows, 7) << "a second mascot level does not lower it again";
    Board& normal = Build(LoadFixture("tasks"));
    EXPECT_EQ(Board::visibleRows, 9);
    EXPECT_FALSE(normal.mars->IsActiveSelf());
}

TEST_F(BoardBuild, ZeroCellHeightCannotSpinTheView) {
    // A scene map whose templates are all missing.
    auto& maps = engine::GameObject::Create("PrefabMap");
    // No template can be found under this prefix, so no bubble can be made and the cell height of
    // zero set below stays as it is.
    maps.AddComponent<Battle::PrefabMap>().bubblePrefabMap.bubblePrefix = "Missing/";
    Board::bubbleHeight = 0.f;
    engine::ScopedLogCapture log;
    Board& board = Build(LoadFixture("short"));
    // With a height of zero, adding rows would never reach the top line, so the search has to stop
    // and keep 7 rows.
    EXPECT_EQ(Board::visibleRows, 7);
    EXPECT_EQ(board.GetBubbleCount(), 0);
    EXPECT_TRUE(log.Contains("the cell height is zero", engine::LogLevel::Error));
    // The height is static, so it is put back for the tests that follow.
    Board::bubbleHeight = 0.5f;
}

TEST_F(BoardBuild, BadCellsAreLoggedAndLeftEmpty) {
    Config::Level level;
    level.level = 42;
    // Row 0 has eleven cells with five bad codes in columns 1 to 5; row 1 has ten good ones.
    level.levelData = {{1, 10090, 7005, 99, 25000, 10019, 1, 1, 1, 1, 1}, std::vector<int>(10, 2)};
    engine::ScopedLogCapture log;
    Board& board = Build(level);
    BubbleMatrix& m = BubbleMatrix::Instance();
    // A bad code leaves its cell empty and does not shift or stop the rest of the row, so columns
    // 0 and 6 still hold their bubbles.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(m.GetBubble(0, c), nullptr) << c;
    EXPECT_NE(m.GetBubble(0, 0), nullptr);
    EXPECT_NE(m.GetBubble(0, 6), nullptr);
    EXPECT_TRUE(log.Contains("level 42 row 0 column 1: cell code 10090", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("row 0 column 4: cell code 25000", engine::LogLevel::Error));
    for (auto* b : m.Bubbles()) {
        // The colours that were accepted must lie within 0 to 7.
        const int color = static_cast<int>(b->Info.bubbleColor);
        EXPECT_TRUE(color >= 0 && color <= 7);
    }
    // Six good cells in row 0 and ten in row 1 make 16.
    EXPECT_EQ(board.GetBubbleCount(), 16);
}

TEST_F(BoardBuild, ShortLevelsRestWhereShotsLand) {
    for (const char* fixture : {"short", "tasks", "tall20"}) {
        SCOPED_TRACE(fixture);
        Board& board = Build(LoadFixture(fixture));
        BubbleMatrix& m = BubbleMatrix::Instance();
        const float restY = board.RestingHeight();
        EXPECT_NEAR(board.Position().y, restY, 1e-5f);
        for (int r = 0; r < m.BubbleMatrixRow(); ++r) {
            for (int c = 0; c < BubbleMatrix::GetColumns(r); ++c) {
                // The height of a cell is reached in two ways: where a shot sent to it would land,
                // and the slot's place within the board added to the resting height. If they
                // differed, a shot bubble would sit out of line with its neighbours. The x values
                // compare without an offset.
                const engine::Vec2 landing = board.NewPosToResult({r, c});
                const engine::Vec2 slot = m.GetBubbleSlot(r, c)->position;
                EXPECT_NEAR(restY + slot.y, landing.y, 1e-4f) << r << "," << c;
                EXPECT_NEAR(slot.x, landing.x, 1e-4f);
                // The bubble's actual world position must agree as well, not only the slot's
                // stored one.
                if (Battle::Bubble::Bubble* b = m.GetBubble(r, c)) {
                    EXPECT_NEAR(b->GetTransform().Position().y, landing.y, 1e-4f);
                }
            }
        }
        // A shot at the ceiling of the short level lands on row 0's height.
        EXPECT_NEAR(restY + m.GetBubbleSlot(0, 0)->position.y, board.NewPosToResult({0, 0}).y, 1e-4f);
    }
}

TEST_F(BoardBuild, EntrySlide) {
    Board& board = Build(LoadFixture("tall20"));
    // BoardAnim moves the board to the start of its slide, so the position has to be read after
    // this call. Twenty rows of 0.5 are the 10 in the start height, and the slide takes 9 / 8.3,
    // about 1.08 seconds.
    const float duration = board.BoardAnim();
    EXPECT_NEAR(board.Position().y, -9.f, 1e-4f) << "start = -3 - 10 + 4";
    EXPECT_NEAR(duration, 9.f / 8.3f, 1e-4f);

    Board& shortBoard = Build(LoadFixture("short"));
    const float end = shortBoard.RestingHeight();
    // Nine rows are visible and the level has three, so the board rests six rows higher: -3 + 0.5
    // * 6 = 0.
    EXPECT_NEAR(end, kAnchorY + 0.5f * (9 - 3), 1e-4f);
    // With the end at 0 and three rows of 0.5, this is |0 - 1.5 + 4| / 8.3 = 2.5 / 8.3, about
    // 0.30.
    EXPECT_NEAR(shortBoard.BoardAnim(), std::fabs(end - 1.5f + 4.f) / 8.3f, 1e-4f);
}

TEST_F(BoardBuild, PositionNeverLowersTheTopBelowTheView) {
    Board& board = Build(LoadFixture("tall20"));
    // Read after Build, which sets visibleRows. With 9 visible rows the limit is -3 + 0.5 * (9 -
    // 20) = -8.5, so a request for -9.5 is held at -8.5 while -6.5 is taken as it is.
    const float limit = kAnchorY + 0.5f * (Board::visibleRows - 20);
    board.SetPosition({0.f, limit - 1.f, 0.f});
    EXPECT_NEAR(board.Position().y, limit, 1e-4f);
    board.SetPosition({0.f, limit + 2.f, 0.f});
    EXPECT_NEAR(board.Position().y, limit + 2.f, 1e-4f);
}

TEST_F(BoardBuild, LevelStartIsTracked) {
    engine::ScopedLogCapture log;
    Build(LoadFixture("short"));
    EXPECT_EQ(tracked, std::vector<int>{7});
    EXPECT_TRUE(log.Contains("[OPPO Analytics] Level start tracked: Level 7"));

    // A tracker that throws must not stop the level from starting: the exception is caught and
    // logged, and Build still returns a board.
    tracking->start = [](int) { throw std::runtime_error("bridge down"); };
    Build(LoadFixture("short"));
    EXPECT_TRUE(log.Contains("[OPPO Analytics] Failed to track level start: bridge down", engine::LogLevel::Error));
}

TEST_F(BoardBuild, ShippedLevelsOneToTwentyBuildCleanly) {
    for (int id = 1; id <= 20; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        Config::LevelConfigTable table(id, Common::GameMode::Normal);
        // Fatal, because the level is dereferenced just below.
        ASSERT_TRUE(table.IsValid()) << table.Error();
        // The capture starts after the table has loaded, so it holds only what building the board
        // logs.
        engine::ScopedLogCapture log;
        Board& board = Build(*table.level);
        EXPECT_FALSE(log.Contains("[Board]")) << "every cell decodes";
        // A bubble with no path to the ceiling would count as dropped before the first shot.
        EXPECT_TRUE(BubbleMatrix::Instance().DroppedBubbles().empty()) << "everything hangs from the ceiling";
        EXPECT_GE(board.CurLevelBubbleTypes().size(), 3u);
        EXPECT_GT(table.Info()->bubbles, 0);
        // The score steps must rise strictly; two equal ones would be reached at the same moment.
        EXPECT_LT(table.Info()->score1, table.Info()->score2);
        EXPECT_LT(table.Info()->score2, table.Info()->score3);
        BubbleMatrix& m = BubbleMatrix::Instance();
        // Counted from the raw level data, where 0 is an empty cell: every other code must have
        // become exactly one bubble.
        EXPECT_EQ(board.GetBubbleCount(), [&] {
            int n = 0;
            for (const auto& row : table.level->levelData)
                for (int code : row) n += code != 0;
            return n;
        }());
        if (table.level->mode == Common::GameMode::CollectGems) {
            // A target of zero would leave the gem level with nothing to collect.
            EXPECT_GT(board.victoryCondition->GetTargetAmount(), 0);
        }
        if (table.level->mode == Common::GameMode::SaveTheMars) {
            // The mascot's start cell has to be free of bubbles, and at least one of the eleven
            // cells in row 0 must be open.
            EXPECT_FALSE(m.GetBubbleSlot(board.startPos.x, board.startPos.y)->IsOccupied());
            bool openCeiling = false;
            for (int c = 0; c < 11; ++c) openCeiling = openCeiling || !m.IsNotEmpty(0, c);
            EXPECT_TRUE(openCeiling) << "the mascot needs a way out at the top";
        }
    }
}

}  // namespace
}  // namespace battle_test
