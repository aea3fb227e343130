/*
 * Works directly on the save and config table passed in, keeping no state of its own, so the
 * results depend on those arguments, the wall clock and the random generator. Planting times are
 * repaired here before growth is measured, and a harvest joins the pot's record to the
 * collection's counts. Nothing here writes the save: a caller that changes it through these
 * functions has to write it afterwards.
 */
#include "garden/garden_rules.h"

#include <algorithm>

#include "core/counters.h"
#include "engine/base/log.h"
#include "engine/base/random.h"

namespace UI::NurturingSystem {

// The limit itself counts as grown: with 30 minutes, 29.9 is still growing and 30.0 is in bloom. A
// planting time ahead of the clock gives a negative span, so the pot stays growing.
bool IsBloom(engine::DateTime plantingTime, int minutes) {
    return (engine::WallClock::Now() - plantingTime).TotalMinutes() >= static_cast<double>(minutes);
}

engine::DateTime ReadPlantingTime(Common::PlantingData& record) {
    if (record.plantingTime) {
        if (auto parsed = engine::DateTime::Parse(*record.plantingTime)) return *parsed;
    }
    engine::Log::Error("[Garden] pot " + std::to_string(record.id) + ": planting time '" +
                       record.plantingTime.value_or("") + "' cannot be read; counted as planted now");
    const engine::DateTime now = engine::WallClock::Now();
    // Storing the replacement time matters: otherwise each later read would fail again and restart
    // the growth from zero.
    record.plantingTime = now.ToString();
    return now;
}

int ResolveRandomSeed(int flowerId) {
    // The upper bound is exclusive, so 8 is not drawn here, nor 10 below. Flower 7 belongs to both
    // draws.
    if (flowerId == kRandomOrdinarySeed) return engine::Random::Range(1, 8);
    if (flowerId == kRandomRareSeed) return engine::Random::Range(7, 10);
    return flowerId;
}

// The pointer leads into the save's own list, so don't keep it across TakeBagItem, which may erase
// that stack.
Common::BagItemData* FindBagItem(Common::Save& save, int itemType) {
    for (Common::BagItemData& item : save.bagItems)
        if (item.itemType == itemType) return &item;
    return nullptr;
}

bool TakeBagItem(Common::Save& save, int id, int itemType) {
    auto it = std::find_if(save.bagItems.begin(), save.bagItems.end(),
                           [&](const Common::BagItemData& b) { return b.id == id && b.itemType == itemType; });
    if (it == save.bagItems.end()) return false;
    it->number -= 1;
    // A stack of 2 stays with 1 left; a stack of 1 drops to 0 and is erased, so no empty stack
    // remains to be found by kind.
    if (it->number <= 0) save.bagItems.erase(it);
    return true;
}

bool HasFertilizer(const Common::Save& save) {
    return std::any_of(save.bagItems.begin(), save.bagItems.end(),
                       [](const Common::BagItemData& b) { return b.itemType != Common::BagItemData::kSeed; });
}

bool Harvest(Common::Save& save, int flowerPotId, int flowerId) {
    auto it = std::find_if(save.plantingList.begin(), save.plantingList.end(),
                           [&](const Common::PlantingData& p) { return p.id == flowerPotId; });
    // A missing planting record doesn't stop the harvest; the flower is still counted below.
    if (it != save.plantingList.end()) save.plantingList.erase(it);
    bool first = false;
    for (Common::GardenGuideInfo& info : save.gardenGuideList) {
        if (info.id != flowerId) continue;
        // Must be tested before the count is raised, as a count of 0 is what marks the first
        // harvest. A flower without a collection record is not counted and gives false.
        if (info.owendNumber == 0) first = true;
        Common::AddTo(info.owendNumber, 1);
    }
    return first;
}

void SeedCollection(Common::Save& save, const Config::NurturingConfigTable& table) {
    // A list that already has records is left alone, so the player's counts survive repeated
    // calls.
    if (!save.gardenGuideList.empty()) return;
    for (const Config::FlowerData& row : table.flowerDataList) save.gardenGuideList.push_back({row.id, 0});
}

RarityCounts CountByRarity(const Config::NurturingConfigTable& table) {
    RarityCounts out;
    for (const Config::FlowerData& row : table.flowerDataList) {
        out.counts[0] += 1;
        // The range check keeps the index inside the array. A row with another rate counts in the
        // total alone, so the total can exceed the sum of the three.
        if (row.rate >= 1 && row.rate <= 3) out.counts[row.rate] += 1;
    }
    return out;
}

int NextUnlockLevel(const Config::NurturingConfigTable& table, int curLevelId) {
    // The comparison is strict: with unlock levels 5, 12 and 20 in that order, level 12 gives 20.
    for (const Config::FlowerPotData& row : table.flowerPotDataList)
        if (row.unlockLevel > curLevelId) return row.unlockLevel;
    return 999;
}

bool IsFlowerHarvested(const Common::Save& save, int flowerId) {
    return std::any_of(save.gardenGuideList.begin(), save.gardenGuideList.end(),
                       [&](const Common::GardenGuideInfo& g) { return g.id == flowerId && g.owendNumber > 0; });
}

}  // namespace UI::NurturingSystem
