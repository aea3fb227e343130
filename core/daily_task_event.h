#pragma once
// What a battle reports to the daily tasks: the kind of step and how far it goes.

namespace Manager {

enum class DailyTaskType : int {
    PopAll = 1,
    PopRed = 2,
    PopGreen = 3,
    PopBlue = 4,
    PopYellow = 5,
    Reflect = 8,
    Drop = 9,
    UseRocket = 10,
    UseLaser = 11,
    UseBomb = 12,
    UseLightning = 13,
    TrigBoom = 14,
    TrigRoadBlock = 15,
    TrigLightning = 16,
    TrigRocket = 17,
    ActiveEnergy = 18,
    TrigAir = 19,
};

// One step of task progress, filled by the sender.
struct TaskEventArg {
    DailyTaskType dailyTaskType{};
    int taskProgress = 0;
};

}  // namespace Manager
