#pragma once
// Development starts that show one daily panel alone (--scene LuckyWheel, StageRewards,
// ShopPanel, DailyBonus, ChallengePanel, DailyTask), each on its own scene.

namespace Daily {

void RegisterDailyPanelScenes();

}  // namespace Daily
