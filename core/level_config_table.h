#pragma once
// Level files and the level info table.
//
// A level file is a JSON text resource found by game mode and number ("Levels/level0007");
// the info table "levelData" holds one row per level number (shots and star thresholds),
// shared by every game mode. Both are read anew for each battle. A file that is missing or
// cannot be read (not JSON, a required key missing or of the wrong type, a mode outside 0..5)
// leaves the table invalid with a logged error that names the resource; callers test IsValid()
// before building a board. Cells the board leaves empty and hand-order values the shot queue
// replaces are logged with their place and accepted.

#include <optional>
#include <string>
#include <vector>

#include "core/game_mode.h"
#include "engine/base/json.h"

namespace Config {

// A level file as parsed.
struct LevelStr {
    int level = 0;
    std::vector<std::vector<int>> levelData;
    std::vector<int> handOrder;  // empty: no fixed shot order
    int mode = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("level", self.level);
        visit("levelData", self.levelData);
        visit("handOrder", self.handOrder);
        visit("mode", self.mode);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// What the battle builds from: the rows as parsed, the fixed shot order as BubbleType values.
struct Level {
    int level = 0;
    std::vector<std::vector<int>> levelData;
    std::vector<int> handOrder;
    Common::GameMode mode = Common::GameMode::Normal;

    Level() = default;
    Level(int level_, std::vector<std::vector<int>> levelData_, std::vector<int> handOrder_, Common::GameMode mode_)
        : level(level_), levelData(std::move(levelData_)), handOrder(std::move(handOrder_)), mode(mode_) {}
};

// One row of the info table.
struct LevelInfo {
    // More shots than any level gives; a larger value would overflow the sums that add shots.
    static constexpr int kMaxBubbles = 9999;

    int id = 0;
    std::string bg;
    int logic = 0;
    int bubbles = 0;
    int score1 = 0;
    int score2 = 0;
    int score3 = 0;
    int reward0 = 0;
    int num0 = 0;
    int reward1 = 0;
    int num1 = 0;
    int reward2 = 0;
    int num2 = 0;
    int reward3 = 0;
    int num3 = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("bg", self.bg);
        visit("logic", self.logic);
        visit("bubbles", self.bubbles);
        visit("score1", self.score1);
        visit("score2", self.score2);
        visit("score3", self.score3);
        visit("reward0", self.reward0);
        visit("num0", self.num0);
        visit("reward1", self.reward1);
        visit("num1", self.num1);
        visit("reward2", self.reward2);
        visit("num2", self.num2);
        visit("reward3", self.reward3);
        visit("num3", self.num3);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

class LevelConfigTable {
public:
    // Loads the level file for the mode and the whole info table. Level id 0 logs
    // "Input Error LevelId" and leaves the table empty.
    LevelConfigTable(int levelId, Common::GameMode gameMode);

    // "Levels/level0007", "ChallengeLevels/level0007", "PlantLevels/level0050", ...:
    // modes 3, 4 and 5 have folders of their own, every other mode uses "Levels/level";
    // plant levels are clamped to 1..50 (the caller keeps its own number).
    static std::string LevelPath(int level, Common::GameMode gameMode);
    // The parsed level file, or nullopt with a logged error naming the resource.
    static std::optional<LevelStr> GetLevelData(int level, Common::GameMode gameMode);
    // Parses level text; nullopt with a logged error (naming `what`) when it cannot be read.
    // Short rows, unknown cell codes and hand-order values that are no colour are logged
    // (level, row, column) and kept as written.
    static std::optional<LevelStr> ParseLevel(std::string_view text, std::string_view what);
    // The info table "levelData", or nullopt with a logged error.
    static std::optional<std::vector<LevelInfo>> LoadLevelInfos();
    // The highest level of mode 0 at or below upTo (clamped to 1..MaxLevel) that has a level
    // file; 1 when none has. Levels ship numbered from 1 without gaps, so a binary search finds
    // the last one in a few lookups whatever number it is given.
    static int LastShippedLevel(int upTo);
    // The info-table position of a level id: id - 1, or id - 10001 above 10000. Nullopt below 1.
    static std::optional<size_t> InfoIndex(int levelId);
    // Empty when the cell code can stand in a level row, else why not.
    static std::string CheckCellCode(int code);

    // The level and its info row loaded.
    bool IsValid() const { return level.has_value() && info_.has_value(); }
    // Why the table is not valid; empty when it is.
    const std::string& Error() const { return error_; }
    // The info row of this table's level; null when the table is not valid.
    const LevelInfo* Info() const { return info_ ? &*info_ : nullptr; }
    // The info row of any level id, bounds-checked against the loaded table; null (logged) when
    // there is no such row.
    const LevelInfo* GetLevelInfo(int levelId) const;

    std::optional<Level> level;
    std::vector<LevelInfo> levelInfos;
    std::optional<Config::LevelStr> levelStr;  // the parsed file

private:
    void Fail(std::string message);

    std::optional<LevelInfo> info_;
    std::string error_;
};

// A holder of info rows addressed by position.
struct LevelDataList {
    std::vector<LevelInfo> levelDataList;
    // The row at position id; null when there is none.
    const LevelInfo* GetLevelDataById(int id) const {
        return id >= 0 && static_cast<size_t>(id) < levelDataList.size() ? &levelDataList[id] : nullptr;
    }
};

}  // namespace Config
