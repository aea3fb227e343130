#pragma once
// The garden's four tables: flowers, fertilisers, flower pots and seed-shop products.
// Lookups scan in table order and the first matching row wins.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace Config {

// Ids 1..10 are the flowers, 11 and 12 the random ordinary and random rare seeds.
struct FlowerData {
    int id = 0;
    std::string name;
    int rate = 0;          // 1 ordinary, 2 rare, 3 legend
    int maturityTime = 0;  // minutes from planting to ripeness
    std::string description;
    int price = 0;         // carried, not read

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("name", self.name);
        visit("rate", self.rate);
        visit("maturityTime", self.maturityTime);
        visit("description", self.description);
        visit("price", self.price);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct FertilizerData {
    int id = 0;
    std::string name;
    int rate = 0;
    int effectTime = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("name", self.name);
        visit("rate", self.rate);
        visit("effectTime", self.effectTime);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

// Rows stand in ascending unlockLevel.
struct FlowerPotData {
    int id = 0;
    int unlockLevel = 0;

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("unlockLevel", self.unlockLevel);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

struct GardenProductData {
    int id = 0;
    int flowerId = 0;
    int purchaseTimes = 0;  // purchases allowed per day
    int price = 0;          // coins per purchase

    template <class Self, class Visitor>
    static void Fields(Self& self, Visitor& visit) {
        visit("id", self.id);
        visit("flowerId", self.flowerId);
        visit("purchaseTimes", self.purchaseTimes);
        visit("price", self.price);
    }
    engine::Json ToJson() const { return engine::JsonFromFields(*this); }
    void FromJson(const engine::Json& json) { engine::JsonReadFields(json, *this); }
};

enum class FlowerPotState { Lock = 0, Empty = 1, Seed = 2, Bloom = 3 };

class NurturingConfigTable {
public:
    static constexpr std::string_view FlowerDataPath = "Config/FlowerData";
    static constexpr std::string_view FertilizerDataPath = "Config/FertilizerData";
    static constexpr std::string_view FlowerPotDataPath = "Config/FlowerPotData";
    static constexpr std::string_view GardenProductDataPath = "Config/GardenProductData";

    // Empty tables; Load fills them.
    NurturingConfigTable() = default;
    // All four tables, or nullopt with a logged error naming the resource that failed.
    static std::optional<NurturingConfigTable> Load();

    // Null after logging "Error Config" when no row has the id.
    const FlowerData* GetFlowerDataById(int id) const;
    const FertilizerData* GetFertilizerData(int id) const;
    // Null without a log.
    const FlowerPotData* GetFlowerPotData(int id) const;
    // True when the pot's unlockLevel lies strictly below levelId (pass Save::curLevelId).
    bool IsUnlockFlowerPot(int id, int levelId) const;

    std::vector<FlowerData> flowerDataList;
    std::vector<FertilizerData> fertilizerDataList;
    std::vector<FlowerPotData> flowerPotDataList;
    std::vector<GardenProductData> gardenProductDataList;
};

}  // namespace Config
