#pragma once
// Reward sources and reward codes shared by the reward machinery and its callers.

namespace Common {

// Where a reward comes from.
enum class RewardType {
    DailyBonus = 0,
    LuckyWheel = 1,
    StageRewards = 2,
    DailyTask = 3,
    Garden = 4,
    DailyCoins = 5,
    Shop = 6,
    Plant = 7,
    CollectBubbles = 8,
    PenguinRace = 9,
};

// The reward codes of RewardData slots.
enum class RewardsPropType {
    Coin = 1,
    Rocket = 101,
    Lightning = 102,
    LaserProp = 103,
    UniversalColorCount = 104,
    BombBooster = 105,
    TwoRocket = 106,
    AddSlot = 107,
    Fertilizer = 999,
    FlowerSeed = 1000,
    Flower1 = 1001,
    Flower2 = 1002,
    Flower3 = 1003,
    Flower4 = 1004,
    Flower5 = 1005,
    Flower6 = 1006,
    Flower7 = 1007,
    Flower8 = 1008,
    Flower9 = 1009,
    Flower10 = 1010,
    FlowerRandom1 = 1011,
    FlowerRandom2 = 1012,
};

}  // namespace Common
