#pragma once
// The state the whole process shares: live scene components reached by name, the parameters
// of the next battle, the result of the last one, flags that cross scene switches, and the
// loaded tables with the one Save. Main thread only.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/ab_switches.h"
#include "core/config_tables.h"
#include "core/game_mode.h"
#include "core/env.h"
#include "core/level_config_table.h"
#include "core/nurturing_config_table.h"
#include "core/save.h"
#include "engine/base/date_time.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"

// Components of the layers above, reached only through weak handles here.
class Main;
namespace Battle {
class Battle;
class PrefabMap;
}  // namespace Battle

namespace Common {

class Ami;
class AudioManager;

class Global {
public:
    // Set by each component when it is created; a handle tests empty once its scene is gone.
    struct Object {
        static inline engine::Ref<::Main> main;
        static inline engine::Ref<::Battle::Battle> battle;
        static inline engine::Ref<::Battle::PrefabMap> prefabMap;
        static inline engine::Ref<Ami> ami;
        static inline engine::Ref<AudioManager> audioManager;
    };

    // Parameters of the coming battle.
    struct BattleData {
        static inline ::Common::GameMode GameMode = ::Common::GameMode::Normal;  // picks the level folder
        static inline int levelId = 0;
        static inline bool freeBomb = false;
        static inline bool twoRocket = false;
        static inline bool addSlot = false;
        static inline bool addBall = false;
        static inline engine::DateTime dateInfo = engine::DateTime::MinValue();
        static inline bool isWowchallenge = false;
        static inline bool isPenguinComeHome = false;
    };

    // The last battle's result for the main menu.
    struct BattleResult {
        static inline int starCount = 0;
        static inline int levelId = 0;  // 0: nothing to show
        static inline bool isPlayAmi = false;
        static inline bool isChallenge = false;
    };

    struct Misc {
        static inline int firstHarvestFlowerId = -1;  // -1: none
        static inline bool showPlaypanel = false;
        static inline bool isPlantLevel = false;
        static inline bool playPlantAnim = false;
    };

    // Filled by Loader::LoadConfig; `loaded` tells whether it has run successfully.
    struct Config {
        static inline bool loaded = false;
        static inline std::shared_ptr<::Config::LevelConfigTable> levelConfigTable;
        static inline Save save;
        static inline Env env;
        static inline std::shared_ptr<::Config::UnlockPropTable> unlockPropTable;
        static inline std::vector<::Config::RewardData> dailyBonusConfigTable;
        static inline ::Config::LuckyWheelConfig luckyWheelConfig;
        static inline std::vector<::Config::StageRewardData> stageRewardDataList;
        static inline ::Config::NurturingConfigTable nurturingConfigTable;
        static inline std::vector<::Config::DailyTaskData> dailyTaskDataList;
        static inline std::vector<::Config::CollectBubbleTaskData> collectBubbleTaskDataList;
        static inline ::Config::PlantConfig plantConfig;
    };

    // The A/B switches; the ad manager's statics of the same meaning forward here.
    static inline AbSwitches abSwitches;

    // GameMode Normal and the four booster flags off; the level id and event flags stay.
    static void ResetBattleData();
    // Star count and level id 0; isPlayAmi and isChallenge stay.
    static void ResetBattleResult();
    // Offers a rewarded ad: when none is ready shows the loading toast under parent; else plays
    // one and runs callback (may be empty) once it pays.
    static void RewardAdsCommonMethod(std::function<void()> callback, engine::Ref<engine::GameObject> parent);
};

}  // namespace Common
