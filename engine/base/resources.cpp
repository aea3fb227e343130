/*
 * Turns resource names into files under one root folder and reads them as text or parsed JSON. The
 * root is searched for on first use and then kept, behind a mutex, until it is set or reset. The
 * loading calls check the name before the disk is touched, then try the extensions in the order
 * given, and the first regular file wins.
 */
#include "engine/base/resources.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "engine/base/file_util.h"
#include "engine/base/log.h"

#ifndef BUBBLE_SOURCE_DIR
#define BUBBLE_SOURCE_DIR "."
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ResourceState {
    std::mutex mutex;
    std::optional<fs::path> root;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

fs::path ExecutableDir() {
    char buffer[4096];
    // readlink does not terminate the string, so one byte of the buffer is held back for the zero
    // written below. On failure the result is an empty path, and FindRoot goes straight to the
    // source tree.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return fs::path(buffer).parent_path();
}

fs::path FindRoot() {
    if (const char* env = std::getenv("BUBBLE_RESOURCES"); env && *env) return env;
    std::error_code ec;
    fs::path dir = ExecutableDir();
    if (!dir.empty()) {
        // For /a/b/c/d/game this tries /a/b/c/d/resources, then the same under /a/b/c, /a/b and
        // /a. The parent test ends the climb early at the filesystem root, which is its own
        // parent.
        for (int up = 0; up <= 3; ++up) {
            fs::path candidate = dir / "resources";
            if (fs::is_directory(candidate, ec)) return candidate;
            if (!dir.has_parent_path() || dir.parent_path() == dir) break;
            dir = dir.parent_path();
        }
    }
    return fs::path(BUBBLE_SOURCE_DIR) / "resources";
}

// Candidates for a checked path, in lookup order.
std::optional<fs::path> Locate(std::string_view path, std::initializer_list<std::string_view> extensions) {
    fs::path base = Resources::Root() / fs::path(std::string(path));
    std::error_code ec;
    for (std::string_view ext : extensions) {
        fs::path candidate = base;
        // Appends to the file name with no separator and without replacing an extension: "a.b"
        // becomes "a.b.json".
        candidate += std::string(ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool CheckPath(std::string_view path) {
    if (Resources::IsSafePath(path)) return true;
    Log::Error("[Resources] rejected resource path outside the resources folder: " + std::string(path));
    return false;
}

}  // namespace

fs::path Resources::Root() {
    ResourceState& s = State();
    std::lock_guard lock(s.mutex);
    // The fallback is cached too, so a folder created later goes unnoticed until ResetRoot.
    if (!s.root) s.root = FindRoot();
    return *s.root;
}

void Resources::SetRoot(fs::path root) {
    std::lock_guard lock(State().mutex);
    State().root = std::move(root);
}

void Resources::ResetRoot() {
    std::lock_guard lock(State().mutex);
    State().root.reset();
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    fs::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused even though it would
    // stay inside the root.
    for (const fs::path& part : p) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    if (!CheckPath(path)) return std::nullopt;
    if (auto file = Locate(path, {".json", ".txt", ""})) {
        // A file that exists but cannot be read falls through to the missing-resource log.
        if (auto text = ReadFile(*file)) return text;
    }
    Log::Error("[Resources] missing resource: " + std::string(path));
    return std::nullopt;
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    return JsonParse(*text, "resource " + std::string(path));
}

bool Resources::Exists(std::string_view path) {
    if (!IsSafePath(path)) return false;
    return Locate(path, {".json", ".txt", ""}).has_value();
}

std::optional<fs::path> Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!CheckPath(path)) return std::nullopt;
    return Locate(path, extensions);
}

}  // namespace engine
