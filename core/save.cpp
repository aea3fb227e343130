#include "core/save.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/ad_service.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"

namespace Common {

namespace fs = std::filesystem;
using engine::Json;
using engine::JsonRead;
using engine::JsonWrite;

Json LevelData::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "levelId", levelId);
    JsonWrite(j, "starCount", starCount);
    return j;
}
void LevelData::FromJson(const Json& j) {
    JsonRead(j, "levelId", levelId);
    JsonRead(j, "starCount", starCount);
}

Json BagItemData::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "itemType", itemType);
    JsonWrite(j, "number", number);
    JsonWrite(j, "random", random);
    return j;
}
void BagItemData::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "itemType", itemType);
    JsonRead(j, "number", number);
    JsonRead(j, "random", random);
}

Json PlantingData::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "flowerId", flowerId);
    JsonWrite(j, "flowerState", flowerState);
    JsonWrite(j, "plantingTime", plantingTime);
    return j;
}
void PlantingData::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "flowerId", flowerId);
    JsonRead(j, "flowerState", flowerState);
    JsonRead(j, "plantingTime", plantingTime);
}

Json ShopInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "purchasesTimes", purchasesTimes);
    return j;
}
void ShopInfo::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "purchasesTimes", purchasesTimes);
}

Json GardenGuideInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "owendNumber", owendNumber);
    return j;
}
void GardenGuideInfo::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "owendNumber", owendNumber);
}

Json RewardInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "type", type);
    JsonWrite(j, "num", num);
    return j;
}
void RewardInfo::FromJson(const Json& j) {
    JsonRead(j, "type", type);
    JsonRead(j, "num", num);
}

Json DailyTaskInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "taskProgress", taskProgress);
    JsonWrite(j, "isClaim", isClaim);
    return j;
}
void DailyTaskInfo::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "taskProgress", taskProgress);
    JsonRead(j, "isClaim", isClaim);
}

Json GuardBubblePlanetInfo::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "isInitStarNum", isInitStarNum);
    JsonWrite(j, "wrench", wrench);
    JsonWrite(j, "star", star);
    JsonWrite(j, "alienLevel", alienLevel);
    JsonWrite(j, "alienCurrentHP", alienCurrentHP);
    JsonWrite(j, "rocketGeneratorLevel", rocketGeneratorLevel);
    JsonWrite(j, "rocketReadyTime", rocketReadyTime);
    JsonWrite(j, "lightningGeneratorLevel", lightningGeneratorLevel);
    JsonWrite(j, "lightningReadyTime", lightningReadyTime);
    JsonWrite(j, "laserGeneratorLevel", laserGeneratorLevel);
    JsonWrite(j, "laserReadyTime", laserReadyTime);
    JsonWrite(j, "colorBallGeneratorLevel", colorBallGeneratorLevel);
    JsonWrite(j, "colorBallReadyTime", colorBallReadyTime);
    return j;
}
void GuardBubblePlanetInfo::FromJson(const Json& j) {
    JsonRead(j, "isInitStarNum", isInitStarNum);
    JsonRead(j, "wrench", wrench);
    JsonRead(j, "star", star);
    JsonRead(j, "alienLevel", alienLevel);
    JsonRead(j, "alienCurrentHP", alienCurrentHP);
    JsonRead(j, "rocketGeneratorLevel", rocketGeneratorLevel);
    JsonRead(j, "rocketReadyTime", rocketReadyTime);
    JsonRead(j, "lightningGeneratorLevel", lightningGeneratorLevel);
    JsonRead(j, "lightningReadyTime", lightningReadyTime);
    JsonRead(j, "laserGeneratorLevel", laserGeneratorLevel);
    JsonRead(j, "laserReadyTime", laserReadyTime);
    JsonRead(j, "colorBallGeneratorLevel", colorBallGeneratorLevel);
    JsonRead(j, "colorBallReadyTime", colorBallReadyTime);
}

Json Save::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "coin", coin);
    JsonWrite(j, "curLevelId", curLevelId);
    JsonWrite(j, "levelData", levelData);
    JsonWrite(j, "rocketItemCount", rocketItemCount);
    JsonWrite(j, "lightningCount", lightningCount);
    JsonWrite(j, "laserCount", laserCount);
    JsonWrite(j, "universalColorCount", universalColorCount);
    JsonWrite(j, "laserAssitCount", laserAssitCount);
    JsonWrite(j, "roketAssistCount", roketAssistCount);
    JsonWrite(j, "addBallCount", addBallCount);
    JsonWrite(j, "receivedStageRewardsIndex", receivedStageRewardsIndex);
    JsonWrite(j, "isClaimDailyTaskReward", isClaimDailyTaskReward);
    JsonWrite(j, "bagItems", bagItems);
    JsonWrite(j, "plantingList", plantingList);
    JsonWrite(j, "todayShopInfoList", todayShopInfoList);
    JsonWrite(j, "gardenGuideList", gardenGuideList);
    JsonWrite(j, "dailyTaskInfoList", dailyTaskInfoList);
    JsonWrite(j, "curPlantLevelId", curPlantLevelId);
    JsonWrite(j, "plantExp", plantExp);
    JsonWrite(j, "plantStoreWater", plantStoreWater);
    JsonWrite(j, "plantCanClaimRewardInfos", plantCanClaimRewardInfos);
    JsonWrite(j, "health", health);
    JsonWrite(j, "guardBubblePlanetInfo", guardBubblePlanetInfo);
    JsonWrite(j, "uploaded", uploaded);
    return j;
}

void Save::FromJson(const Json& j) {
    JsonRead(j, "coin", coin);
    JsonRead(j, "curLevelId", curLevelId);
    JsonRead(j, "levelData", levelData);
    JsonRead(j, "rocketItemCount", rocketItemCount);
    JsonRead(j, "lightningCount", lightningCount);
    JsonRead(j, "laserCount", laserCount);
    JsonRead(j, "universalColorCount", universalColorCount);
    JsonRead(j, "laserAssitCount", laserAssitCount);
    JsonRead(j, "roketAssistCount", roketAssistCount);
    JsonRead(j, "addBallCount", addBallCount);
    JsonRead(j, "receivedStageRewardsIndex", receivedStageRewardsIndex);
    JsonRead(j, "isClaimDailyTaskReward", isClaimDailyTaskReward);
    JsonRead(j, "bagItems", bagItems);
    JsonRead(j, "plantingList", plantingList);
    JsonRead(j, "todayShopInfoList", todayShopInfoList);
    JsonRead(j, "gardenGuideList", gardenGuideList);
    JsonRead(j, "dailyTaskInfoList", dailyTaskInfoList);
    JsonRead(j, "curPlantLevelId", curPlantLevelId);
    JsonRead(j, "plantExp", plantExp);
    JsonRead(j, "plantStoreWater", plantStoreWater);
    JsonRead(j, "plantCanClaimRewardInfos", plantCanClaimRewardInfos);
    JsonRead(j, "health", health);
    JsonRead(j, "guardBubblePlanetInfo", guardBubblePlanetInfo);
    JsonRead(j, "uploaded", uploaded);
}

namespace {

// Writes a record as the same indented text that JsonDump makes of its ToJson, without
// building the JSON tree: the save is written after every change, so this path stays fast.
class ObjectText {
public:
    ObjectText(std::string& out, int level) : out_(out), level_(level) { out_ += '{'; }

    void Int(std::string_view key, int64_t value) {
        Key(key);
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }
    void Bool(std::string_view key, bool value) {
        Key(key);
        out_ += value ? "true" : "false";
    }
    void String(std::string_view key, const std::optional<std::string>& value) {
        Key(key);
        out_ += value ? engine::JsonDumpCompact(Json(*value)) : "null";
    }
    template <class T>
    void Record(std::string_view key, const T& value) {
        Key(key);
        value.AppendText(out_, level_ + 1);
    }
    template <class T>
    void List(std::string_view key, const std::vector<T>& items) {
        Key(key);
        if (items.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (size_t i = 0; i < items.size(); ++i) {
            Pad(level_ + 2);
            items[i].AppendText(out_, level_ + 2);
            if (i + 1 < items.size()) out_ += ",\n";
        }
        out_ += '\n';
        Pad(level_ + 1);
        out_ += ']';
    }
    void End() {
        if (!first_) {
            out_ += '\n';
            Pad(level_);
        }
        out_ += '}';
    }

private:
    void Pad(int level) { out_.append(static_cast<size_t>(level) * 2, ' '); }
    void Key(std::string_view key) {
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        Pad(level_ + 1);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
    }

    std::string& out_;
    int level_;
    bool first_ = true;
};

}  // namespace

void LevelData::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("levelId", levelId);
    o.Int("starCount", starCount);
    o.End();
}
void BagItemData::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("id", id);
    o.Int("itemType", itemType);
    o.Int("number", number);
    o.Int("random", random);
    o.End();
}
void PlantingData::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("id", id);
    o.Int("flowerId", flowerId);
    o.Int("flowerState", flowerState);
    o.String("plantingTime", plantingTime);
    o.End();
}
void ShopInfo::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("id", id);
    o.Int("purchasesTimes", purchasesTimes);
    o.End();
}
void GardenGuideInfo::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("id", id);
    o.Int("owendNumber", owendNumber);
    o.End();
}
void RewardInfo::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("type", type);
    o.Int("num", num);
    o.End();
}
void DailyTaskInfo::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Int("id", id);
    o.Int("taskProgress", taskProgress);
    o.Int("isClaim", isClaim);
    o.End();
}
void GuardBubblePlanetInfo::AppendText(std::string& out, int level) const {
    ObjectText o(out, level);
    o.Bool("isInitStarNum", isInitStarNum);
    o.Int("wrench", wrench);
    o.Int("star", star);
    o.Int("alienLevel", alienLevel);
    o.Int("alienCurrentHP", alienCurrentHP);
    o.Int("rocketGeneratorLevel", rocketGeneratorLevel);
    o.Int("rocketReadyTime", rocketReadyTime);
    o.Int("lightningGeneratorLevel", lightningGeneratorLevel);
    o.Int("lightningReadyTime", lightningReadyTime);
    o.Int("laserGeneratorLevel", laserGeneratorLevel);
    o.Int("laserReadyTime", laserReadyTime);
    o.Int("colorBallGeneratorLevel", colorBallGeneratorLevel);
    o.Int("colorBallReadyTime", colorBallReadyTime);
    o.End();
}

std::string Save::ToText() const {
    std::string out;
    out.reserve(96 + 48 * levelData.size() + 96 * (bagItems.size() + plantingList.size() + gardenGuideList.size()));
    ObjectText o(out, 0);
    o.Int("coin", coin);
    o.Int("curLevelId", curLevelId);
    o.List("levelData", levelData);
    o.Int("rocketItemCount", rocketItemCount);
    o.Int("lightningCount", lightningCount);
    o.Int("laserCount", laserCount);
    o.Int("universalColorCount", universalColorCount);
    o.Int("laserAssitCount", laserAssitCount);
    o.Int("roketAssistCount", roketAssistCount);
    o.Int("addBallCount", addBallCount);
    o.Int("receivedStageRewardsIndex", receivedStageRewardsIndex);
    o.Bool("isClaimDailyTaskReward", isClaimDailyTaskReward);
    o.List("bagItems", bagItems);
    o.List("plantingList", plantingList);
    o.List("todayShopInfoList", todayShopInfoList);
    o.List("gardenGuideList", gardenGuideList);
    o.List("dailyTaskInfoList", dailyTaskInfoList);
    o.Int("curPlantLevelId", curPlantLevelId);
    o.Int("plantExp", plantExp);
    o.Int("plantStoreWater", plantStoreWater);
    o.List("plantCanClaimRewardInfos", plantCanClaimRewardInfos);
    o.Int("health", health);
    o.Record("guardBubblePlanetInfo", guardBubblePlanetInfo);
    o.Bool("uploaded", uploaded);
    o.End();
    return out;
}

std::optional<Save> Save::FromText(std::string_view text, std::string_view what) {
    std::optional<Json> json = engine::JsonParse(text, what);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        engine::Log::Error("[Save] " + std::string(what) + " is not a JSON object");
        return std::nullopt;
    }
    Save save;
    save.FromJson(*json);
    return save;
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

std::optional<Save> ReadSaveFile(const fs::path& file) {
    std::optional<std::string> text = engine::ReadFile(file);
    if (!text) return std::nullopt;
    return Save::FromText(*text, file.string());
}

}  // namespace

void Save::InitData() {
    fs::path path = SavePath();
    std::error_code ec;
    if (fs::exists(path, ec)) return;
    fs::path backup = BackupPath();
    if (fs::exists(backup, ec)) {
        // The main file is gone but a copy of the last save is here: never start over then.
        if (ReadSaveFile(backup)) {
            engine::Log::Warning("[Save] save file missing, restoring it from " + backup.string());
            fs::copy_file(backup, path, fs::copy_options::overwrite_existing, ec);
            if (!ec) return;
            engine::Log::Error("[Save] could not restore the backup: " + ec.message());
        }
    }
    engine::WriteFileAtomic(path, Save().ToText());
}

Save Save::LoadSaveData() {
    InitData();
    fs::path path = SavePath();
    if (std::optional<Save> save = ReadSaveFile(path)) return std::move(*save);

    engine::Log::Error("[Save] could not read or parse " + path.string());
    std::error_code ec;
    if (fs::exists(path, ec)) MoveAside(path);

    Save result;
    fs::path backup = BackupPath();
    if (std::optional<Save> fromBackup = ReadSaveFile(backup)) {
        engine::Log::Warning("[Save] continuing from the backup " + backup.string());
        result = std::move(*fromBackup);
    } else {
        engine::Log::Error("[Save] no readable backup; starting with new-player values");
    }
    engine::WriteFileAtomic(path, result.ToText());
    return result;
}

bool Save::WriteData() {
    // Cleared before the write: the file never claims an upload that this change made stale.
    uploaded = false;
    fs::path path = SavePath();
    std::string text = ToText();

    // The file being replaced becomes the backup. A hard link costs no copy; the atomic
    // rename below gives the main name a new file and leaves the link on the old one.
    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::path backup = BackupPath();
        fs::remove(backup, ec);
        fs::create_hard_link(path, backup, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
            if (ec) engine::Log::Warning("[Save] could not keep a backup: " + ec.message());
        }
    }
    if (!engine::WriteFileAtomic(path, text)) {
        engine::Log::Error("[Save] writing the save failed; the previous file is kept");
        return false;
    }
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

    curLevelId = current + 1;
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
