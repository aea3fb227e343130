#pragma once
// The fixed numbers of the guard bubble planet.

#include <array>
#include <map>

namespace Manager {

// The battle items the generators serve, as the battle numbers them (ItemType).
enum class ItemType : int { None = 0, Rocket = 1, Lightning = 2, Laser = 3, UniversalColor = 4, Bomb = 5 };

struct GuardBubblePlanetConfig {
    static constexpr int OpenLevel = 10;
    static constexpr int EveryShotExpendsStars = 3;
    static constexpr int InitialHPOfTheFirstUFO = 20000;
    static constexpr int GeneratorSpawnItemHour = 8;
    static constexpr int UFOGenCoolDownHour = 12;  // declared; no rule reads it
    static constexpr int UFOAddExtraHP = 5000;
    static constexpr int GeneratorAttackAdd = 400;
    static constexpr int BaseAttackDamage = 500;

    // Wrenches that upgrade a generator from the key level to the next (5 is the top level).
    static inline const std::map<int, int> GeneratorLevelUpgradeConfig = {
        {1, 500}, {2, 1000}, {3, 1500}, {4, 2000}, {5, 2500}};
    // Items one claim yields at each generator level.
    static inline const std::map<int, int> GeneratorSpawnItemCountConfig = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // Weights of the drop kinds: Rocket, Lightning, Laser, UniversalColor, 50 coins.
    static constexpr std::array<int, 5> DropItemWeight = {20, 20, 20, 20, 20};
};

}  // namespace Manager
