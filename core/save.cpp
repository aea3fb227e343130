#include "core/save.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/ad_service.h"
#include "core/constant.h"
#include "core/save_notifier.h"
#include "core/services.h"
#include "engine/base/application.h"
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
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

bool Save::IsKeyField(std::string_view path) {
    for (std::string_view key : {"coin", "curLevelId", "levelData"}) {
        if (path == key) return true;
        if (path.starts_with(key) && (path[key.size()] == '[' || path[key.size()] == '.')) return true;
    }
    return false;
}

bool Save::Parsed::KeyFieldsReadable() const {
    return std::none_of(unreadableFields.begin(), unreadableFields.end(), &Save::IsKeyField);
}

Save::Parsed Save::Parse(std::string_view text, std::string_view what) {
    Parsed parsed;
    std::optional<Json> json = engine::JsonParse(text, what);
    if (!json) return parsed;
    if (!json->is_object()) {
        engine::Log::Error("[Save] " + std::string(what) + " is not a JSON object");
        return parsed;
    }
    Save save;
    parsed.unreadableFields = engine::JsonReadFields(*json, save);
    for (const std::string& field : parsed.unreadableFields) {
        engine::Log::Error("[Save] " + std::string(what) + ": \"" + field + "\" has a value of the wrong type or out of range (" +
                           ValueText(*json, field) + "); " +
                           (IsKeyField(field) ? "the file cannot be used as it is" : "keeping the new-player value"));
    }
    save.ClampReadValues(what);
    parsed.save = std::move(save);
    return parsed;
}

std::optional<Save> Save::FromText(std::string_view text, std::string_view what) {
    Parsed parsed = Parse(text, what);
    if (!parsed.save || !parsed.KeyFieldsReadable()) return std::nullopt;
    return std::move(parsed.save);
}

void Save::ClampReadValues(std::string_view what) {
    auto clamp = [&](std::string_view field, auto& value, auto low, auto high) {
        auto clamped = std::clamp<std::remove_reference_t<decltype(value)>>(value, low, high);
        if (clamped == value) return;
        engine::Log::Warning("[Save] " + std::string(what) + ": \"" + std::string(field) + "\" " +
                             std::to_string(value) + " is out of range; using " + std::to_string(clamped));
        value = clamped;
    };
    constexpr int kMaxLevel = Constant::GamePlayConfig::MaxLevel;
    clamp("curLevelId", curLevelId, 1, kMaxLevel);
    for (LevelData& entry : levelData) clamp("starCount", entry.starCount, 0, 3);
    clamp("guardBubblePlanetInfo.star", guardBubblePlanetInfo.star, 0, 3 * kMaxLevel);
}


std::string Save::SavePath() { return engine::Application::DataPath() + "/Save.json"; }
std::string Save::BackupPath() { return SavePath() + ".bak"; }

namespace {

// Keeps an unreadable file for inspection under a name nothing else uses.
void MoveAside(const fs::path& file) {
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
    if (ec)
        engine::Log::Error("[Save] could not move " + file.string() + " aside: " + ec.message());
    else
        engine::Log::Warning("[Save] kept the unreadable save as " + target.string());
}

Save::Parsed ReadSaveFile(const fs::path& file) {
    std::optional<std::string> text = engine::ReadFile(file);
    if (!text) return {};
    return Save::Parse(*text, file.string());
}

// Progress whose write failed: it exists only here until a write succeeds.
std::optional<Save>& Unwritten() {
    static std::optional<Save> unwritten;
    return unwritten;
}

// Makes the current file the backup in one rename, so at every moment a backup exists once
// there has been one. A hard link costs no copy; a copy serves where links are not allowed.
bool RefreshBackup(const fs::path& path, const fs::path& backup) {
    using Kind = engine::WriteFaults::Kind;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return true;
    std::optional<Kind> fault = engine::WriteFaults::Step();
    if (fault == Kind::Kill) return false;
    fs::path temp = engine::UniqueSiblingName(backup, ".tmp");
    if (!fault) {
        fs::create_hard_link(path, temp, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(path, temp, fs::copy_options::none, ec);
        }
    }
    if (fault || ec) {
        engine::Log::Warning("[Save] could not keep a backup: " + (fault ? std::string("injected fault") : ec.message()));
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
        if (fromBackup.save && fromBackup.KeyFieldsReadable()) {
            engine::Log::Warning("[Save] save file missing, restoring it from " + backup.string());
            fs::copy_file(backup, path, fs::copy_options::overwrite_existing, ec);
            if (!ec) return;
            engine::Log::Error("[Save] could not restore the backup: " + ec.message());
        }
    }
    engine::WriteFileAtomic(path, Save().ToText());
}

Save Save::LoadSaveData() {
    engine::RemoveStaleTemporaries(BackupPath());
    if (Unwritten()) {
        // The file is older than the game: keep playing from memory and try the write again.
        engine::Log::Warning("[Save] the last save was not written; keeping the progress in memory");
        Save pending = *Unwritten();
        pending.WriteData();
        return pending;
    }
    InitData();
    fs::path path = SavePath();
    Parsed parsed = ReadSaveFile(path);
    if (parsed.save && parsed.KeyFieldsReadable()) return std::move(*parsed.save);

    engine::Log::Error("[Save] could not read or parse " + path.string());
    std::error_code ec;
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
    engine::WriteFileAtomic(path, result.ToText());
    return result;
}

bool Save::WriteData() {
    // Cleared before the write: the file never claims an upload that this change made stale.
    uploaded = false;
    if (!WriteSaveText(ToText())) {
        engine::Log::Error("[Save] writing the save failed; the previous file is kept and the next write tries again");
        Unwritten() = *this;
        Services::Get<SaveNotifier>().OnSaveWriteFailed();
        return false;
    }
    Unwritten().reset();
    return true;
}

bool Save::AddAndSaveLevelData(int levelId, int starCount) {
    auto addStars = [&](int stars) {
        if (stars > 0) Services::Get<IPlanetStars>().AddStars(stars);
    };
    // A level stored twice (by an older version) counts once: the best entry decides the gain.
    int best = -1;
    for (const LevelData& entry : levelData)
        if (entry.levelId == levelId && entry.starCount > best) best = entry.starCount;
    auto improve = [&] {
        if (starCount <= best) return;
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
    if (best >= 0) {
        improve();
    } else {
        levelData.push_back({levelId, starCount});
        addStars(starCount);
    }
    WriteData();
    Services::Get<IAdService>().SetCurrentLevel(curLevelId);
    return true;
}

void Save::AddBagItems(const BagItemData& bagItemData) {
    for (BagItemData& stack : bagItems) {
        if (stack.id == bagItemData.id && stack.itemType == bagItemData.itemType) {
            stack.number += bagItemData.number;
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
        if (it->number <= 0) bagItems.erase(it);
        return;
    }
}

PlantingData Save::GetPlantingData(int flowerPotId) const {
    for (const PlantingData& planting : plantingList)
        if (planting.id == flowerPotId) return planting;
    return {};
}

int Save::GetProductBuyTimes(int productId) const {
    for (const ShopInfo& info : todayShopInfoList)
        if (info.id == productId) return info.purchasesTimes;
    return 0;
}

void Save::ResetPlantData() {
    plantStoreWater = 0;
    curPlantLevelId = 1;
    plantExp = 100;
    plantCanClaimRewardInfos.clear();
}

}  // namespace Common
