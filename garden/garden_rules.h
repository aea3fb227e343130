#pragma once
// The garden's rules over the save, apart from any screen: growth by wall time, random seeds,
// the bag's stacks and the collection's counts. The screens call these and then write the save.

#include <optional>
#include <string>

#include "core/daily_shop.h"
#include "core/nurturing_config_table.h"
#include "core/save.h"
#include "engine/base/date_time.h"

namespace UI::NurturingSystem {

inline constexpr int kRandomOrdinarySeed = 11;
inline constexpr int kRandomRareSeed = 12;

// True when at least `minutes` (fractional) have passed from plantingTime to the wall clock's now.
bool IsBloom(engine::DateTime plantingTime, int minutes);

// The planting moment of a record. A time that is missing or cannot be read is logged and
// counts as now (the record is given that time, so the pot grows from here on).
engine::DateTime ReadPlantingTime(Common::PlantingData& record);

// The flower a ripening seed turns into: a random ordinary seed draws 1..7, a random rare one
// 7..9 (engine::Random, so a seeded run repeats); any other id stays.
int ResolveRandomSeed(int flowerId);

// The first stack of that kind, or null.
Common::BagItemData* FindBagItem(Common::Save& save, int itemType);
// Takes one from the stack with exactly this (id, itemType); an emptied stack is removed.
// False when there is no such stack. No write.
bool TakeBagItem(Common::Save& save, int id, int itemType);

// Whether the bag holds anything that is not a seed (the fertiliser face of a growing pot).
bool HasFertilizer(const Common::Save& save);

// Removes the pot's first planting record and counts the flower into the collection.
// Returns true when this was the first of its kind (the collection's red dot).
bool Harvest(Common::Save& save, int flowerPotId, int flowerId);

// One record per flower row, count 0, when the collection list is empty.
void SeedCollection(Common::Save& save, const Config::NurturingConfigTable& table);

// Flowers by rarity: index 0 all rows, 1..3 the rows of that rate.
struct RarityCounts {
    int counts[4] = {0, 0, 0, 0};
};
RarityCounts CountByRarity(const Config::NurturingConfigTable& table);

// The unlock level of the first pot row above curLevelId, in table order; 999 when none.
int NextUnlockLevel(const Config::NurturingConfigTable& table, int curLevelId);

// The seed shop's day: a product's purchases left, and whether it can be sold at all
// (its flower has been harvested).
bool IsFlowerHarvested(const Common::Save& save, int flowerId);

}  // namespace UI::NurturingSystem

namespace UI::NurturingSystem {
// The new day's shop is the one the main menu resets.
using Common::ResetDailyShop;
}  // namespace UI::NurturingSystem
