#pragma once
// Whole-file reads and crash-safe writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces the file's content so that a crash at any moment leaves either the old or
// the new content: writes "<path>.tmp" in the same folder, flushes and fsyncs it,
// then renames it over the target. Creates the parent folder when missing. On failure
// logs an error, removes the temporary file, leaves the old file untouched and returns false.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

// The whole file as bytes, or nullopt when it cannot be read (no log: callers decide).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
