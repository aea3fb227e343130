/*
 * Keeps typed settings in a map in memory and moves them to and from a JSON file with a backup
 * beside it. Open reads the file, turns to the backup when the file is unreadable, and swaps the
 * result in. Getters and setters then work on the map alone, and a change marks it dirty. Save
 * turns a dirty map into text, makes the file on disk the backup and then replaces the file. One
 * mutex guards the map, the path and the dirty flag; Save locks it itself, so code holding it must
 * not call Save.
 */
#include "engine/base/kv_store.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Written at the root by Save; ReadStoreFile does not look at it, so raising it alone rejects no
// older file.
constexpr int kFormat = 1;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

// Keeps the unreadable file for inspection; the store never writes over it.
bool MoveAside(const fs::path& file, const std::string& reason) {
    fs::path aside = file;
    aside += ".corrupt-" + Timestamp();
    // The stamp counts whole seconds, so a second move within one second finds its name taken and
    // gets "-1", a third "-2".
    for (int i = 1; fs::exists(aside); ++i) {
        aside = file;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(i);
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        // When the rename fails a copy will do: the original stays in place, and a later save may
        // replace it because its contents are kept under the new name.
        fs::copy_file(file, aside, ec);
    }
    if (ec) {
        Log::Error("[KeyValueStore] " + file.string() + " is unreadable (" + reason +
                   ") and could not be moved aside (" + ec.message() + "); changes will not be saved");
        return false;
    }
    Log::Error("[KeyValueStore] " + file.string() + " is unreadable (" + reason + "); moved to " + aside.string());
    return true;
}

// The double whose shortest text is the float's shortest text, so 0.1f is written as
// 0.1 rather than 0.10000000149011612, and still reads back as the same float.
double ShortestDouble(float value) {
    // JSON has no form for infinity or NaN, so these are stored as 0.
    if (!std::isfinite(value)) return 0.0;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return static_cast<double>(value);
    double d = static_cast<double>(value);
    std::from_chars(buffer, end, d);
    // Parsing the text as a double and narrowing it can round differently from the original float;
    // in that case the plain widening, which is exact, is used.
    return static_cast<float>(d) == value ? d : static_cast<double>(value);
}

}  // namespace

namespace {

using Values = std::map<std::string, KeyValueFile::Value, std::less<>>;

// The values of a store file; false with the reason when the file as a whole is unreadable.
// Single malformed entries are skipped with a warning.
bool ReadStoreFile(const fs::path& file, Values& loaded, std::string& problem) {
    std::optional<std::string> text = ReadFile(file);
    std::optional<Json> root;
    if (!text) {
        problem = "cannot read";
        return false;
    }
    root = JsonParseQuiet(*text, &problem);
    if (!root) return false;
    const Json* values = nullptr;
    if (root->is_object()) {
        auto it = root->find("values");
        if (it != root->end() && it->is_object()) values = &*it;
    }
    if (!values) {
        problem = "no \"values\" object";
        return false;
    }
    // Nothing goes into loaded before the checks above have passed. From here the result is true
    // even if every entry is skipped, so bad entries alone never make Open turn to the backup.
    for (auto it = values->begin(); it != values->end(); ++it) {
        const Json& entry = it.value();
        std::string type;
        if (entry.is_object()) JsonRead(entry, "type", type);
        auto v = entry.is_object() ? entry.find("value") : entry.end();
        bool good = v != entry.end();
        if (good && type == "int" && v->is_number_integer()) {
            int n = 0;
            // A number JsonGet refuses is skipped as malformed rather than stored.
            good = JsonGet(*v, n);
            if (good) loaded[it.key()] = n;
        } else if (good && type == "float" && v->is_number()) {
            // is_number also accepts whole numbers, so a float entry edited by hand to 2 loads as
            // 2.0.
            loaded[it.key()] = v->get<float>();
        } else if (good && type == "string" && v->is_string()) {
            loaded[it.key()] = v->get<std::string>();
        } else {
            good = false;
        }
        if (!good) Log::Warning("[KeyValueStore] skipped malformed entry \"" + it.key() + "\"");
    }
    return true;
}

// Makes the current file the backup in one rename, so a backup exists at every moment once
// there has been one. The write of the store goes ahead whatever happens here.
bool RefreshBackup(const fs::path& file) {
    using Kind = WriteFaults::Kind;
    std::error_code ec;
    // Before the first save there is no file to keep, and that is no failure.
    if (!fs::is_regular_file(file, ec)) return true;
    std::optional<Kind> fault = WriteFaults::Step();
    // False makes Save stop before it writes and stay dirty. Any other fault costs only the
    // backup.
    if (fault == Kind::Kill) return false;
    const fs::path backup = KeyValueFile::BackupPath(file);
    const fs::path temp = UniqueSiblingName(backup, ".tmp");
    if (!fault) {
        // The link shares its contents with the file, so the write that follows must replace the
        // file, not write into it, or the backup would change too.
        fs::create_hard_link(file, temp, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(file, temp, fs::copy_options::none, ec);
        }
    }
    if (!fault && !ec) {
        fault = WriteFaults::Step();
        if (fault == Kind::Kill) return false;
        if (!fault) fs::rename(temp, backup, ec);
    }
    if (fault || ec) Log::Warning("[KeyValueStore] could not keep a backup of " + file.string());
    // Also when the backup already was this file: a rename between two links of one file
    // does nothing and leaves the temporary name behind.
    fs::remove(temp, ec);
    return true;
}

}  // namespace

fs::path KeyValueFile::BackupPath(const fs::path& file) {
    fs::path backup = file;
    backup += ".bak";
    return backup;
}

bool KeyValueFile::Open(const fs::path& file) {
    // Must come before the lock below, since Save takes the same mutex.
    Save();  // pending changes of the file open so far
    // A process killed between the link and the rename in RefreshBackup leaves its temporary file
    // beside the backup.
    RemoveStaleTemporaries(BackupPath(file));
    Values loaded;
    bool ok = true;
    bool attach = true;
    bool restored = false;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::string problem;
        if (!ReadStoreFile(file, loaded, problem)) {
            // Without the move aside the next save would replace the player's file.
            attach = MoveAside(file, problem);
            loaded.clear();
            ok = false;
            const fs::path backup = BackupPath(file);
            std::string backupProblem;
            if (attach && fs::exists(backup, ec)) {
                if (ReadStoreFile(backup, loaded, backupProblem)) {
                    Log::Warning("[KeyValueStore] continuing from the backup " + backup.string());
                    restored = true;
                } else {
                    loaded.clear();
                }
            }
            if (attach && !restored) Log::Error("[KeyValueStore] no readable backup of " + file.string() + "; starting empty");
        }
    }
    std::lock_guard lock(mutex_);
    values_ = std::move(loaded);
    // Without a path Save has nothing to write, so the store works in memory and the file that
    // could not be moved stays untouched.
    if (attach) {
        file_ = file;
    } else {
        file_.reset();
    }
    dirty_ = restored;  // the backup's values go back to the main file at the next save
    // Also false when the backup was loaded, so false does not mean the store is empty.
    return ok;
}

void KeyValueFile::Close() {
    Save();
    std::lock_guard lock(mutex_);
    values_.clear();
    file_.reset();
    dirty_ = false;
}

// Builds the text under the lock and writes it after letting go, so getters and setters on other
// threads do not wait for the disk.
bool KeyValueFile::Save() {
    std::string text;
    fs::path file;
    {
        std::lock_guard lock(mutex_);
        if (!file_ || !dirty_) return true;
        Json values = Json::object();
        for (const auto& [key, value] : values_) {
            Json entry = Json::object();
            if (const int* i = std::get_if<int>(&value)) {
                entry["type"] = "int";
                entry["value"] = *i;
            } else if (const float* f = std::get_if<float>(&value)) {
                entry["type"] = "float";
                entry["value"] = ShortestDouble(*f);
            } else {
                // Takes whatever is neither int nor float; a fourth type in Value needs its own
                // branch, or std::get throws here.
                entry["type"] = "string";
                entry["value"] = std::get<std::string>(value);
            }
            values[key] = std::move(entry);
        }
        Json root = Json::object();
        root["format"] = kFormat;
        root["values"] = std::move(values);
        text = JsonDump(root);
        text += '\n';
        file = *file_;
        // Cleared together with taking the text: a Set during the write marks the store dirty
        // again and reaches the next Save. Clearing it after the write would lose that change.
        dirty_ = false;
    }
    if (!RefreshBackup(file) || !WriteFileAtomic(file, text)) {
        std::lock_guard lock(mutex_);
        dirty_ = true;  // try again on the next Save
        return false;
    }
    return true;
}

int KeyValueFile::GetInt(std::string_view key, int def) const {
    std::lock_guard lock(mutex_);
    // The map compares with std::less<>, so a string_view is looked up without building a
    // std::string.
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

// Numbers are not converted: a key set with SetInt to 3 gives def here, not 3.0.
float KeyValueFile::GetFloat(std::string_view key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string KeyValueFile::GetString(std::string_view key, std::string def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

// Replaces the type along with the value, and marks the store dirty even when the value is the
// same.
void KeyValueFile::Set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

void KeyValueFile::SetInt(std::string_view key, int value) { Set(key, value); }
void KeyValueFile::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueFile::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// True for a value of any type, so GetInt can still return its default for a key found here.
bool KeyValueFile::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void KeyValueFile::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // Deleting an absent key changes nothing, so it must not cause a rewrite of the file.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void KeyValueFile::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// A copy in the map's byte order, so "Zebra" comes before "apple"; later changes to the store do
// not affect it.
std::vector<std::string> KeyValueFile::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

bool KeyValueFile::IsDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

std::optional<fs::path> KeyValueFile::File() const {
    std::lock_guard lock(mutex_);
    return file_;
}

bool KeyValueStore::Open(std::filesystem::path file) {
    // Mobile players leave by pausing; what they did before must be on disk by then.
    static const ListenerId token = Application::AddNoticeListener([](AppNotice notice, bool value) {
        // Pause with value false does not save; Quit saves whatever the value.
        if ((notice == AppNotice::Pause && value) || notice == AppNotice::Quit) Instance().Save();
    });
    (void)token;
    return Instance().Open(file);
}

KeyValueFile& KeyValueStore::Instance() {
    // Built at first use, once even if several threads get here together.
    static KeyValueFile store;
    return store;
}

}  // namespace engine
