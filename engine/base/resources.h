#pragma once
// Read-only game data under the resources folder, addressed by path without extension
// ("levels/level_001", "config/shop"). A missing resource is a logged failure, never a crash.
//
// Paths are relative to the root and may not leave it: an absolute path or a ".." part
// is rejected with a logged error.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace engine {

class Resources {
public:
    // SetRoot, else $BUBBLE_RESOURCES, else "resources" next to the executable or up to
    // three folders above it, else the source tree's "resources".
    static std::filesystem::path Root();
    static void SetRoot(std::filesystem::path root);
    // Forgets SetRoot so the search above runs again (tests).
    static void ResetRoot();

    // Tries "<path>.json", "<path>.txt", then the path as given. Missing: logs
    // "[Resources] missing resource: <path>" and returns nullopt.
    static std::optional<std::string> LoadText(std::string_view path);
    // LoadText then JsonParse; a parse failure is logged by JsonParse.
    static std::optional<Json> LoadJson(std::string_view path);
    // Whether LoadText would find the path. Never logs.
    static bool Exists(std::string_view path);
    // The first existing "<path><ext>" for the extensions in order ("" for the path as
    // given), or nullopt without a log. Extensions include the dot: {".png"}.
    static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions);
    // False for absolute paths and paths with "..": the check behind every lookup.
    static bool IsSafePath(std::string_view path);
};

}  // namespace engine
