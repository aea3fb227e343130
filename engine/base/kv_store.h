#pragma once
// The platform's settings store: a small typed map (int, float, string) kept in one file.
//
// The file is JSON with a type tag per value:
//   { "format": 1, "values": { "coins": { "type": "int", "value": 120 }, ... } }
// Save() rewrites it atomically and keeps the file it replaces as "<file>.bak" (itself
// replaced in one rename, so a kill at any moment leaves a backup); nothing is written until
// Save (or Close). A file that cannot be parsed (also one nested too deep) is moved aside to
// "<file>.corrupt-<timestamp>" with a logged error, so the bad file is kept for inspection
// and never overwritten, and the store continues from the backup, else starts empty.
// Reading a key stored with another type returns the default.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One store instance. Thread-safe. Without a file (before Open) it lives in memory only.
class KeyValueFile {
public:
    using Value = std::variant<int, float, std::string>;

    KeyValueFile() = default;
    KeyValueFile(const KeyValueFile&) = delete;
    KeyValueFile& operator=(const KeyValueFile&) = delete;

    // Saves pending changes of the previous file, drops the current values and loads this
    // file (a missing file is an empty store). Values set before any Open are dropped.
    // Returns false when the file existed but could not be loaded (it was moved aside).
    bool Open(const std::filesystem::path& file);
    // Saves pending changes, then forgets the file and all values.
    void Close();
    // Atomic rewrite of the file when something changed. True when the file is up to
    // date (or there is no file); false with a logged error when the write failed.
    bool Save();

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string def = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::vector<std::string> Keys() const;
    // "<file>.bak".
    static std::filesystem::path BackupPath(const std::filesystem::path& file);
    bool IsDirty() const;
    std::optional<std::filesystem::path> File() const;

private:
    void Set(std::string_view key, Value value);

    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> file_;
    bool dirty_ = false;
};

// The process-wide store game code calls. Once opened it also saves itself when the
// application pauses or quits; the frame loop should still Save() at shutdown, after
// components have had their quit notice.
class KeyValueStore {
public:
    static bool Open(std::filesystem::path file);
    static void Close() { Instance().Close(); }
    static bool Save() { return Instance().Save(); }

    static int GetInt(std::string_view key, int def = 0) { return Instance().GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.f) { return Instance().GetFloat(key, def); }
    static std::string GetString(std::string_view key, std::string def = "") {
        return Instance().GetString(key, std::move(def));
    }
    static void SetInt(std::string_view key, int value) { Instance().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Instance().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Instance().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Instance().HasKey(key); }
    static void DeleteKey(std::string_view key) { Instance().DeleteKey(key); }
    static void DeleteAll() { Instance().DeleteAll(); }

    static KeyValueFile& Instance();
};

}  // namespace engine
