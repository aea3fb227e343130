#pragma once
// Read-only records of the JSON configuration tables. Each key is the field's name; a
// missing key or a value of the wrong type leaves the field's default, unknown keys are ignored.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reward_types.h"
#include "engine/base/json.h"
#include "engine/base/object.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

namespace Config {

// One reward row: up to five (code, amount) slots; a code of 0 or less is an empty slot.
struct RewardData {
    int id = 0;
    int reward1 = 0;
    int number1 = 0;
    int reward2 = 0;
    int number2 = 0;
    int reward3 = 0;
    int number3 = 0;
    int reward4 = 0;
    int number4 = 0;
    int reward5 = 0;
    int number5 = 0;

    // Slot 1..5 as (code, amount); (0, 0) outside that range.
    std::pair<int, int> Slot(int index) const;
    void SetSlot(int index, int code, int amount);

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("reward1", self.reward1);
        visit("number1", self.number1);
        visit("reward2", self.reward2);
        visit("number2", self.number2);
        visit("reward3", self.reward3);
        visit("number3", self.number3);
        visit("reward4", self.reward4);
        visit("number4", self.number4);
        visit("reward5", self.reward5);
        visit("number5", self.number5);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// A star-reward stage: the stars it needs beyond the stages before it.
struct StageRewardData : RewardData {
    int star = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        RewardData::Fields(self, visit);
        visit("star", self.star);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// One lucky-wheel sector.
struct LuckyWheelRewardData : RewardData {
    int weight = 0;
    std::string icon;  // carried, not read

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        RewardData::Fields(self, visit);
        visit("weight", self.weight);
        visit("icon", self.icon);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct LuckyWheelConfig {
    int freeTimes = 0;
    int totalTimes = 0;
    std::vector<LuckyWheelRewardData> rewards;  // in wheel order, ids 1..n

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("freeTimes", self.freeTimes);
        visit("totalTimes", self.totalTimes);
        visit("rewards", self.rewards);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// A growth step of the plant event.
struct PlantRewardConfigData {
    int Level = 0;
    int time = 0;
    std::string num;    // coin amounts separated by ';'
    int interval = 0;
    int max1 = 0;
    int max2 = 0;
    std::string props;  // reward codes separated by ';', may be empty
    int water = 0;
    int upreward = 0;
    int rewardnum = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("Level", self.Level);
        visit("time", self.time);
        visit("num", self.num);
        visit("interval", self.interval);
        visit("max1", self.max1);
        visit("max2", self.max2);
        visit("props", self.props);
        visit("water", self.water);
        visit("upreward", self.upreward);
        visit("rewardnum", self.rewardnum);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct PlantLevelData {
    int activity = 0;
    int aid = 0;
    int id = 0;
    int bubbles = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("activity", self.activity);
        visit("aid", self.aid);
        visit("id", self.id);
        visit("bubbles", self.bubbles);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct PlantOpenConfigData {
    int activity = 0;
    int date = 0;
    int keep = 0;
    std::string name;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("activity", self.activity);
        visit("date", self.date);
        visit("keep", self.keep);
        visit("name", self.name);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct PlantConfig {
    std::vector<PlantRewardConfigData> reward_config;
    std::vector<PlantLevelData> level_config;
    std::vector<PlantOpenConfigData> open_config;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("reward_config", self.reward_config);
        visit("level_config", self.level_config);
        visit("open_config", self.open_config);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    // Also brings each level's shots into range (logged), as for the level info table.
    void FromJson(const engine::Json& json);
};

// One row of the daily-task table; one task of each Group 0..4 is drawn per day.
struct DailyTaskData {
    int id = 0;
    int Group = 0;
    int taskType = 0;  // a Manager::DailyTaskType value
    std::string icon;
    std::string taskDescribe;  // localisation key; takes the target as its argument
    int targetNum = 0;
    int reward1 = 0;
    int num1 = 0;
    int reward2 = 0;
    int num2 = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("Group", self.Group);
        visit("taskType", self.taskType);
        visit("icon", self.icon);
        visit("taskDescribe", self.taskDescribe);
        visit("targetNum", self.targetNum);
        visit("reward1", self.reward1);
        visit("num1", self.num1);
        visit("reward2", self.reward2);
        visit("num2", self.num2);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// One step of the bubble-collecting event.
struct CollectBubbleTaskData {
    int level = 0;
    int collectType = 0;  // bubble colour 1..7
    int collectNum = 0;
    int reward1 = 0;
    int num1 = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("level", self.level);
        visit("collectType", self.collectType);
        visit("collectNum", self.collectNum);
        visit("reward1", self.reward1);
        visit("num1", self.num1);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// One prop-unlock row: the first level at which the prop is available.
struct UnlockPropData {
    int levelId = 0;
    int bubbleType = 0;  // Battle::BubbleType, for a bubble row
    int itemType = 0;    // Battle::ItemType, for an item row
    int assistType = 0;  // AssistType, for a booster row
    int propType = 0;    // 0 bubble, 1 item, 2 booster
    std::string image;   // icon sprite name

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("levelId", self.levelId);
        visit("bubbleType", self.bubbleType);
        visit("itemType", self.itemType);
        visit("assistType", self.assistType);
        visit("propType", self.propType);
        visit("image", self.image);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// The prop-unlock data asset "Prop/unlockPropTable"; the lookups belong to the app shell.
struct UnlockPropTable {
    std::vector<UnlockPropData> propList;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("propList", self.propList);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// The argument of the reward pop-up.
struct RewardParam {
    Common::RewardType rewardType = Common::RewardType::DailyBonus;
    RewardData rewardData;
    bool canDoubleClaim = false;
    std::string tips;
    bool isGarden = false;
    std::function<void()> callback;
    bool isSeeds = false;

    RewardParam() = default;
    RewardParam(Common::RewardType rewardType_, RewardData rewardData_, bool canDoubleClaim_, std::string tips_,
                bool isGarden_, bool isSeeds_, std::function<void()> callback_)
        : rewardType(rewardType_), rewardData(rewardData_), canDoubleClaim(canDoubleClaim_), tips(std::move(tips_)),
          isGarden(isGarden_), callback(std::move(callback_)), isSeeds(isSeeds_) {}
};

// The argument of the confirm dialog: its text, where it opens, its icon, and what confirming does.
struct TipsParam {
    std::string text;
    engine::Ref<engine::GameObject> parent;
    std::shared_ptr<const engine::Sprite> sprite;
    std::function<void()> callback;

    TipsParam() = default;
    TipsParam(std::string text_, engine::Ref<engine::GameObject> parent_, std::shared_ptr<const engine::Sprite> sprite_,
              std::function<void()> callback_)
        : text(std::move(text_)), parent(parent_), sprite(std::move(sprite_)), callback(std::move(callback_)) {}
};

// Loads a table resource that is a JSON array of objects into rows of T. Nullopt with a logged
// error naming the resource when it is missing, not an array, or holds a row that is not an object.
template <class T>
std::optional<std::vector<T>> LoadTableList(std::string_view resource);
// Loads a table resource that is one JSON object into T; nullopt (logged) otherwise.
template <class T>
std::optional<T> LoadTableObject(std::string_view resource);

// The JSON of a resource, or nullopt with "[Config] failed to load table <resource>: <why>".
std::optional<engine::Json> LoadTableJson(std::string_view resource);
void LogTableError(std::string_view resource, std::string_view why);

template <class T>
std::optional<std::vector<T>> LoadTableList(std::string_view resource) {
    std::optional<engine::Json> json = LoadTableJson(resource);
    if (!json) return std::nullopt;
    if (!json->is_array()) {
        LogTableError(resource, "not a JSON array");
        return std::nullopt;
    }
    std::vector<T> rows;
    rows.reserve(json->size());
    for (size_t i = 0; i < json->size(); ++i) {
        const engine::Json& row = (*json)[i];
        if (!row.is_object()) {
            LogTableError(resource, "row " + std::to_string(i) + " is not an object");
            return std::nullopt;
        }
        T item{};
        item.FromJson(row);
        rows.push_back(std::move(item));
    }
    return rows;
}

template <class T>
std::optional<T> LoadTableObject(std::string_view resource) {
    std::optional<engine::Json> json = LoadTableJson(resource);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        LogTableError(resource, "not a JSON object");
        return std::nullopt;
    }
    T value{};
    value.FromJson(*json);
    return value;
}

}  // namespace Config
