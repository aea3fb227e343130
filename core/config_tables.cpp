#include "core/config_tables.h"

#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace Config {

using engine::Json;
using engine::JsonRead;
using engine::JsonWrite;

void LogTableError(std::string_view resource, std::string_view why) {
    engine::Log::Error("[Config] failed to load table " + std::string(resource) + ": " + std::string(why));
}

std::optional<Json> LoadTableJson(std::string_view resource) {
    std::optional<std::string> text = engine::Resources::LoadText(resource);
    if (!text) {
        LogTableError(resource, "missing resource");
        return std::nullopt;
    }
    std::optional<Json> json = engine::JsonParse(*text, resource);
    if (!json) LogTableError(resource, "not valid JSON");
    return json;
}

std::pair<int, int> RewardData::Slot(int index) const {
    switch (index) {
        case 1: return {reward1, number1};
        case 2: return {reward2, number2};
        case 3: return {reward3, number3};
        case 4: return {reward4, number4};
        case 5: return {reward5, number5};
        default: return {0, 0};
    }
}

void RewardData::SetSlot(int index, int code, int amount) {
    switch (index) {
        case 1: reward1 = code; number1 = amount; break;
        case 2: reward2 = code; number2 = amount; break;
        case 3: reward3 = code; number3 = amount; break;
        case 4: reward4 = code; number4 = amount; break;
        case 5: reward5 = code; number5 = amount; break;
        default: break;
    }
}

Json RewardData::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "id", id);
    JsonWrite(j, "reward1", reward1);
    JsonWrite(j, "number1", number1);
    JsonWrite(j, "reward2", reward2);
    JsonWrite(j, "number2", number2);
    JsonWrite(j, "reward3", reward3);
    JsonWrite(j, "number3", number3);
    JsonWrite(j, "reward4", reward4);
    JsonWrite(j, "number4", number4);
    JsonWrite(j, "reward5", reward5);
    JsonWrite(j, "number5", number5);
    return j;
}

void RewardData::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "reward1", reward1);
    JsonRead(j, "number1", number1);
    JsonRead(j, "reward2", reward2);
    JsonRead(j, "number2", number2);
    JsonRead(j, "reward3", reward3);
    JsonRead(j, "number3", number3);
    JsonRead(j, "reward4", reward4);
    JsonRead(j, "number4", number4);
    JsonRead(j, "reward5", reward5);
    JsonRead(j, "number5", number5);
}

Json StageRewardData::ToJson() const {
    Json j = RewardData::ToJson();
    JsonWrite(j, "star", star);
    return j;
}
void StageRewardData::FromJson(const Json& j) {
    RewardData::FromJson(j);
    JsonRead(j, "star", star);
}

Json LuckyWheelRewardData::ToJson() const {
    Json j = RewardData::ToJson();
    JsonWrite(j, "weight", weight);
    JsonWrite(j, "icon", icon);
    return j;
}
void LuckyWheelRewardData::FromJson(const Json& j) {
    RewardData::FromJson(j);
    JsonRead(j, "weight", weight);
    JsonRead(j, "icon", icon);
}

Json LuckyWheelConfig::ToJson() const {
    Json j = Json::object();
    JsonWrite(j, "freeTimes", freeTimes);
    JsonWrite(j, "totalTimes", totalTimes);
    JsonWrite(j, "rewards", rewards);
    return j;
}
void LuckyWheelConfig::FromJson(const Json& j) {
    JsonRead(j, "freeTimes", freeTimes);
    JsonRead(j, "totalTimes", totalTimes);
    JsonRead(j, "rewards", rewards);
}

void PlantRewardConfigData::FromJson(const Json& j) {
    JsonRead(j, "Level", Level);
    JsonRead(j, "time", time);
    JsonRead(j, "num", num);
    JsonRead(j, "interval", interval);
    JsonRead(j, "max1", max1);
    JsonRead(j, "max2", max2);
    JsonRead(j, "props", props);
    JsonRead(j, "water", water);
    JsonRead(j, "upreward", upreward);
    JsonRead(j, "rewardnum", rewardnum);
}

void PlantLevelData::FromJson(const Json& j) {
    JsonRead(j, "activity", activity);
    JsonRead(j, "aid", aid);
    JsonRead(j, "id", id);
    JsonRead(j, "bubbles", bubbles);
}

void PlantOpenConfigData::FromJson(const Json& j) {
    JsonRead(j, "activity", activity);
    JsonRead(j, "date", date);
    JsonRead(j, "keep", keep);
    JsonRead(j, "name", name);
}

void PlantConfig::FromJson(const Json& j) {
    JsonRead(j, "reward_config", reward_config);
    JsonRead(j, "level_config", level_config);
    JsonRead(j, "open_config", open_config);
}

void DailyTaskData::FromJson(const Json& j) {
    JsonRead(j, "id", id);
    JsonRead(j, "Group", Group);
    JsonRead(j, "taskType", taskType);
    JsonRead(j, "icon", icon);
    JsonRead(j, "taskDescribe", taskDescribe);
    JsonRead(j, "targetNum", targetNum);
    JsonRead(j, "reward1", reward1);
    JsonRead(j, "num1", num1);
    JsonRead(j, "reward2", reward2);
    JsonRead(j, "num2", num2);
}

void CollectBubbleTaskData::FromJson(const Json& j) {
    JsonRead(j, "level", level);
    JsonRead(j, "collectType", collectType);
    JsonRead(j, "collectNum", collectNum);
    JsonRead(j, "reward1", reward1);
    JsonRead(j, "num1", num1);
}

void UnlockPropData::FromJson(const Json& j) {
    JsonRead(j, "levelId", levelId);
    JsonRead(j, "bubbleType", bubbleType);
    JsonRead(j, "itemType", itemType);
    JsonRead(j, "assistType", assistType);
    JsonRead(j, "propType", propType);
    JsonRead(j, "image", image);
}

void UnlockPropTable::FromJson(const Json& j) { JsonRead(j, "propList", propList); }

}  // namespace Config
