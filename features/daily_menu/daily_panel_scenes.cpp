#include "features/daily_menu/daily_panel_scenes.h"

#include <string>

#include "battle/bubbles/prefab_map.h"
#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_common/daily_panel_kit.h"
#include "features/daily_task/daily_task.h"
#include "features/daily_task/daily_task_manager.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"

namespace Daily {

namespace {

// One daily panel alone, with the battle's art map so the reward icons are drawn.
template <Common::PanelKind T>
void RegisterDailyPanelScene(const std::string& name, int index, void (*prepare)() = nullptr) {
    engine::SceneManager::Register(name, index, [prepare] {
        Daily::BuildPanelScene([prepare] {
            engine::GameObject::Create("PrefabMap").AddComponent<Battle::PrefabMap>();
            // The reward pop-up lies on this scene's canvas, where it is drawn and tapped: a
            // rewarded view or a spin pays through its claim as in the game.
            Common::PanelManager::Instance().Obtain<UI::Panel::RewardPanel>();
            if (prepare) prepare();
            Common::PanelManager::Instance().Show<T>();
        });
    });
}

}  // namespace

void RegisterDailyPanelScenes() {
    int index = 100;
    RegisterDailyPanelScene<UI::LuckyWheel>("LuckyWheel", index++, [] {
        // Alone, the wheel has no menu to refill its spins; a first run gets the table's.
        using Store = Common::SettingsStoreManager;
        if (!Store::HasKey(Store::WheelTotalTimes)) {
            Store::SetFreeTimes(Common::Global::Config::luckyWheelConfig.freeTimes);
            Store::SetTotalTimes(Common::Global::Config::luckyWheelConfig.totalTimes);
        }
    });
    RegisterDailyPanelScene<UI::StageRewards>("StageRewards", index++);
    RegisterDailyPanelScene<UI::Panel::ShopPanel>("ShopPanel", index++);
    RegisterDailyPanelScene<UI::Panel::DailyBonus>("DailyBonus", index++);
    RegisterDailyPanelScene<UI::Panel::ChallengePanel>("ChallengePanel", index++);
    RegisterDailyPanelScene<UI::DailyTask>("DailyTask", index++, [] { Manager::DailyTaskManager::Instance().Init(); });
}

}  // namespace Daily
