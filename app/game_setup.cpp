#include "app/game_setup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ads/ads_core_hooks.h"
#include "ads/base_ads_manager.h"
#include "ads/threaded_callback.h"
#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/launcher_services.h"
#include "battle/presentation/battle_services.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "shell/debug_panel.h"
#include "core/global.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"
#include "core/gpu_memory_manager.h"
#include "core/level_config_table.h"
#include "core/loader.h"
#include "core/save_notifier.h"
#include "ui/tip_manager.h"
#include "ui/util.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "features/daily_task/daily_task_manager.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "core/unlock_prop_table.h"

namespace app {

namespace {

// A save that cannot be written is told to the player with a toast over the current screen.
class SaveFailureToast final : public Common::SaveNotifier {
public:
    void OnSaveWriteFailed() override {
        engine::Ref<engine::GameObject> parent;
        if (Battle::Battle* battle = Common::Global::Object::battle.Get()) parent = battle->GetGameObject();
        Common::TipManager::Instance().ShowTip("Your progress could not be saved. The game will try again.", parent);
    }
};

void InstallServices(const Options& options) {
    static SaveFailureToast saveFailureToast;
    Common::SaveNotifier::SetCurrent(&saveFailureToast);
    platform::RegisterDesktopJavaClasses();
    BaseAdsManager::INSTANCE.Get();
    ads::InstallCoreHooks();
    ThreadedCallbackManager::EnsureInstance();
    Manager::GuardBubblePlanetManager::InstallSaveHook();
    if (!options.analyticsFile.empty()) platform::Analytics::SetFileOutput(true, options.analyticsFile);
    Common::TipManager::InstallHooks();

    UI::Panel::RewardPanel::Install();
    Common::RewardManager::GetHooks().showDoubleRewardAd = [](std::function<void()> onPaid) {
        BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::DoubleReward, std::move(onPaid));
    };
    auto& rewardPanel = UI::Panel::RewardPanel::GetHooks();
    rewardPanel.rewardSprite = [](int code) {
        Battle::PrefabMap* map = Battle::PrefabMap::Current();
        return map ? map->rewardSpriteMap.GetSpriteByIndex(code) : std::string();
    };
    rewardPanel.flowerSprite = [](int id) {
        Battle::PrefabMap* map = Battle::PrefabMap::Current();
        return map ? map->flowerSpriteMap.GetSpriteByIndex(id) : std::string();
    };
    rewardPanel.panelParent = []() -> engine::GameObject* {
        Battle::Battle* battle = Common::Global::Object::battle.Get();
        return battle ? &battle->GetGameObject() : nullptr;
    };

    auto& util = Common::Util::GetServices();
    util.adStartLevel = [] { return BaseAdsManager::INSTANCE->ReturnADStartLvl(); };
    util.showNormalInterstitial = [] { BaseAdsManager::INSTANCE->ShowNormalInterstitial(); };
    util.clearDailyTasks = [] { Manager::DailyTaskManager::Instance().Clear(); };

    Battle::GetLauncherServices().abDifficulty = [] { return BaseAdsManager::AB_DIFFICULTY; };

    auto& battle = Battle::GetBattleServices();
    battle.rewardedAdsIsReady = [] { return BaseAdsManager::INSTANCE->RewardedAdsIsReady(); };
    battle.showRewardAds = [](int type, std::function<void()> onPaid) {
        BaseAdsManager::INSTANCE->ShowRewardAds(static_cast<BaseAdsManager::RewardType>(type), std::move(onPaid));
    };
    battle.itemLock = [](int levelId, int itemType) {
        Shell::ItemLock lock = Shell::UnlockPropTable::Current().SelectItemLockByLevelId(levelId, itemType);
        return std::pair{lock.isLocked, lock.unlockLevel};
    };
}

// A development battle: the level must be in the info table and its file must load.
bool CheckDevelopmentLevel(int level, int mode, std::string& error) {
    Config::LevelConfigTable table(level, mode);
    if (!table.IsValid()) {
        error = "cannot start level " + std::to_string(level) + " in mode " + std::to_string(mode) + ": " +
                (table.Error().empty() ? std::string("not in the level tables") : table.Error());
        return false;
    }
    return true;
}

}  // namespace

std::string SetUpGame(const Options& options, std::string& error) {
    const std::filesystem::path store = std::filesystem::path(engine::Application::DataPath()) / "settings.json";
    if (!engine::KeyValueStore::Open(store)) engine::Log::Error("[App] cannot open the settings store " + store.string());
    Common::Loader::LoadConfig();
    InstallServices(options);

    Battle::RegisterBattleScene();
    Battle::InstallLevelStartTips();
    // Releases painted artwork on low memory and scene changes, for the whole run.
    engine::GameObject& memory = engine::GameObject::Create("GPUMemoryManager");
    memory.AddComponent<Common::GPUMemoryManager>();
    engine::DontDestroyOnLoad(memory);
#if BUBBLE_DEV
    auto& cheats = Common::DebugPanel::GetHooks();
    cheats.inBattle = [] { return Common::Global::Object::battle.IsLive(); };
    cheats.battleLevelMode = [] {
        Battle::Battle* b = Common::Global::Object::battle.Get();
        return b ? b->levelData.mode : 0;
    };
#endif

    // With no menu yet, the game starts straight into the battle of the player's current level.
    std::string scene = options.scene.empty() ? "Battle" : options.scene;
    if (!engine::SceneManager::HasScene(scene)) {
        error = "unknown scene " + scene;
        return {};
    }
    if (scene == "Battle") {
        int level = options.level.value_or(0);
        if (level == 0) level = Config::LevelConfigTable::LastShippedLevel(Common::Global::Config::save.curLevelId);
        const int mode = options.mode.value_or(0);
        if (!CheckDevelopmentLevel(level, mode, error)) return {};
        Common::Global::BattleData::levelId = level;
        Common::Global::BattleData::GameMode = mode;
        if (options.scene.empty()) {
            // Past the last shipped level, "next" replays the last one.
            Battle::Battle::OnStartFailed() = [](const std::string& why) {
                const int last = Config::LevelConfigTable::LastShippedLevel(Common::Global::BattleData::levelId);
                if (last == Common::Global::BattleData::levelId) {
                    std::fprintf(stderr, "bubble: %s\n", why.c_str());
                    engine::Application::Quit();
                    return;
                }
                Common::Global::BattleData::levelId = last;
                engine::SceneManager::LoadScene("Battle");
            };
        } else {
            // No menu to return to: a level that fails later ends the program with its reason.
            Battle::Battle::OnStartFailed() = [](const std::string& why) {
                std::fprintf(stderr, "bubble: %s\n", why.c_str());
                engine::Application::Quit();
            };
        }
    }
    return scene;
}

}  // namespace app
