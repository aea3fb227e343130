/*
 * Checks three things: which file a level and game mode lead to, what the JSON reader accepts,
 * warns about or refuses, and how a table joins a level to its row in the info table. Case tables
 * drive the path and parse tests. The other tests read the shipped resources or write small ones
 * to a temporary folder and point engine::Resources at it. That root is shared by the whole
 * process, so those tests put it back with ResetRoot when their loads are done. A log capture has
 * to exist before the call whose messages a test looks for.
 */
#include "core/level_config_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "core_test_support.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace {

using Config::LevelConfigTable;
namespace fs = std::filesystem;

// The mode is a plain int that the test casts to GameMode, so a row can be written as level, mode,
// path.
struct PathCase {
    int level;
    int mode;
    const char* path;
};

class LevelPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LevelPathTest, FolderAndNumber) {
    EXPECT_EQ(LevelConfigTable::LevelPath(GetParam().level, static_cast<Common::GameMode>(GetParam().mode)), GetParam().path);
}

// Modes 0, 1 and 2 share one folder, while 3, 4 and 5 each have their own. Numbers are padded to
// at least four digits, not cut to four: 7 becomes 0007 and 12345 stays whole. In mode 4 the
// number is also held within 1..50, so 0 gives level0001 and 51 gives level0050.
INSTANTIATE_TEST_SUITE_P(Cases, LevelPathTest,
                         ::testing::Values(PathCase{7, 0, "Levels/level0007"}, PathCase{7, 1, "Levels/level0007"},
                                           PathCase{7, 2, "Levels/level0007"},
                                           PathCase{7, 3, "ChallengeLevels/level0007"},
                                           PathCase{7, 5, "WowChallengeLevels/level0007"},
                                           PathCase{0, 4, "PlantLevels/level0001"},
                                           PathCase{1, 4, "PlantLevels/level0001"},
                                           PathCase{50, 4, "PlantLevels/level0050"},
                                           PathCase{51, 4, "PlantLevels/level0050"},
                                           PathCase{123, 0, "Levels/level0123"},
                                           PathCase{12345, 0, "Levels/level12345"},
                                           PathCase{12345, 3, "ChallengeLevels/level12345"}));

// The reader refuses only what cannot be read; what the board or the shot queue copes with is
// accepted and logged with its place (errorFragment is then the warning's text).
struct ParseCase {
    const char* name;
    // Borrowed from the namespace-scope strings below or from a literal. A pointer into a
    // temporary string would dangle by the time the test runs.
    const char* text;
    bool ok;
    // Must not be null, because the test reads its first character. An empty text on an accepted
    // case means that no warning is asked for.
    const char* errorFragment;
};

// Rows alternate between 11 and 10 cells, starting with 11, so these two have the full width and
// cause no warning about it.
constexpr const char* kRows = R"([[1,1,1,4,4,4,3,3,3,1,1],[10112,1204,3252,7000,0,0,0,0,0,1]])";

// The text in `rest` lands directly after the rows, so it has to start with a comma or be empty.
// An empty one gives an object that ends after "levelData" and so has no "mode".
std::string Level(const std::string& rest) {
    return std::string(R"({"level": 3, "levelData": )") + kRows + rest + "}";
}

class LevelParseTest : public ::testing::TestWithParam<ParseCase> {};

// Three outcomes are told apart: accepted with a warning, accepted with nothing to say, and
// refused with an error. The branch follows from `ok` and from whether errorFragment is empty.
TEST_P(LevelParseTest, ShapeAndCells) {
    engine::ScopedLogCapture log;
    // The text is parsed directly; the second argument supplies the place that the messages must
    // name.
    auto level = LevelConfigTable::ParseLevel(GetParam().text, "Levels/level0003");
    EXPECT_EQ(level.has_value(), GetParam().ok);
    if (GetParam().ok && *GetParam().errorFragment) {
        // Accepted as written, and the log names the place.
        EXPECT_TRUE(log.Contains(GetParam().errorFragment, engine::LogLevel::Warning)) << GetParam().errorFragment;
        EXPECT_TRUE(log.Contains("Levels/level0003 level ")) << "the warning names the file and the level";
    } else if (GetParam().ok) {
        // One check serves four cases: an absent, a null and an empty list all come out empty, and
        // the filled one comes out as 1, 4.
        EXPECT_TRUE((level->handOrder.empty() || level->handOrder == std::vector<int>{1, 4}));
        // This reads the second row of kRows, so a case that reaches this branch has to be built
        // with Level() or bring a second row of its own.
        EXPECT_EQ(level->levelData[1][0], 10112);  // codes stay as written
    } else {
        // The place must appear at error level, while the reason below may be logged at any level.
        EXPECT_TRUE(log.Contains("Levels/level0003", engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains(GetParam().errorFragment)) << GetParam().errorFragment;
    }
}

// Later tests also write this text to disk as a valid level file.
const std::string kNoHand = Level(R"(, "mode": 0)");
const std::string kNullHand = Level(R"(, "handOrder": null, "mode": 0)");
const std::string kEmptyHand = Level(R"(, "handOrder": [], "mode": 0)");
const std::string kHand = Level(R"(, "handOrder": [1, 4], "mode": 1)");
const std::string kNoMode = Level("");
const std::string kBadMode = Level(R"(, "mode": 9)");
// Positions count from 0, so the 99 is reported at position 1.
const std::string kBadHand = Level(R"(, "handOrder": [1, 99], "mode": 0)");
const std::string kShortRow = R"({"level": 1, "levelData": [[1,1,1]], "mode": 0})";
// The 7005 is the last of 11 cells, which the warning calls column 10 because columns count from
// 0.
const std::string kBadCode = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,7005]], "mode": 0})";
const std::string kBareFlags = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,800]], "mode": 0})";
const std::string kNegative = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,-1]], "mode": 0})";
const std::string kBadDouble = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,10190]], "mode": 0})";
const std::string kText = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,"x"]], "mode": 0})";
// An empty list of rows is accepted with a warning, but leaving the key out, as in the next text,
// is refused.
const std::string kNoRows = R"({"level": 1, "levelData": [], "mode": 0})";
const std::string kNoRowsKey = R"({"level": 1, "mode": 0})";
const std::string kRowsNotArray = R"({"level": 1, "levelData": {"0": [1]}, "mode": 0})";
const std::string kRowNotArray = R"({"level": 1, "levelData": [5], "mode": 0})";
// The short row [[1]] would cause no more than a warning, here and in the texts below that use it,
// so the refusal has to come from the key under test.
const std::string kNoLevel = R"({"levelData": [[1]], "mode": 0})";
const std::string kLevelText = R"({"level": "1", "levelData": [[1]], "mode": 0})";
const std::string kModeText = R"({"level": 1, "levelData": [[1]], "mode": "0"})";
const std::string kNegativeMode = R"({"level": 1, "levelData": [[1]], "mode": -1})";
const std::string kHandNotArray = R"({"level": 1, "levelData": [[1]], "handOrder": 4, "mode": 0})";
const std::string kHandText = R"({"level": 1, "levelData": [[1]], "handOrder": [1, "red"], "mode": 0})";
// 99999999999 is a valid JSON number but lies above 2147483647. It must be refused, since cutting
// it down to an int would yield some other code without notice.
const std::string kHugeCell = R"({"level": 1, "levelData": [[1, 99999999999]], "mode": 0})";
// Row 1 is measured against 10 cells, not 11, so its seven cells are reported as 7 of 10.
const std::string kShortNarrowRow = R"({"level": 1, "levelData": [[1,1,1,4,4,4,3,3,3,1,1],[1,2,3,4,5,6,7]], "mode": 0})";

// A value of the wrong type or an absent required key refuses the level, whereas an odd cell code,
// row width or hand colour is let through with a warning. The mode is stricter: 9 and -1 are
// integers, yet no game mode matches them and the level is refused. For "handOrder", null counts
// as absent, but a number or a text inside the list is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelParseTest,
    ::testing::Values(ParseCase{"NoHandOrder", kNoHand.c_str(), true, ""},
                      ParseCase{"NullHandOrder", kNullHand.c_str(), true, ""},
                      ParseCase{"EmptyHandOrder", kEmptyHand.c_str(), true, ""},
                      ParseCase{"HandOrder", kHand.c_str(), true, ""},
                      ParseCase{"NoMode", kNoMode.c_str(), false, "\"mode\""},
                      ParseCase{"BadMode", kBadMode.c_str(), false, "no game mode"},
                      ParseCase{"HandOrderValueNoColour", kBadHand.c_str(), true,
                                "\"handOrder\" position 1: 99 is no bubble colour"},
                      ParseCase{"ShortRow", kShortRow.c_str(), true, "row 0: 3 cells of 11"},
                      ParseCase{"ShortNarrowRow", kShortNarrowRow.c_str(), true, "row 1: 7 cells of 10"},
                      ParseCase{"UnknownCode", kBadCode.c_str(), true, "row 0 column 10: code 7005"},
                      ParseCase{"FlagsWithoutBubble", kBareFlags.c_str(), true, "row 0 column 10: code 800"},
                      ParseCase{"NegativeCode", kNegative.c_str(), true, "row 0 column 10: code -1"},
                      ParseCase{"BadDoubleColour", kBadDouble.c_str(), true, "double-colour"},
                      ParseCase{"NoRows", kNoRows.c_str(), true, "no rows"},
                      ParseCase{"TextCell", kText.c_str(), false, "not an integer"},
                      ParseCase{"CellBeyondInt", kHugeCell.c_str(), false, "not an integer"},
                      ParseCase{"NoRowsKey", kNoRowsKey.c_str(), false, "levelData"},
                      ParseCase{"RowsNotAnArray", kRowsNotArray.c_str(), false, "levelData"},
                      ParseCase{"RowNotAnArray", kRowNotArray.c_str(), false, "row 0 is not an array"},
                      ParseCase{"NoLevel", kNoLevel.c_str(), false, "\"level\""},
                      ParseCase{"LevelAsText", kLevelText.c_str(), false, "\"level\""},
                      ParseCase{"ModeAsText", kModeText.c_str(), false, "\"mode\""},
                      ParseCase{"NegativeMode", kNegativeMode.c_str(), false, "no game mode"},
                      ParseCase{"HandOrderNotAnArray", kHandNotArray.c_str(), false, "handOrder"},
                      ParseCase{"HandOrderText", kHandText.c_str(), false, "handOrder"},
                      ParseCase{"NotAnObject", "[1, 2]", false, "not a JSON object"},
                      ParseCase{"NotJson", "{", false, "not valid JSON"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(LevelConfigTableTest, ShippedLevelBuildsWithItsInfoRow) {
    LevelConfigTable table(1, Common::GameMode::Normal);
    // Fatal on failure, because the lines below dereference the level and the info row.
    ASSERT_TRUE(table.IsValid()) << table.Error();
    EXPECT_EQ(table.level->mode, Common::GameMode::Normal);
    // The table holds the level's rows in two members, and both must show the same cells after
    // loading.
    EXPECT_EQ(table.level->levelData, table.levelStr->levelData);
    ASSERT_NE(table.Info(), nullptr);
    EXPECT_EQ(table.Info()->id, 1);
    EXPECT_GT(table.Info()->bubbles, 0);
    // The three score marks have to rise strictly; equal marks would fail here too.
    EXPECT_LT(table.Info()->score1, table.Info()->score2);
    EXPECT_LT(table.Info()->score2, table.Info()->score3);
}

TEST(LevelConfigTableTest, BadIdsAreErrorsNotCrashes) {
    engine::ScopedLogCapture log;
    LevelConfigTable zero(0, Common::GameMode::Normal);
    EXPECT_FALSE(zero.IsValid());
    EXPECT_TRUE(log.Contains("Input Error LevelId", engine::LogLevel::Error));

    LevelConfigTable missing(5501, Common::GameMode::Normal);  // past the last shipped level
    EXPECT_FALSE(missing.IsValid());
    // The capture still holds the messages about level 0, so the search is for the path of 5501,
    // which the earlier table had no cause to log.
    EXPECT_TRUE(log.Contains("Levels/level5501"));
    EXPECT_NE(missing.Error().find("5501"), std::string::npos);

    LevelConfigTable negative(-3, Common::GameMode::Normal);
    EXPECT_FALSE(negative.IsValid());

    LevelConfigTable table(1, Common::GameMode::Normal);
    // An id without a row gives a null pointer, both far above the table and below zero, so a
    // caller has to check before use.
    EXPECT_EQ(table.GetLevelInfo(100000), nullptr);
    EXPECT_EQ(table.GetLevelInfo(-1), nullptr);
    ASSERT_NE(table.GetLevelInfo(10001), nullptr);
    EXPECT_EQ(table.GetLevelInfo(10001)->id, 1);  // ids above 10000 start over at row 0
}

TEST(LevelConfigTableTest, LevelWithoutInfoRowIsReported) {
    core_test::TempDataDir dir;
    fs::path root = dir.Path() / "resources";
    fs::create_directories(root / "Levels");
    // The text says "level": 3, in agreement with the file name and with the level asked for
    // below.
    ASSERT_TRUE(engine::WriteFileAtomic(root / "Levels" / "level0003.json", kNoHand));
    // The info table has a row for id 1 alone, which leaves level 3 without one.
    ASSERT_TRUE(engine::WriteFileAtomic(root / "levelData.json", R"([{"id": 1, "bubbles": 20}])"));
    engine::Resources::SetRoot(root);
    // The constructor does the reading, so the root can be put back before the results are
    // checked.
    LevelConfigTable table(3, Common::GameMode::Normal);
    engine::Resources::ResetRoot();
    // The level itself stays loaded although the table is not valid: validity needs the info row
    // as well.
    EXPECT_TRUE(table.level.has_value());
    EXPECT_FALSE(table.IsValid());
    EXPECT_NE(table.Error().find("no info row"), std::string::npos);
}

TEST(LevelConfigTableTest, LastShippedLevelWhateverTheNumber) {
    core_test::TempDataDir dir;
    fs::path root = dir.Path() / "resources";
    fs::create_directories(root / "Levels");
    for (int level = 1; level <= 37; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "level%04d.json", level);
        // All 37 files hold the same text, which says level 3, so the expected answers can come
        // from the file names but not from the contents.
        ASSERT_TRUE(engine::WriteFileAtomic(root / "Levels" / name, kNoHand));
    }
    engine::Resources::SetRoot(root);
    // The argument is an upper limit: 20 gives 20, while 38 and 2000000000 both fall back to 37,
    // the last file there is. Limits below 1 give 1. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const std::pair<int, int> cases[] = {{1, 1}, {20, 20}, {37, 37}, {38, 37}, {5500, 37},
                                         {2000000000, 37}, {0, 1}, {-2147483647 - 1, 1}};
    for (const auto& [upTo, expected] : cases) EXPECT_EQ(LevelConfigTable::LastShippedLevel(upTo), expected) << upTo;
    fs::remove_all(root / "Levels");
    // With no level files left the answer is 1, not 0. The same limit gave 37 a moment ago, so the
    // result must not be remembered between calls.
    EXPECT_EQ(LevelConfigTable::LastShippedLevel(5500), 1);
    engine::Resources::ResetRoot();
}

// Shot counts that would overflow the launcher's sums are brought into range when read.
TEST(LevelConfigTableTest, InfoTableShotsAreClamped) {
    core_test::TempDataDir dir;
    fs::path root = dir.Path() / "resources";
    fs::create_directories(root);
    ASSERT_TRUE(engine::WriteFileAtomic(
        root / "levelData.json", R"([{"id": 1, "bubbles": 2147483647}, {"id": 2, "bubbles": -5}, {"id": 3, "bubbles": 30}])"));
    engine::Resources::SetRoot(root);
    engine::ScopedLogCapture log;
    auto infos = LevelConfigTable::LoadLevelInfos();
    engine::Resources::ResetRoot();
    ASSERT_TRUE(infos);
    ASSERT_EQ(infos->size(), 3u);
    // The largest int is brought down to kMaxBubbles, -5 is raised to 0, and 30 lies in range and
    // stays.
    EXPECT_EQ((*infos)[0].bubbles, Config::LevelInfo::kMaxBubbles);
    EXPECT_EQ((*infos)[1].bubbles, 0);
    EXPECT_EQ((*infos)[2].bubbles, 30);
    EXPECT_TRUE(log.Contains("row 0: \"bubbles\" 2147483647 is out of range", engine::LogLevel::Warning));
}

// The info table is read anew: a changed table is seen at the next load.
TEST(LevelConfigTableTest, ChangedInfoTableIsReadAgain) {
    core_test::TempDataDir dir;
    fs::path root = dir.Path() / "resources";
    fs::create_directories(root);
    engine::Resources::SetRoot(root);
    ASSERT_TRUE(engine::WriteFileAtomic(root / "levelData.json", R"([{"id": 1, "bubbles": 20}])"));
    auto first = LevelConfigTable::LoadLevelInfos();
    auto again = LevelConfigTable::LoadLevelInfos();
    // The second row has no "bubbles", yet it still counts as a row, which makes the size 2.
    ASSERT_TRUE(engine::WriteFileAtomic(root / "levelData.json", R"([{"id": 1, "bubbles": 31}, {"id": 2}])"));
    auto changed = LevelConfigTable::LoadLevelInfos();
    // A text cut off in the middle must give no table at all, not the last one that could be read.
    ASSERT_TRUE(engine::WriteFileAtomic(root / "levelData.json", "[{"));
    // Started this late so that the error found below belongs to the broken load and not to an
    // earlier one.
    engine::ScopedLogCapture log;
    auto broken = LevelConfigTable::LoadLevelInfos();
    engine::Resources::ResetRoot();
    ASSERT_TRUE(first && again && changed);
    EXPECT_EQ(again->at(0).bubbles, 20);
    EXPECT_EQ(changed->size(), 2u);
    EXPECT_EQ(changed->at(0).bubbles, 31);
    EXPECT_FALSE(broken.has_value());
    EXPECT_TRUE(log.Contains("levelData", engine::LogLevel::Error));
}

// Every level that ships parses and has an info row.
TEST(LevelConfigTableTest, EveryShippedLevelLoads) {
    // Each mode has to be the one whose path leads back to the folder beside it. Mode 0 is enough
    // for "Levels", since modes 1 and 2 read the same files.
    const std::pair<const char*, int> folders[] = {
        {"Levels", 0}, {"ChallengeLevels", 3}, {"PlantLevels", 4}, {"WowChallengeLevels", 5}};
    // The whole file name must match. Four or more digits agree with the padding of LevelPath, and
    // files with other names are passed over.
    const std::regex name(R"(level(\d{4,})\.json)");
    int count = 0;
    for (const auto& [folder, mode] : folders) {
        fs::path dir = engine::Resources::Root() / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::smatch match;
            // A named string is needed because `match` keeps iterators into it until the number is
            // read below.
            std::string file = entry.path().filename().string();
            if (!std::regex_match(file, match, name)) continue;
            LevelConfigTable table(std::stoi(match[1]), static_cast<Common::GameMode>(mode));
            EXPECT_TRUE(table.IsValid()) << folder << "/" << file << ": " << table.Error();
            ++count;
        }
    }
    // Absent folders are skipped without complaint, so this lower bound keeps the test from
    // passing on having found nothing.
    EXPECT_GE(count, 5);
}

}  // namespace
