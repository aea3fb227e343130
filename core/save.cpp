/*
 * Turns the saved game into JSON text and back, and carries the player's progress over unreadable
 * files and failed writes. Text read goes through Parse and ParseValue, which list the fields that
 * could not be taken and pass the record to SanitizeReadValues. LoadSaveData looks first at
 * progress held in memory, then at the main file, then at the backup. WriteData makes the current
 * file the backup before replacing it, and when that fails it parks the record behind Unwritten,
 * where the next load finds it.
 */
#include "core/save.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/ad_service.h"
#include "core/constant.h"
#include "core/counters.h"
#include "core/save_notifier.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"

namespace Common {

namespace fs = std::filesystem;
using engine::Json;
using engine::JsonRead;
using engine::JsonWrite;

namespace {

// The value at a field path such as "levelData[2].starCount", as short JSON text.
std::string ValueText(const Json& root, std::string_view path) {
    // Takes one step per pass: "[n]" indexes an array, and other text up to the next '.' or '[' is
    // an object key. "levelData[2].starCount" needs three passes: key levelData, index 2, key
    // starCount. A step that does not fit the JSON sets the pointer to null, which ends the walk
    // and gives "?".
    const Json* at = &root;
    size_t i = 0;
    while (at && i < path.size()) {
        if (path[i] == '.') ++i;
        if (path[i] == '[') {
            size_t close = path.find(']', i);
            size_t index = std::stoul(std::string(path.substr(i + 1, close - i - 1)));
            at = at->is_array() && index < at->size() ? &(*at)[index] : nullptr;
            i = close + 1;
        } else {
            size_t stop = path.find_first_of(".[", i);
            std::string key(path.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i));
            auto it = at->is_object() ? at->find(key) : at->end();
            at = at->is_object() && it != at->end() ? &*it : nullptr;
            i = stop == std::string_view::npos ? path.size() : stop;
        }
    }
    if (!at) return "?";
    std::string text = engine::JsonDumpCompact(*at);
    // 37 bytes plus three dots keep the shown value within 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

bool Save::IsKeyField(std::string_view path) {
    // A key matches alone or when '[' or '.' follows, so "levelData[2].starCount" is a key field
    // and "coinBonus" would not be. Because the exact match is tested first, a path that still
    // starts with the key is longer than it, and path[key.size()] is in range.
    for (std::string_view key : {"coin", "curLevelId", "levelData"}) {
        if (path == key) return true;
        if (path.starts_with(key) && (path[key.size()] == '[' || path[key.size()] == '.')) return true;
    }
    return false;
}

bool Save::Parsed::KeyFieldsReadable() const {
    // Also true for a result without a record, whose list is empty, so callers have to test save
    // as well.
    return std::none_of(unreadableFields.begin(), unreadableFields.end(), &Save::IsKeyField);
}

Save::Parsed Save::Parse(std::string_view text, std::string_view what) {
    std::optional<Json> json = engine::JsonParse(text, what);
    if (!json) return {};
    return ParseValue(*json, what);
}

Save::Parsed Save::ParseValue(const Json& json, std::string_view what) {
    Parsed parsed;
    if (!json.is_object()) {
        engine::Log::Error("[Save] " + std::string(what) + " is not a JSON object");
        return parsed;
    }
    Save save;
    // Reading goes over a default-constructed Save, which is why a field that is missing or
    // unreadable ends up with the new-player value.
    parsed.unreadableFields = engine::JsonReadFields(json, save);
    constexpr size_t kLoggedFields = 20;  // a hostile record may hold millions
    for (size_t i = 0; i < parsed.unreadableFields.size() && i < kLoggedFields; ++i) {
        const std::string& field = parsed.unreadableFields[i];
        engine::Log::Error("[Save] " + std::string(what) + ": \"" + field + "\" has a value of the wrong type or out of range (" +
                           ValueText(json, field) + "); " +
                           (IsKeyField(field) ? "the file cannot be used as it is" : "keeping the new-player value"));
    }
    // With 25 unreadable fields the loop logs 20 of them and this line reports the other 5.
    if (parsed.unreadableFields.size() > kLoggedFields) {
        engine::Log::Error("[Save] " + std::string(what) + ": " +
                           std::to_string(parsed.unreadableFields.size() - kLoggedFields) + " more unreadable fields");
    }
    // Runs even when a key field was unreadable, since LoadSaveData may still continue from such a
    // record when it finds no readable backup.
    parsed.corrected = save.SanitizeReadValues(what);
    parsed.save = std::move(save);
    return parsed;
}

std::optional<Save> Save::FromText(std::string_view text, std::string_view what) {
    Parsed parsed = Parse(text, what);
    if (!parsed.save || !parsed.KeyFieldsReadable()) return std::nullopt;
    // A member of a local variable is not moved implicitly on return; without std::move the whole
    // record would be copied.
    return std::move(parsed.save);
}

namespace {

// Logs the changes one sanitising pass makes to a read record.
class Fixes {
public:
    explicit Fixes(std::string_view what) : what_(what) {}

    template <class T, class L, class H>
    void Clamp(std::string_view field, T& value, L low, H high) {
        // Both limits are converted to T first, so int limits also work for the int64_t ready
        // times. std::clamp requires low to be no greater than high.
        const T clamped = std::clamp<T>(value, static_cast<T>(low), static_cast<T>(high));
        if (clamped == value) return;
        ++changes_;
        engine::Log::Warning("[Save] " + what_ + ": \"" + std::string(field) + "\" " + std::to_string(value) +
                             " is out of range; using " + std::to_string(clamped));
        value = clamped;
    }
    // For the fields of list entries: one line per field however many entries change.
    template <class T, class L, class H>
    void ClampEach(std::string_view field, T& value, L low, H high) {
        const T clamped = std::clamp<T>(value, static_cast<T>(low), static_cast<T>(high));
        if (clamped == value) return;
        Note(std::string(field) + " out of range; clamped", std::to_string(value) + " -> " + std::to_string(clamped));
        value = clamped;
    }
    // Counts a change to list entries under its reason, with the first case as the example.
    void Note(const std::string& reason, const std::string& example) {
        ++changes_;
        // Searched by the reason text. Reasons name a field or a limit but no value of the entry,
        // so the list stays short even when thousands of entries change.
        for (Tally& tally : tallies_) {
            if (tally.reason == reason) {
                ++tally.count;
                return;
            }
        }
        tallies_.push_back({reason, example, 1});
    }
    // Totals are known only when the pass is over, so the tallies are logged when the object goes
    // out of scope. In SanitizeReadValues that is after Any has supplied the return value.
    ~Fixes() {
        for (const Tally& tally : tallies_) {
            engine::Log::Warning("[Save] " + what_ + ": " + tally.reason + ": " + std::to_string(tally.count) +
                                 (tally.count == 1 ? " entry" : " entries") + " (first: " + tally.example + ")");
        }
    }
    bool Any() const { return changes_ > 0; }
    // A copy would log the same tallies again from its own destructor.
    Fixes(const Fixes&) = delete;
    Fixes& operator=(const Fixes&) = delete;

private:
    struct Tally {
        std::string reason;
        std::string example;
        long long count = 0;
    };
    std::string what_;
    std::vector<Tally> tallies_;
    long long changes_ = 0;
};

template <class T, class Drop>
void DropWhere(std::vector<T>& list, Drop drop) {
    // remove_if calls drop exactly once per entry, which matters because the callers count their
    // drops inside it. Kept entries stay in their order.
    list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
}

}  // namespace

bool Save::SanitizeReadValues(std::string_view what) {
    constexpr int kMaxLevel = Constant::GamePlayConfig::MaxLevel;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    Fixes fix(what);

    fix.Clamp("coin", coin, 0, kIntMax);
    // Has to come before the levelData pass below, which compares entries with the corrected
    // value.
    fix.Clamp("curLevelId", curLevelId, 1, kMaxLevel);
    fix.Clamp("rocketItemCount", rocketItemCount, 0, kIntMax);
    fix.Clamp("lightningCount", lightningCount, 0, kIntMax);
    fix.Clamp("laserCount", laserCount, 0, kIntMax);
    fix.Clamp("universalColorCount", universalColorCount, 0, kIntMax);
    fix.Clamp("laserAssitCount", laserAssitCount, 0, kIntMax);
    fix.Clamp("roketAssistCount", roketAssistCount, 0, kIntMax);
    fix.Clamp("addBallCount", addBallCount, 0, kIntMax);
    // Every star stage asks for at least one more star, so no claimed stage lies beyond this.
    fix.Clamp("receivedStageRewardsIndex", receivedStageRewardsIndex, 0, 3 * kMaxLevel);
    fix.Clamp("curPlantLevelId", curPlantLevelId, 1, kIntMax);
    fix.Clamp("plantExp", plantExp, 0, kIntMax);
    fix.Clamp("plantStoreWater", plantStoreWater, 0, kIntMax);
    fix.Clamp("health", health, 0, Constant::GamePlayConfig::MaxHealth);

    GuardBubblePlanetInfo& planet = guardBubblePlanetInfo;
    fix.Clamp("guardBubblePlanetInfo.wrench", planet.wrench, 0, kIntMax);
    // Three stars for each level is the most that can be won, in line with the 0..3 limit on
    // starCount below.
    fix.Clamp("guardBubblePlanetInfo.star", planet.star, 0, 3 * kMaxLevel);
    fix.Clamp("guardBubblePlanetInfo.alienLevel", planet.alienLevel, 0, kIntMax);
    fix.Clamp("guardBubblePlanetInfo.alienCurrentHP", planet.alienCurrentHP, 0, kIntMax);
    // Ready times are 64-bit ticks, so their upper limit is the last date that can be represented,
    // not the largest int.
    constexpr int64_t kMaxTicks = engine::DateTime::kMaxTicks;
    constexpr int kMaxGeneratorLevel = 5;  // built at level 1, upgraded four times
    fix.Clamp("guardBubblePlanetInfo.rocketGeneratorLevel", planet.rocketGeneratorLevel, 0, kMaxGeneratorLevel);
    fix.Clamp("guardBubblePlanetInfo.rocketReadyTime", planet.rocketReadyTime, 0, kMaxTicks);
    fix.Clamp("guardBubblePlanetInfo.lightningGeneratorLevel", planet.lightningGeneratorLevel, 0, kMaxGeneratorLevel);
    fix.Clamp("guardBubblePlanetInfo.lightningReadyTime", planet.lightningReadyTime, 0, kMaxTicks);
    fix.Clamp("guardBubblePlanetInfo.laserGeneratorLevel", planet.laserGeneratorLevel, 0, kMaxGeneratorLevel);
    fix.Clamp("guardBubblePlanetInfo.laserReadyTime", planet.laserReadyTime, 0, kMaxTicks);
    fix.Clamp("guardBubblePlanetInfo.colorBallGeneratorLevel", planet.colorBallGeneratorLevel, 0, kMaxGeneratorLevel);
    fix.Clamp("guardBubblePlanetInfo.colorBallReadyTime", planet.colorBallReadyTime, 0, kMaxTicks);

    // Won levels: the game adds a level when it is passed, so every entry lies before the current
    // level, except the last level, which stays current once won.
    {
        // A slot of -1 means the level has not been kept yet. The extra element lets the id itself
        // be the index. With a current level above 4, the entries level 3 with 1 star, level 4,
        // level 3 with 3 stars become level 3 with 3 stars, then level 4.
        std::vector<int> firstAt(kMaxLevel + 1, -1);  // index in the kept list, by level id
        std::vector<LevelData> kept;
        // At most one entry per level id is kept, so the reservation is capped however long the
        // list in the file is.
        kept.reserve(std::min<size_t>(levelData.size(), kMaxLevel));
        for (LevelData& entry : levelData) {
            const std::string example = "level " + std::to_string(entry.levelId);
            if (entry.levelId < 1 || entry.levelId > kMaxLevel) {
                fix.Note("levelData ids outside 1.." + std::to_string(kMaxLevel) + " dropped", example);
                continue;
            }
            // While curLevelId is 5 and not the last level, an entry for level 4 stays and one for
            // level 5 is dropped.
            if (entry.levelId >= curLevelId && !(entry.levelId == kMaxLevel && curLevelId == kMaxLevel)) {
                fix.Note("levelData at or after the current level " + std::to_string(curLevelId) + " dropped", example);
                continue;
            }
            // Clamped before merging, so a stored 9 competes as 3 and cannot carry an impossible
            // count into the kept entry.
            fix.ClampEach("levelData starCount", entry.starCount, 0, 3);
            // The range test above makes this index valid. It is a reference, so assigning to it
            // below records the slot for later repeats.
            int& at = firstAt[static_cast<size_t>(entry.levelId)];
            if (at >= 0) {
                fix.Note("levelData ids listed again merged into their first entry", example);
                LevelData& first = kept[static_cast<size_t>(at)];
                first.starCount = std::max(first.starCount, entry.starCount);
                continue;
            }
            // Taken before push_back, so it is the index the new entry is about to get.
            at = static_cast<int>(kept.size());
            kept.push_back(entry);
        }
        levelData = std::move(kept);
    }

    DropWhere(bagItems, [&](const BagItemData& item) {
        const std::string example = "id " + std::to_string(item.id) + " type " + std::to_string(item.itemType) +
                                    " count " + std::to_string(item.number);
        // The type is tested first; a stack that also has a bad count is therefore reported once,
        // under its type.
        if (item.itemType != BagItemData::kSeed && item.itemType != BagItemData::kFertilizer) {
            fix.Note("bagItems of an unknown type dropped", example);
            return true;
        }
        if (item.number <= 0) {
            fix.Note("bagItems with a count of 0 or less dropped", example);
            return true;
        }
        return false;
    });

    DropWhere(plantingList, [&](const PlantingData& pot) {
        // Returning early keeps the example text from being built for pots that stay.
        if (pot.flowerState >= 0 && pot.flowerState <= 3) return false;
        fix.Note("plantingList states outside 0..3 dropped",
                 "pot " + std::to_string(pot.id) + " state " + std::to_string(pot.flowerState));
        return true;
    });
    for (PlantingData& pot : plantingList) {
        // Runs after the drop above, so a removed pot is not reported a second time for its date.
        // A null time is valid and stays as it is.
        if (!pot.plantingTime || engine::DateTime::Parse(*pot.plantingTime)) continue;
        // The excerpt is taken before reset destroys the text, and is cut so that a long value
        // cannot flood the log.
        std::string shown = pot.plantingTime->substr(0, 40);
        fix.Note("plantingList times that are not dates cleared", "pot " + std::to_string(pot.id) + " '" + shown + "'");
        pot.plantingTime.reset();
    }

    // Entries of the remaining lists are not dropped; their counts are corrected and their ids or
    // types stay as read.
    for (ShopInfo& info : todayShopInfoList) fix.ClampEach("todayShopInfoList purchasesTimes", info.purchasesTimes, 0, kIntMax);
    for (GardenGuideInfo& info : gardenGuideList) fix.ClampEach("gardenGuideList owendNumber", info.owendNumber, 0, kIntMax);
    for (DailyTaskInfo& info : dailyTaskInfoList) {
        fix.ClampEach("dailyTaskInfoList taskProgress", info.taskProgress, 0, kIntMax);
        fix.ClampEach("dailyTaskInfoList isClaim", info.isClaim, 0, 1);
    }
    for (RewardInfo& info : plantCanClaimRewardInfos) fix.ClampEach("plantCanClaimRewardInfos num", info.num, 0, kIntMax);
    return fix.Any();
}


std::string Save::SavePath() { return engine::Application::DataPath() + "/Save.json"; }
std::string Save::BackupPath() { return SavePath() + ".bak"; }

namespace {

// Keeps an unreadable file for inspection under a name nothing else uses.
void MoveAside(const fs::path& file) {
    // The first name tried is like "Save.json.corrupt-1700000000"; if it is taken, "-1", "-2" and
    // so on are added, so two files moved within one second both survive. fs::exists with an error
    // code returns false on an error, which also ends the search.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path target;
    for (int n = 0;; ++n) {
        std::string suffix = ".corrupt-";
        suffix += std::to_string(stamp);
        if (n > 0) {
            suffix += '-';
            suffix += std::to_string(n);
        }
        target = file;
        target += suffix;
        std::error_code ec;
        if (!fs::exists(target, ec)) break;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    // The caller is not told of a failed rename, so loading goes on either way.
    if (ec)
        engine::Log::Error("[Save] could not move " + file.string() + " aside: " + ec.message());
    else
        engine::Log::Warning("[Save] kept the unreadable save as " + target.string());
}

Save::Parsed ReadSaveFile(const fs::path& file) {
    std::optional<std::string> text = engine::ReadFile(file);
    // An unreadable file gives the same empty result as text that is not JSON, so callers handle
    // both in one branch.
    if (!text) return {};
    return Save::Parse(*text, file.string());
}

// Progress whose write failed: it exists only here until a write succeeds.
std::optional<Save>& Unwritten() {
    // One record for the whole process, created on first use. WriteData fills and clears it, and
    // LoadSaveData prefers it to the file.
    static std::optional<Save> unwritten;
    return unwritten;
}

// Makes the current file the backup in one rename, so at every moment a backup exists once
// there has been one. A hard link costs no copy; a copy serves where links are not allowed.
bool RefreshBackup(const fs::path& path, const fs::path& backup) {
    using Kind = engine::WriteFaults::Kind;
    // The result is false only for an injected Kill, which makes WriteSaveText stop before it
    // touches the save. Having no file to back up, or failing to back it up, still gives true.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return true;
    std::optional<Kind> fault = engine::WriteFaults::Step();
    if (fault == Kind::Kill) return false;
    // A hard link cannot be created over an existing name, so it is made under a temporary one and
    // then renamed onto the backup.
    fs::path temp = engine::UniqueSiblingName(backup, ".tmp");
    if (!fault) {
        // After this, path and temp are two names of one file. The save that follows must put a
        // new file at path; writing into the old one in place would change the backup too.
        fs::create_hard_link(path, temp, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(path, temp, fs::copy_options::none, ec);
        }
    }
    if (fault || ec) {
        engine::Log::Warning("[Save] could not keep a backup: " + (fault ? std::string("injected fault") : ec.message()));
        // A copy that broke off may have left part of a file under this name.
        fs::remove(temp, ec);
        return true;  // the new save still goes ahead; the old backup stays
    }
    fault = engine::WriteFaults::Step();
    if (fault == Kind::Kill) return false;
    if (!fault) fs::rename(temp, backup, ec);
    if (fault || ec) {
        engine::Log::Warning("[Save] could not replace the backup: " +
                             (fault ? std::string("injected fault") : ec.message()));
    }
    // Also when the backup already was this file: a rename between two links of one file
    // does nothing and leaves the temporary name behind.
    fs::remove(temp, ec);
    return true;
}

bool WriteSaveText(const std::string& text) {
    const fs::path path = Save::SavePath();
    // Must come first: once the new text is at path, the previous content can no longer be kept.
    if (!RefreshBackup(path, Save::BackupPath())) return false;
    return engine::WriteFileAtomic(path, text);
}

}  // namespace

bool Save::HasUnwrittenProgress() { return Unwritten().has_value(); }
void Save::ForgetUnwrittenProgress() { Unwritten().reset(); }

void Save::InitData() {
    fs::path path = SavePath();
    std::error_code ec;
    if (fs::exists(path, ec)) return;
    fs::path backup = BackupPath();
    if (fs::exists(backup, ec)) {
        // The main file is gone but a copy of the last save is here: never start over then.
        Parsed fromBackup = ReadSaveFile(backup);
        // The same test LoadSaveData uses: a record must exist and its coins, current level and
        // won levels must have been readable.
        if (fromBackup.save && fromBackup.KeyFieldsReadable()) {
            engine::Log::Warning("[Save] save file missing, restoring it from " + backup.string());
            // Copied, not renamed, so the backup itself remains in place.
            fs::copy_file(backup, path, fs::copy_options::overwrite_existing, ec);
            if (!ec) return;
            engine::Log::Error("[Save] could not restore the backup: " + ec.message());
        }
    }
    engine::WriteFileAtomic(path, Save().ToText());
}

Save Save::LoadSaveData() {
    // RefreshBackup creates its temporary files beside the backup, and a run that ends before its
    // final remove leaves one behind.
    engine::RemoveStaleTemporaries(BackupPath());
    if (Unwritten()) {
        // The file is older than the game: keep playing from memory and try the write again.
        engine::Log::Warning("[Save] the last save was not written; keeping the progress in memory");
        // A copy is needed because WriteData resets the stored record on success; calling it
        // through a reference to that record would destroy the object in use.
        Save pending = *Unwritten();
        pending.WriteData();
        return pending;
    }
    // Comes before the read, so a missing main file has been restored or created by the time it is
    // opened.
    InitData();
    fs::path path = SavePath();
    Parsed parsed = ReadSaveFile(path);
    if (parsed.save && parsed.KeyFieldsReadable()) {
        // A corrected record is written at once: the file is never read again as it was.
        if (parsed.corrected) {
            engine::Log::Warning("[Save] writing back the corrected save");
            // The uncorrected file becomes the backup here; if it is read later, it goes through
            // the same corrections. Should the write fail, the corrected record is still returned
            // below and is also parked in memory.
            parsed.save->WriteData();
        }
        return std::move(*parsed.save);
    }

    engine::Log::Error("[Save] could not read or parse " + path.string());
    std::error_code ec;
    // Moved before the result is written to the same path, which would otherwise replace the file.
    // What could be read from it is already in parsed.
    if (fs::exists(path, ec)) MoveAside(path);

    Save result;
    fs::path backup = BackupPath();
    Parsed fromBackup = ReadSaveFile(backup);
    if (fromBackup.save && fromBackup.KeyFieldsReadable()) {
        engine::Log::Warning("[Save] continuing from the backup " + backup.string());
        result = std::move(*fromBackup.save);
    } else if (parsed.save) {
        // No better copy: what could be read stays, the rest takes the new-player values.
        engine::Log::Error("[Save] no readable backup; keeping the readable fields of the file kept aside");
        result = std::move(*parsed.save);
    } else {
        engine::Log::Error("[Save] no readable backup; starting with new-player values");
    }
    // Bypasses WriteData, which would first make whatever is at path the backup. If the unreadable
    // file could not be moved, that would overwrite the copy just used. The uploaded flag also
    // keeps its value this way.
    engine::WriteFileAtomic(path, result.ToText());
    return result;
}

bool Save::WriteData() {
    // Cleared before the write: the file never claims an upload that this change made stale.
    uploaded = false;
    if (!WriteSaveText(ToText())) {
        engine::Log::Error("[Save] writing the save failed; the previous file is kept and the next write tries again");
        // The whole record is stored, so a newer failure can simply replace an older one. It is
        // stored before the notifier runs, so HasUnwrittenProgress is already true there.
        Unwritten() = *this;
        Services::Get<SaveNotifier>().OnSaveWriteFailed();
        return false;
    }
    // The file is now up to date; a record left here would be returned by the next load in place
    // of the file.
    Unwritten().reset();
    return true;
}

bool Save::AddAndSaveLevelData(int levelId, int starCount) {
    auto addStars = [&](int stars) {
        if (stars > 0) Services::Get<IPlanetStars>().AddStars(stars);
    };
    // A level stored twice (by an older version) counts once: the best entry decides the gain.
    int best = -1;
    // best stays -1 when the level is not listed, which keeps that case apart from a listed level
    // with 0 stars.
    for (const LevelData& entry : levelData)
        if (entry.levelId == levelId && entry.starCount > best) best = entry.starCount;
    auto improve = [&] {
        if (starCount <= best) return;
        // Passes on the gain alone: going from 1 star to 3 adds 2. Lower entries of the level are
        // then all raised, so repeating the same result adds nothing.
        addStars(starCount - best);
        for (LevelData& entry : levelData)
            if (entry.levelId == levelId && entry.starCount < starCount) entry.starCount = starCount;
    };

    const int current = curLevelId;
    if (levelId < current) {
        if (best >= 0) improve();
        WriteData();
        return false;
    }

    // The current level never passes the last level, so it cannot overflow either.
    curLevelId = current < Constant::GamePlayConfig::MaxLevel ? current + 1 : Constant::GamePlayConfig::MaxLevel;
    // The level may be listed already: the last level stays current after it is won, so winning it
    // again arrives here and must not add a second entry.
    if (best >= 0) {
        improve();
    } else {
        levelData.push_back({levelId, starCount});
        addStars(starCount);
    }
    WriteData();
    // Receives the raised level, for example 8 after passing level 7 when 7 is not the last one.
    Services::Get<IAdService>().SetCurrentLevel(curLevelId);
    return true;
}

void Save::AddBagItems(const BagItemData& bagItemData) {
    for (BagItemData& stack : bagItems) {
        if (stack.id == bagItemData.id && stack.itemType == bagItemData.itemType) {
            AddTo(stack.number, bagItemData.number);
            return;
        }
    }
    bagItems.push_back(bagItemData);
    WriteData();
}

void Save::SubBagItems(const BagItemData& bagItemData) {
    for (auto it = bagItems.begin(); it != bagItems.end(); ++it) {
        if (it->id != bagItemData.id) continue;
        it->number -= 1;
        // A stack of 1 drops to 0 and is removed. erase invalidates the iterator, so the loop must
        // not continue after it; the return ensures that.
        if (it->number <= 0) bagItems.erase(it);
        return;
    }
}

PlantingData Save::GetPlantingData(int flowerPotId) const {
    // The result is a copy, so changing it leaves plantingList as it was. In the blank record id
    // is 0, not flowerPotId.
    for (const PlantingData& planting : plantingList)
        if (planting.id == flowerPotId) return planting;
    return {};
}

int Save::GetProductBuyTimes(int productId) const {
    for (const ShopInfo& info : todayShopInfoList)
        if (info.id == productId) return info.purchasesTimes;
    // A product without an entry counts as not bought today.
    return 0;
}

void Save::ResetPlantData() {
    // These repeat the starting values declared in Save, so a change to one place needs the other.
    // Bag items and planted pots are left alone.
    plantStoreWater = 0;
    curPlantLevelId = 1;
    plantExp = 100;
    plantCanClaimRewardInfos.clear();
}

}  // namespace Common
