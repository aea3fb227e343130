/*
 * Loads the four garden tables as a unit and answers lookups by id with pointers into its own
 * lists, so those pointers last only until the lists change or the table is destroyed.
 */
#include "core/nurturing_config_table.h"

#include "core/config_tables.h"
#include "engine/base/log.h"

namespace Config {

using engine::Json;

std::optional<NurturingConfigTable> NurturingConfigTable::Load() {
    auto flowers = LoadTableList<FlowerData>(FlowerDataPath);
    auto fertilizers = LoadTableList<FertilizerData>(FertilizerDataPath);
    auto pots = LoadTableList<FlowerPotData>(FlowerPotDataPath);
    auto products = LoadTableList<GardenProductData>(GardenProductDataPath);
    // Tested after all four reads, so one failed table does not keep the rest from being tried.
    if (!flowers || !fertilizers || !pots || !products) return std::nullopt;
    NurturingConfigTable table;
    table.flowerDataList = std::move(*flowers);
    table.fertilizerDataList = std::move(*fertilizers);
    table.flowerPotDataList = std::move(*pots);
    table.gardenProductDataList = std::move(*products);
    return table;
}

const FlowerData* NurturingConfigTable::GetFlowerDataById(int id) const {
    for (const FlowerData& row : flowerDataList)
        if (row.id == id) return &row;
    engine::Log::Error("Error Config");
    return nullptr;
}

const FertilizerData* NurturingConfigTable::GetFertilizerData(int id) const {
    for (const FertilizerData& row : fertilizerDataList)
        if (row.id == id) return &row;
    engine::Log::Error("Error Config");
    return nullptr;
}

const FlowerPotData* NurturingConfigTable::GetFlowerPotData(int id) const {
    for (const FlowerPotData& row : flowerPotDataList)
        if (row.id == id) return &row;
    return nullptr;
}

bool NurturingConfigTable::IsUnlockFlowerPot(int id, int levelId) const {
    const FlowerPotData* pot = GetFlowerPotData(id);
    // An unknown pot counts as locked. The comparison is strict: with unlockLevel 10, the pot is
    // still locked at level 10 and open at 11.
    return pot != nullptr && pot->unlockLevel < levelId;
}

}  // namespace Config
