#pragma once
// Whole-file reads and crash-safe writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces the file's content so that a crash at any moment leaves either the old or
// the new content: writes a temporary file of a name no other write uses
// ("<path>.tmp-<process>-<n>") in the same folder, flushes and fsyncs it, then renames it
// over the target. Temporary files that an interrupted write left behind are removed; a
// folder or link in the way of a temporary name is skipped. Creates the parent folder when
// missing. On failure logs an error, removes the temporary file, leaves the old file
// untouched and returns false.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

// Removes the regular files "<path>.tmp" and "<path>.tmp-*" that interrupted writes left.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// A fresh name beside path that nothing uses yet: "<path><tag>-<process>-<n>".
std::filesystem::path UniqueSiblingName(const std::filesystem::path& path, std::string_view tag);

// Faults injected into the crash-safe writers, for tests. Every step of a write (creating,
// filling, syncing and renaming its temporary file, and the steps of callers that keep
// backups) asks Step() first. Once armed, the n-th step from then on either fails as an I/O
// error would (the writer cleans up and reports the failure) or stops dead as if the process
// had been killed there (nothing is cleaned up, the call returns false). Disarmed after firing.
class WriteFaults {
public:
    enum class Kind { Fail, Kill };
    static void Arm(int step, Kind kind);
    static void Disarm();
    // The fault to act on at this step, if one fires here.
    static std::optional<Kind> Step();
    // Steps counted since the last Arm or Disarm.
    static int StepsTaken();
};

// The whole file as bytes, or nullopt when it cannot be read (no log: callers decide).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
