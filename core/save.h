#pragma once
// The whole saved game: one record held in Global::Config::save and one indented JSON file
// "<data folder>/Save.json". Callers change fields in memory and then call WriteData, which
// rewrites the whole file atomically.
//
// Keys in the file are the field names, in declaration order. Reading starts from the
// new-player values: a missing key keeps its default, an unknown key is ignored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace Common {

// The best result of one won level.
struct LevelData {
    int levelId = 0;
    int starCount = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const LevelData&, const LevelData&) = default;
};

// One stack in the garden bag; (id, itemType) identifies the stack.
struct BagItemData {
    static constexpr int kSeed = 1;
    static constexpr int kFertilizer = 2;

    int id = 0;
    int itemType = 0;  // 1 seed, 2 fertiliser
    int number = 0;
    int random = 0;    // carried, never read

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const BagItemData&, const BagItemData&) = default;
};

// One planted flower pot.
struct PlantingData {
    int id = 0;  // the pot
    int flowerId = 0;
    int flowerState = 0;  // a FlowerPotState value
    // Planting moment as text (ISO 8601 local time, whole seconds); absent is null.
    std::optional<std::string> plantingTime;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const PlantingData&, const PlantingData&) = default;
};

// Today's purchases of one seed-shop offer.
struct ShopInfo {
    int id = 0;
    int purchasesTimes = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const ShopInfo&, const ShopInfo&) = default;
};

// How many of a flower the player has collected.
struct GardenGuideInfo {
    int id = 0;  // the flower
    int owendNumber = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const GardenGuideInfo&, const GardenGuideInfo&) = default;
};

// One claimable plant-event reward.
struct RewardInfo {
    int type = 0;
    int num = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const RewardInfo&, const RewardInfo&) = default;
};

// One of today's daily tasks.
struct DailyTaskInfo {
    int id = 0;
    int taskProgress = 0;
    int isClaim = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const DailyTaskInfo&, const DailyTaskInfo&) = default;
};

// The guard-planet event. Ready times are date-time ticks (100 ns since 0001-01-01).
struct GuardBubblePlanetInfo {
    bool isInitStarNum = false;
    int wrench = 0;
    int star = 0;
    int alienLevel = 0;
    int alienCurrentHP = 0;
    int rocketGeneratorLevel = 0;
    int64_t rocketReadyTime = 0;
    int lightningGeneratorLevel = 0;
    int64_t lightningReadyTime = 0;
    int laserGeneratorLevel = 0;
    int64_t laserReadyTime = 0;
    int colorBallGeneratorLevel = 0;
    int64_t colorBallReadyTime = 0;

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    void AppendText(std::string& out, int level) const;
    friend bool operator==(const GuardBubblePlanetInfo&, const GuardBubblePlanetInfo&) = default;
};

// Where the stars of a win or a better replay go besides the level list: the guard-planet
// event adds them to its record (and ignores them while it has none).
class IPlanetStars {
public:
    virtual ~IPlanetStars() = default;
    virtual void AddStars(int stars) {}
};

class Save {
public:
    int coin = 1600;
    int curLevelId = 1;
    std::vector<LevelData> levelData;
    int rocketItemCount = 2;
    int lightningCount = 2;
    int laserCount = 2;
    int universalColorCount = 2;
    int laserAssitCount = 2;
    int roketAssistCount = 2;
    int addBallCount = 2;
    int receivedStageRewardsIndex = 0;
    bool isClaimDailyTaskReward = false;
    std::vector<BagItemData> bagItems;
    std::vector<PlantingData> plantingList;
    std::vector<ShopInfo> todayShopInfoList;
    std::vector<GardenGuideInfo> gardenGuideList;
    std::vector<DailyTaskInfo> dailyTaskInfoList;
    int curPlantLevelId = 1;
    int plantExp = 100;
    int plantStoreWater = 0;
    std::vector<RewardInfo> plantCanClaimRewardInfos;
    int health = 5;
    GuardBubblePlanetInfo guardBubblePlanetInfo;
    bool uploaded = false;

    // "<data folder>/Save.json", from the application's data path at the time of the call.
    static std::string SavePath();
    // The backup of the last good file, kept beside it.
    static std::string BackupPath();

    // Makes sure the file exists (InitData), then reads it. A file that cannot be read or
    // parsed is moved aside (logged) and the backup is used when it is readable, else the
    // new-player values; the result is written back so the game continues from it.
    static Save LoadSaveData();
    // Creates the file with the new-player values when none exists; otherwise nothing.
    static void InitData();

    // Clears `uploaded`, then rewrites the whole file atomically. The previous file becomes
    // the backup. Returns false (logged) when the write failed; memory is unchanged then.
    bool WriteData();

    // Stores a won level. A first pass (levelId at or beyond curLevelId) raises curLevelId by
    // one and returns true; a replay keeps the better star count and returns false. Star
    // gains go to the guard planet. Always writes the save.
    bool AddAndSaveLevelData(int levelId, int starCount);
    // Merges into the stack with the same (id, itemType) without writing; a new stack is
    // appended and then the save is written.
    void AddBagItems(const BagItemData& bagItemData);
    // Takes one unit from the first stack with the same id (type ignored); an emptied stack
    // is removed. No write.
    void SubBagItems(const BagItemData& bagItemData);
    // The pot's record, or a blank record (not added) when the pot is empty.
    PlantingData GetPlantingData(int flowerPotId) const;
    int GetProductBuyTimes(int productId) const;
    // Restarts the plant event's progress; no write.
    void ResetPlantData();

    engine::Json ToJson() const;
    void FromJson(const engine::Json& json);
    // Indented JSON text of the whole record: the same text JsonDump makes of ToJson.
    std::string ToText() const;
    // Parses save text from the new-player values; nullopt (logged) when it is not a JSON object.
    static std::optional<Save> FromText(std::string_view text, std::string_view what);
};

}  // namespace Common
