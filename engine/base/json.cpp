/*
 * Turns JSON trees into text and text into trees. Both parsers first run the JsonNestingDepth
 * scan, which builds nothing, and only then let nlohmann parse, turning its exceptions into
 * nullopt. They differ in where the reason goes: to the log or to the caller's string.
 */
#include "engine/base/json.h"

#include <string>

#include "engine/base/log.h"

namespace engine {

std::string JsonDump(const Json& value) {
    // Replace invalid UTF-8 rather than throw: a dump must never take the game down.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// An indent of -1 selects the one-line form; invalid UTF-8 is replaced here too.
std::string JsonDumpCompact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Bracket kinds are not matched, since malformed text is left for the parser to reject. {"a":[1]}
// gives 2.
int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // With a limit of 128 the scan ends at the 129th open bracket and returns 129,
                    // enough for the callers' test.
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                // Stray closers stop at zero, so they cannot hide later nesting: ]][[ still counts
                // 2.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::optional<Json> JsonParse(std::string_view text, std::string_view what, int maxDepth) {
    // Checked before parsing: building and freeing a tree that deep is itself the danger.
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        Log::Error("[Json] failed to parse " + std::string(what) + ": nested deeper than " +
                   std::to_string(maxDepth) + " levels");
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Log::Error("[Json] failed to parse " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

std::optional<Json> JsonParseQuiet(std::string_view text, std::string* why, int maxDepth) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        if (why) *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Where it broke, never what was read there.
        if (why) *why = "not JSON (at byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double, such as 1e999, lands here; nlohmann's message would
        // quote it, so it is not passed on.
        if (why) *why = "not JSON";
    }
    return std::nullopt;
}

}  // namespace engine
