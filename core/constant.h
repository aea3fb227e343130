/*
 * Collects compile-time game limits, reward amounts, resource paths and storage keys in nested
 * structs, so code refers to them by name and no instance is needed.
 */
#pragma once
// Fixed numbers of the game rules and fixed resource and key names.

#include <string_view>

namespace Common {

struct Constant {
    // The matched universal-colour item starts its same-colour search this many rows up.
    static constexpr int ColorMatchRowNum = 5;

    struct GamePlayConfig {
        static constexpr int MaxLevel = 5500;
        static constexpr int DailyCoinsNum = 150;
        static constexpr int OpenAddFiveBubbleBtnLv = 5;
        static constexpr int ChallengeLevelTotalCount = 150;
        static constexpr int ChallengeModeCoinsCount = 200;
        static constexpr int PlantModeDropsCount = 100;
        static constexpr int MaxPlantLevel = 50;
        static constexpr int MaxHealth = 5;
        // At 1200 seconds per life, refilling from 0 to the maximum of 5 takes 6000 seconds, or
        // 100 minutes.
        static constexpr int HealthRestorationInterval = 1200;  // seconds per life
        static constexpr int HealthRestorationCoin = 1000;
    };

    // These repeat the values of ChallengeModeCoinsCount and PlantModeDropsCount but are separate
    // constants, so changing one does not change the other.
    struct GameRewardConfig {
        static constexpr int ChallengeModeRewardCount = 200;
        static constexpr int PlantModeRewardCount = 100;
    };

    struct ConfigPath {
        static constexpr std::string_view LevelConfigPath = "Levels/level";
        static constexpr std::string_view ChallengeLevelConfigPath = "ChallengeLevels/level";
        static constexpr std::string_view PlantLevelConfigPath = "PlantLevels/level";
        static constexpr std::string_view WowChallengeLevelsConfigPath = "WowChallengeLevels/level";
        static constexpr std::string_view LevelDataName = "levelData";
    };

    struct DailyPrefs {
        // The key text differs from the constant's name. Stored values are found by the text, so
        // changing it would lose sight of those saved under the old key.
        static constexpr std::string_view PlantRewardGenerateTime = "PlantRewardClaimTime";
        static constexpr std::string_view PlantCanClaimRewardsCount = "PlantCanClaimRewardsCount";
        static constexpr std::string_view HealthConsumptionTime = "HealthConsumptionTime";
    };
};

}  // namespace Common
