#include "core/level_config_table.h"

#include <algorithm>
#include <cstdio>

#include "core/constant.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace Config {

using engine::Json;
using engine::JsonRead;
using engine::JsonWrite;

namespace {

constexpr int kWideRow = 11;
constexpr int kNarrowRow = 10;

bool IsKindCode(int code) {
    return (code >= 1 && code <= 8) || (code >= 11 && code <= 18) || (code >= 20 && code <= 22) ||
           (code >= 51 && code <= 64) || (code >= 80 && code <= 86);
}

bool IsItemCode(int code) { return code >= 7000 && code <= 7004; }

// Reads a JSON integer that fits an int; false for anything else.
bool ReadInt(const Json& value, int& out) { return value.is_number_integer() && engine::JsonGet(value, out); }

}  // namespace

Json LevelStr::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "level", level);
    JsonWrite(j, "levelData", levelData);
    JsonWrite(j, "handOrder", handOrder);
    JsonWrite(j, "mode", mode);
    return j;
}

Json LevelInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "bg", bg);
    JsonWrite(j, "logic", logic);
    JsonWrite(j, "bubbles", bubbles);
    JsonWrite(j, "score1", score1);
    JsonWrite(j, "score2", score2);
    JsonWrite(j, "score3", score3);
    JsonWrite(j, "reward0", reward0);
    JsonWrite(j, "num0", num0);
    JsonWrite(j, "reward1", reward1);
    JsonWrite(j, "num1", num1);
    JsonWrite(j, "reward2", reward2);
    JsonWrite(j, "num2", num2);
    JsonWrite(j, "reward3", reward3);
    JsonWrite(j, "num3", num3);
    return j;
}

void LevelInfo::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "bg", bg);
    JsonRead(j, "logic", logic);
    JsonRead(j, "bubbles", bubbles);
    JsonRead(j, "score1", score1);
    JsonRead(j, "score2", score2);
    JsonRead(j, "score3", score3);
    JsonRead(j, "reward0", reward0);
    JsonRead(j, "num0", num0);
    JsonRead(j, "reward1", reward1);
    JsonRead(j, "num1", num1);
    JsonRead(j, "reward2", reward2);
    JsonRead(j, "num2", num2);
    JsonRead(j, "reward3", reward3);
    JsonRead(j, "num3", num3);
}

std::string LevelConfigTable::LevelPath(int level, int gameMode) {
    std::string_view prefix = Common::Constant::ConfigPath::LevelConfigPath;
    switch (gameMode) {
        case 3: prefix = Common::Constant::ConfigPath::ChallengeLevelConfigPath; break;
        case 4:
            prefix = Common::Constant::ConfigPath::PlantLevelConfigPath;
            level = std::clamp(level, 1, Common::Constant::GamePlayConfig::MaxPlantLevel);
            break;
        case 5: prefix = Common::Constant::ConfigPath::WowChallengeLevelsConfigPath; break;
        default: break;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%04d", level);
    return std::string(prefix) + number;
}

std::string LevelConfigTable::CheckCellCode(int code) {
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

    LevelStr result;
    auto level = json->find("level");
    if (level == json->end() || !ReadInt(*level, result.level)) return fail("\"level\" must be an integer");
    auto mode = json->find("mode");
    if (mode == json->end() || !ReadInt(*mode, result.mode)) return fail("\"mode\" must be an integer");
    if (result.mode < 0 || result.mode > 5) return fail("\"mode\" " + std::to_string(result.mode) + " is no game mode");

    auto rows = json->find("levelData");
    if (rows == json->end() || !rows->is_array() || rows->empty())
        return fail("\"levelData\" must be a non-empty array of rows");
    for (size_t r = 0; r < rows->size(); ++r) {
        const Json& row = (*rows)[r];
        if (!row.is_array()) return fail("row " + std::to_string(r) + " is not an array");
        size_t width = (r % 2 == 0) ? kWideRow : kNarrowRow;
        if (row.size() != width)
            return fail("row " + std::to_string(r) + " has " + std::to_string(row.size()) + " cells, expected " +
                        std::to_string(width));
        std::vector<int> cells;
        cells.reserve(width);
        for (size_t c = 0; c < row.size(); ++c) {
            int code = 0;
            if (!ReadInt(row[c], code))
                return fail("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") is not an integer");
            if (std::string why = CheckCellCode(code); !why.empty())
                return fail("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") code " +
                            std::to_string(code) + ": " + why);
            cells.push_back(code);
        }
        result.levelData.push_back(std::move(cells));
    }

    auto hand = json->find("handOrder");
    if (hand != json->end() && !hand->is_null()) {
        if (!hand->is_array()) return fail("\"handOrder\" must be an array");
        for (const Json& value : *hand) {
            int type = 0;
            if (!ReadInt(value, type) || !(IsKindCode(type) || IsItemCode(type)))
                return fail("\"handOrder\" holds " + value.dump() + ", which is no bubble kind");
            result.handOrder.push_back(type);
        }
    }
    return result;
}

std::optional<LevelStr> LevelConfigTable::GetLevelData(int level, int gameMode) {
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
    if (text && !lastText.empty() && *text == lastText) return lastInfos;
    std::optional<Json> json;
    if (text) json = engine::JsonParse(*text, "resource " + std::string(name));
    if (!json || !json->is_array()) {
        engine::Log::Error("[Level] the info table " + std::string(name) + " is missing or not a JSON array");
        return std::nullopt;
    }
    std::vector<LevelInfo> infos;
    infos.reserve(json->size());
    for (const Json& row : *json) {
        LevelInfo info;
        info.FromJson(row);
        infos.push_back(std::move(info));
    }
    lastText = std::move(*text);
    lastInfos = infos;
    return infos;
}

std::optional<size_t> LevelConfigTable::InfoIndex(int levelId) {
    if (levelId < 1) return std::nullopt;
    return static_cast<size_t>(levelId > 10000 ? levelId - 10001 : levelId - 1);
}

void LevelConfigTable::Fail(std::string message) {
    engine::Log::Error("[Level] " + message);
    if (error_.empty()) error_ = std::move(message);
}

LevelConfigTable::LevelConfigTable(int levelId, int gameMode) {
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
        error_ = "level " + std::to_string(levelId) + " (" + LevelPath(levelId, gameMode) + ") could not be loaded";
        return;
    }
    level = Level(levelStr->level, levelStr->levelData, levelStr->handOrder, levelStr->mode);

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
    return &levelInfos[*index];
}

}  // namespace Config
