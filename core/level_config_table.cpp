/*
 * Turns level files and the level info table into the data a battle is built from. The constructor
 * runs the steps in order: LevelPath picks the resource, GetLevelData reads it, ParseLevel checks
 * and copies it, LoadLevelInfos supplies the info rows and GetLevelInfo finds the one for the
 * level id. A step that fails ends the constructor with its reason in error_. The last parsed info
 * table is kept between calls and shared by the whole process.
 */
#include "core/level_config_table.h"

#include <algorithm>
#include <cstdio>

#include "core/constant.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace Config {

using engine::Json;

namespace {

// Cells in rows 0, 2, 4 and so on; the odd rows between them have kNarrowRow.
constexpr int kWideRow = 11;
constexpr int kNarrowRow = 10;

// The ranges have gaps: 9, 10, 19, 23 to 50 and 65 to 79 are no kinds. Accepted codes have at most
// two digits, so CheckCellCode can read one from the end of a longer code.
bool IsKindCode(int code) {
    return (code >= 1 && code <= 8) || (code >= 11 && code <= 18) || (code >= 20 && code <= 22) ||
           (code >= 51 && code <= 64) || (code >= 80 && code <= 86);
}

bool IsItemCode(int code) { return code >= 7000 && code <= 7004; }

// The plain colours 1..7 and the random colour 8 are what a fixed shot order can hold.
bool IsHandColor(int code) { return code >= 1 && code <= 8; }

// Reads a JSON integer that fits an int; false for anything else.
bool ReadInt(const Json& value, int& out) { return value.is_number_integer() && engine::JsonGet(value, out); }

}  // namespace

std::string LevelConfigTable::LevelPath(int level, Common::GameMode gameMode) {
    std::string_view prefix = Common::Constant::ConfigPath::LevelConfigPath;
    switch (gameMode) {
        case Common::GameMode::CollectCoins: prefix = Common::Constant::ConfigPath::ChallengeLevelConfigPath; break;
        case Common::GameMode::CollectDrops:
            prefix = Common::Constant::ConfigPath::PlantLevelConfigPath;
            level = std::clamp(level, 1, Common::Constant::GamePlayConfig::MaxPlantLevel);
            break;
        case Common::GameMode::WowChallenge: prefix = Common::Constant::ConfigPath::WowChallengeLevelsConfigPath; break;
        default: break;
    }
    // Pads to at least four digits without cutting longer numbers: 7 becomes 0007 and 12345 stays
    // as it is.
    char number[16];
    std::snprintf(number, sizeof number, "%04d", level);
    return std::string(prefix) + number;
}

// Tries the plain codes first, then two composite forms. From 100 to 6999 the hundreds are
// attachment flags and the last two digits the kind: 1203 is flags 12 on kind 3, while 1209 fails
// because 9 is no kind. From 10000 to 19999 the code less 10000 splits into flags and two colour
// digits: 11234 gives flags 12, main 3 and other 4.
std::string LevelConfigTable::CheckCellCode(int code) {
    // Flags fill six bits, so 6400 to 6999 are refused although they pass the range test below.
    auto checkFlags = [](int flags) { return flags >= 0 && flags <= 63; };
    if (code == 0 || IsKindCode(code) || IsItemCode(code)) return {};
    if (code >= 100 && code < 7000) {
        if (!checkFlags(code / 100)) return "attachment flags out of range";
        if (!IsKindCode(code % 100)) return "no bubble kind under the attachments";
        return {};
    }
    if (code >= 10000 && code < 20000) {
        int rest = code - 10000;
        int main = (rest % 100) / 10;
        int other = rest % 10;
        if (!checkFlags(rest / 100)) return "attachment flags out of range";
        if (main < 1 || main > 8 || other < 1 || other > 8) return "double-colour digits must be 1 to 8";
        return {};
    }
    return "not a cell code";
}

std::optional<LevelStr> LevelConfigTable::ParseLevel(std::string_view text, std::string_view what) {
    const std::string name(what);
    auto fail = [&](const std::string& why) -> std::optional<LevelStr> {
        engine::Log::Error("[Level] " + name + ": " + why);
        return std::nullopt;
    };
    std::optional<Json> json = engine::JsonParse(text, what);
    if (!json) return fail("not valid JSON");
    if (!json->is_object()) return fail("not a JSON object");

    // Only what cannot be read is refused; what the board and the shot queue cope with is
    // logged here with its place and accepted.
    LevelStr result;
    auto level = json->find("level");
    if (level == json->end() || !ReadInt(*level, result.level)) return fail("\"level\" must be an integer");
    auto mode = json->find("mode");
    if (mode == json->end() || !ReadInt(*mode, result.mode)) return fail("\"mode\" must be an integer");
    // The constructor later hands this number to GameModeFromInt, so a value outside the range
    // stops here.
    if (result.mode < 0 || result.mode > 5) return fail("\"mode\" " + std::to_string(result.mode) + " is no game mode");

    const std::string where = "[Level] " + name + " level " + std::to_string(result.level);
    auto rows = json->find("levelData");
    if (rows == json->end() || !rows->is_array()) return fail("\"levelData\" must be an array of rows");
    if (rows->empty()) engine::Log::Warning(where + ": \"levelData\" has no rows");
    result.levelData.reserve(rows->size());
    for (size_t r = 0; r < rows->size(); ++r) {
        const Json& row = (*rows)[r];
        if (!row.is_array()) return fail("row " + std::to_string(r) + " is not an array");
        const size_t width = (r % 2 == 0) ? kWideRow : kNarrowRow;
        if (row.size() < width)
            engine::Log::Warning(where + " row " + std::to_string(r) + ": " + std::to_string(row.size()) +
                                 " cells of " + std::to_string(width) + "; the rest stay empty");
        std::vector<int> cells;
        cells.reserve(row.size());
        for (size_t c = 0; c < row.size(); ++c) {
            int code = 0;
            if (!ReadInt(row[c], code))
                return fail("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") is not an integer");
            // A code with a complaint is still stored as written, so the columns stay aligned with
            // the file.
            if (std::string why = CheckCellCode(code); !why.empty())
                engine::Log::Warning(where + " row " + std::to_string(r) + " column " + std::to_string(c) +
                                     ": code " + std::to_string(code) + " (" + why + ") stays empty");
            cells.push_back(code);
        }
        result.levelData.push_back(std::move(cells));
    }

    auto hand = json->find("handOrder");
    // A missing or null key is no error and leaves handOrder empty; any other value must be an
    // array of integers.
    if (hand != json->end() && !hand->is_null()) {
        if (!hand->is_array()) return fail("\"handOrder\" must be an array");
        for (size_t i = 0; i < hand->size(); ++i) {
            int type = 0;
            if (!ReadInt((*hand)[i], type))
                return fail("\"handOrder\" position " + std::to_string(i) + " is not an integer");
            if (!IsHandColor(type))
                engine::Log::Warning(where + " \"handOrder\" position " + std::to_string(i) + ": " +
                                     std::to_string(type) + " is no bubble colour; the shot queue draws one");
            result.handOrder.push_back(type);
        }
    }
    return result;
}

std::optional<LevelStr> LevelConfigTable::GetLevelData(int level, Common::GameMode gameMode) {
    std::string path = LevelPath(level, gameMode);
    std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) {
        engine::Log::Error("[Level] no level file " + path);
        return std::nullopt;
    }
    return ParseLevel(*text, path);
}

std::optional<std::vector<LevelInfo>> LevelConfigTable::LoadLevelInfos() {
    std::string_view name = Common::Constant::ConfigPath::LevelDataName;
    // The table is read anew every time; parsing its thousands of rows again is only
    // skipped when the text is the same as last time.
    static std::string lastText;
    static std::vector<LevelInfo> lastInfos;
    std::optional<std::string> text = engine::Resources::LoadText(name);
    // Without the empty test, a first read of an empty resource would match the initial lastText
    // and return an empty list as a success instead of going to the parser.
    if (text && !lastText.empty() && *text == lastText) return lastInfos;
    std::optional<Json> json;
    if (text) json = engine::JsonParse(*text, "resource " + std::string(name));
    if (!json || !json->is_array()) {
        engine::Log::Error("[Level] the info table " + std::string(name) + " is missing or not a JSON array");
        return std::nullopt;
    }
    std::vector<LevelInfo> infos;
    infos.reserve(json->size());
    for (size_t i = 0; i < json->size(); ++i) {
        LevelInfo info;
        info.FromJson((*json)[i]);
        // Clamped before the row is stored, so the cached rows hold the corrected number too:
        // 12000 becomes 9999 and -3 becomes 0. A repeat call with the same text does not log the
        // warning again.
        const int bubbles = std::clamp(info.bubbles, 0, LevelInfo::kMaxBubbles);
        if (bubbles != info.bubbles) {
            engine::Log::Warning("[Level] " + std::string(name) + " row " + std::to_string(i) + ": \"bubbles\" " +
                                 std::to_string(info.bubbles) + " is out of range; using " + std::to_string(bubbles));
            info.bubbles = bubbles;
        }
        infos.push_back(std::move(info));
    }
    // Reached only after a successful parse, so text has a value here, and a failed read leaves
    // the earlier text and rows paired.
    lastText = std::move(*text);
    lastInfos = infos;
    return infos;
}

int LevelConfigTable::LastShippedLevel(int upTo) {
    auto shipped = [](int level) { return engine::Resources::Exists(LevelPath(level, Common::GameMode::Normal)); };
    int high = std::clamp(upTo, 1, Common::Constant::GamePlayConfig::MaxLevel);
    if (shipped(high)) return high;
    int low = 1;  // the answer lies in [low, high]; 1 stands when nothing ships
    --high;
    while (low < high) {
        // Rounds up so that setting low to mid makes progress; rounding down would loop forever
        // once high is low + 1. With levels 1 to 5 present and high first set to 10, the search
        // starts with high at 9, tries 5, 7 and 6, and ends at 5.
        const int mid = low + (high - low + 1) / 2;
        if (shipped(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

std::optional<size_t> LevelConfigTable::InfoIndex(int levelId) {
    if (levelId < 1) return std::nullopt;
    // Ids above 10000 share rows with the low ones: 7 and 10007 both give 6, while 10000 gives
    // 9999. The result is not compared with the table size here; GetLevelInfo does that.
    return static_cast<size_t>(levelId > 10000 ? levelId - 10001 : levelId - 1);
}

void LevelConfigTable::Fail(std::string message) {
    engine::Log::Error("[Level] " + message);
    if (error_.empty()) error_ = std::move(message);
}

LevelConfigTable::LevelConfigTable(int levelId, Common::GameMode gameMode) {
    if (levelId == 0) {
        engine::Log::Error("Input Error LevelId");
        error_ = "Input Error LevelId";
        return;
    }
    if (levelId < 0) {
        Fail("level id " + std::to_string(levelId) + " is below 1");
        return;
    }
    levelStr = GetLevelData(levelId, gameMode);
    if (!levelStr) {
        // GetLevelData has already logged the cause, so error_ is set directly; Fail would log a
        // second time.
        error_ = "level " + std::to_string(levelId) + " (" + LevelPath(levelId, gameMode) + ") could not be loaded";
        return;
    }
    // Copies the rows and the shot order, so levelStr keeps the parsed file intact. The number and
    // mode come from the file, not from the constructor's arguments. From here level is set even
    // if the info table fails below, so test IsValid() rather than level alone.
    level = Level(levelStr->level, levelStr->levelData, levelStr->handOrder, Common::GameModeFromInt(levelStr->mode));

    std::optional<std::vector<LevelInfo>> infos = LoadLevelInfos();
    if (!infos) {
        error_ = "the level info table could not be loaded";
        return;
    }
    levelInfos = std::move(*infos);
    if (const LevelInfo* info = GetLevelInfo(levelId)) {
        info_ = *info;
    } else {
        error_ = "level " + std::to_string(levelId) + " has no info row";
    }
}

const LevelInfo* LevelConfigTable::GetLevelInfo(int levelId) const {
    std::optional<size_t> index = InfoIndex(levelId);
    if (!index || *index >= levelInfos.size()) {
        engine::Log::Error("[Level] level " + std::to_string(levelId) + " has no row in the info table (" +
                           std::to_string(levelInfos.size()) + " rows)");
        return nullptr;
    }
    // Points into levelInfos, so it holds only until that vector is changed or the table is
    // destroyed.
    return &levelInfos[*index];
}

}  // namespace Config
