#pragma once
// File operations behind the native-ads log and the download check.
//
// Text written by WriteText (the log lines) is UTF-8. WriteTextAsync writes UTF-16
// little-endian without a byte-order mark, and ProcessReadAsync reads UTF-16LE: a mark at
// the start is skipped, and a file that is not UTF-16LE (an odd size, a broken surrogate)
// is a read error. The file is decoded whole, so no character is split between blocks.
// Every asynchronous operation ends: done, or failed with a logged reason.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/task/task.h"

// InternelSDK (sic, "internal SDK"): the native ads' file operations.
namespace InternelSDK {

struct asyncState {
    bool isDone = false;
    bool state = false;
};

class FileTool {
public:
    static FileTool& Instance();

    // Appends text and a line feed, creating the file. False (logged) when it cannot.
    bool WriteText(const std::filesystem::path& filePath, std::string_view text);
    // Replaces the file with the text as UTF-16LE. The task ends false (logged) on failure.
    engine::Task<bool> WriteTextAsync(std::filesystem::path filePath, std::string text);
    // A missing file: "file not found: <path>" error and the empty text. A read error: none.
    engine::Task<std::optional<std::string>> ProcessReadAsync(std::filesystem::path filePath);

    // Whether the file's size equals the length a GET of the address announces. False at
    // once without a request when the file is missing.
    engine::Task<bool> CheckLoaclFileStateSync(std::filesystem::path filePath, std::string url);
    // The same without waiting: returns false at once and fills state later; isDone becomes
    // true in every case (also for a missing file or a failed request).
    bool CheckLoaclFileState(const std::filesystem::path& filePath, const std::string& url,
                             std::shared_ptr<asyncState> state);

    // Decodes file bytes as ProcessReadAsync does (see above).
    static std::optional<std::string> DecodeText(std::string_view bytes);
    static std::string EncodeUtf16Le(std::string_view utf8);
};

}  // namespace InternelSDK
