#include "engine/base/json.h"

#include <string>

#include "engine/base/log.h"

namespace engine {

std::string JsonDump(const Json& value) {
    // Replace invalid UTF-8 rather than throw: a dump must never take the game down.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string JsonDumpCompact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> JsonParse(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Log::Error("[Json] failed to parse " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace engine
