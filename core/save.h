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
#include <string_view>
#include <vector>

#include "engine/base/json.h"

namespace Common {

// The best result of one won level.
struct LevelData {
    int levelId = 0;
    int starCount = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("levelId", self.levelId);
        visit("starCount", self.starCount);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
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

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("itemType", self.itemType);
        visit("number", self.number);
        visit("random", self.random);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    friend bool operator==(const BagItemData&, const BagItemData&) = default;
};

// One planted flower pot.
struct PlantingData {
    int id = 0;  // the pot
    int flowerId = 0;
    int flowerState = 0;  // a FlowerPotState value
    // Planting moment as text (ISO 8601 local time, whole seconds); absent is null.
    std::optional<std::string> plantingTime;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("flowerId", self.flowerId);
        visit("flowerState", self.flowerState);
        visit("plantingTime", self.plantingTime);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    friend bool operator==(const PlantingData&, const PlantingData&) = default;
};

// Today's purchases of one seed-shop offer.
struct ShopInfo {
    int id = 0;
    int purchasesTimes = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("purchasesTimes", self.purchasesTimes);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    friend bool operator==(const ShopInfo&, const ShopInfo&) = default;
};

// How many of a flower the player has collected.
struct GardenGuideInfo {
    int id = 0;  // the flower
    int owendNumber = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("owendNumber", self.owendNumber);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    friend bool operator==(const GardenGuideInfo&, const GardenGuideInfo&) = default;
};

// One claimable plant-event reward.
struct RewardInfo {
    int type = 0;
    int num = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("type", self.type);
        visit("num", self.num);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    friend bool operator==(const RewardInfo&, const RewardInfo&) = default;
};

// One of today's daily tasks.
struct DailyTaskInfo {
    int id = 0;
    int taskProgress = 0;
    int isClaim = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("taskProgress", self.taskProgress);
        visit("isClaim", self.isClaim);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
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

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("isInitStarNum", self.isInitStarNum);
        visit("wrench", self.wrench);
        visit("star", self.star);
        visit("alienLevel", self.alienLevel);
        visit("alienCurrentHP", self.alienCurrentHP);
        visit("rocketGeneratorLevel", self.rocketGeneratorLevel);
        visit("rocketReadyTime", self.rocketReadyTime);
        visit("lightningGeneratorLevel", self.lightningGeneratorLevel);
        visit("lightningReadyTime", self.lightningReadyTime);
        visit("laserGeneratorLevel", self.laserGeneratorLevel);
        visit("laserReadyTime", self.laserReadyTime);
        visit("colorBallGeneratorLevel", self.colorBallGeneratorLevel);
        visit("colorBallReadyTime", self.colorBallReadyTime);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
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

    // The fields as stored, in file order.
    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("coin", self.coin);
        visit("curLevelId", self.curLevelId);
        visit("levelData", self.levelData);
        visit("rocketItemCount", self.rocketItemCount);
        visit("lightningCount", self.lightningCount);
        visit("laserCount", self.laserCount);
        visit("universalColorCount", self.universalColorCount);
        visit("laserAssitCount", self.laserAssitCount);
        visit("roketAssistCount", self.roketAssistCount);
        visit("addBallCount", self.addBallCount);
        visit("receivedStageRewardsIndex", self.receivedStageRewardsIndex);
        visit("isClaimDailyTaskReward", self.isClaimDailyTaskReward);
        visit("bagItems", self.bagItems);
        visit("plantingList", self.plantingList);
        visit("todayShopInfoList", self.todayShopInfoList);
        visit("gardenGuideList", self.gardenGuideList);
        visit("dailyTaskInfoList", self.dailyTaskInfoList);
        visit("curPlantLevelId", self.curPlantLevelId);
        visit("plantExp", self.plantExp);
        visit("plantStoreWater", self.plantStoreWater);
        visit("plantCanClaimRewardInfos", self.plantCanClaimRewardInfos);
        visit("health", self.health);
        visit("guardBubblePlanetInfo", self.guardBubblePlanetInfo);
        visit("uploaded", self.uploaded);
    }
    // The fields without which a file is not the player's progress: a file whose value of one of
    // them cannot be read is treated as unreadable.
    static bool IsKeyField(std::string_view path);


    // "<data folder>/Save.json", from the application's data path at the time of the call.
    static std::string SavePath();
    // The backup of the last good file, kept beside it.
    static std::string BackupPath();

    // Makes sure the file exists (InitData), then reads it. A file that cannot be read or
    // parsed (also one nested too deep), or whose coins, current level or won levels cannot be
    // read, is moved aside (logged) and the backup is used when it is readable; otherwise the
    // file's readable fields over the new-player values. The result is written back so the game
    // continues from it; so is a readable file the reader had to correct (SanitizeReadValues). While a write has failed, the progress held in memory is returned
    // instead and its write is tried again.
    static Save LoadSaveData();
    // Creates the file with the new-player values when none exists; otherwise nothing.
    static void InitData();

    // Clears `uploaded`, then rewrites the whole file atomically; the previous file atomically
    // becomes the backup. Returns false (logged, the player told through SaveNotifier) when the
    // write failed: the file keeps its previous content and the next write or load tries again.
    bool WriteData();
    // True while the last write failed and its progress exists only in memory.
    static bool HasUnwrittenProgress();
    // Drops progress that failed to be written (a fresh process starts without it).
    static void ForgetUnwrittenProgress();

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

    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
    // Indented JSON text of the whole record: the same text JsonDump makes of ToJson.
    std::string ToText() const { return engine::JsonTextOfFields(*this); }

    // Save text as read: the record over the new-player values, with the fields that could
    // not be taken, or no record (logged) when the text is not a JSON object.
    struct Parsed;
    static Parsed Parse(std::string_view text, std::string_view what);
    // The same for a JSON value already parsed.
    static Parsed ParseValue(const engine::Json& json, std::string_view what);
    // Parse, taking the record only when its key fields are readable; nullopt (logged) otherwise.
    static std::optional<Save> FromText(std::string_view text, std::string_view what);
    // Brings a read record within what the game itself writes, each change logged (a list's
    // drops once per reason): the file reader and the cloud download both use it.
    //  - counters (coins, items, boosters, plant and planet values, shop, guide and task
    //    counts) below 0 become 0; health is held to 0..MaxHealth; the current level to
    //    1..MaxLevel, the plant level to at least 1, the claimed star stage to 0..3 * MaxLevel,
    //    the guard-planet stars to what the levels can give, its generator levels to 0..5 and
    //    its ready times to dates, star counts to 0..3, task claims to 0..1;
    //  - won levels outside 1..MaxLevel or at or after the current level are dropped (the last
    //    level stays once it is won); a level listed again is merged into its first entry,
    //    which keeps the best star count;
    //  - bag stacks of a count of 0 or less or of an unknown type are dropped;
    //  - pots in a state outside 0..3 are dropped; a planting time that is not a date becomes
    //    null (the garden then counts the pot as planted now).
    // Returns true when it changed anything.
    bool SanitizeReadValues(std::string_view what);
};

struct Save::Parsed {
    std::optional<Save> save;
    std::vector<std::string> unreadableFields;  // paths such as "levelData[2].starCount"
    bool corrected = false;                     // values were clamped or entries dropped
    bool KeyFieldsReadable() const;
};

}  // namespace Common
