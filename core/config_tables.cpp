/*
 * Provides the shared first step of table loading, reading a resource and parsing it as JSON, plus
 * the record methods that do more than plain field reads. A missing resource and invalid JSON each
 * log their own reason, and both end in nullopt.
 */
#include "core/config_tables.h"

#include <algorithm>

#include "core/level_config_table.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace Config {

using engine::Json;

void LogTableError(std::string_view resource, std::string_view why) {
    engine::Log::Error("[Config] failed to load table " + std::string(resource) + ": " + std::string(why));
}

std::optional<Json> LoadTableJson(std::string_view resource) {
    std::optional<std::string> text = engine::Resources::LoadText(resource);
    if (!text) {
        LogTableError(resource, "missing resource");
        return std::nullopt;
    }
    std::optional<Json> json = engine::JsonParse(*text, resource);
    if (!json) LogTableError(resource, "not valid JSON");
    return json;
}

void PlantConfig::FromJson(const Json& json) {
    engine::JsonReadFields(json, *this);
    for (PlantLevelData& row : level_config) {
        // Runs after the field reads so that it sees the loaded values. A count of -3 becomes 0
        // with a warning, while one already in range passes silently.
        const int bubbles = std::clamp(row.bubbles, 0, LevelInfo::kMaxBubbles);
        if (bubbles == row.bubbles) continue;
        engine::Log::Warning("[Config] PlantConfig level " + std::to_string(row.id) + ": \"bubbles\" " +
                             std::to_string(row.bubbles) + " is out of range; using " + std::to_string(bubbles));
        row.bubbles = bubbles;
    }
}

std::pair<int, int> RewardData::Slot(int index) const {
    switch (index) {
        case 1: return {reward1, number1};
        case 2: return {reward2, number2};
        case 3: return {reward3, number3};
        case 4: return {reward4, number4};
        case 5: return {reward5, number5};
        // Reads as an empty slot, so a caller may loop past 5 without a separate check.
        default: return {0, 0};
    }
}

void RewardData::SetSlot(int index, int code, int amount) {
    switch (index) {
        case 1: reward1 = code; number1 = amount; break;
        case 2: reward2 = code; number2 = amount; break;
        case 3: reward3 = code; number3 = amount; break;
        case 4: reward4 = code; number4 = amount; break;
        case 5: reward5 = code; number5 = amount; break;
        // An index outside 1 to 5 leaves the row unchanged, and nothing is logged.
        default: break;
    }
}

}  // namespace Config
