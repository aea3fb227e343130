/*
 * Brings the game up in a fixed order and answers with the name of the first scene, without
 * loading it. Services and ads come first, scene and template registration next, and the check of
 * the requested scene last, since it can only accept names registered by then. The small classes
 * at the top are forwarding adapters: lower layers call an interface, and the call lands in a
 * manager of a higher layer. The level and mode of a development battle are handed on through
 * globals.
 */
#include "app/game_setup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>

#include "ads/ad_service_provider.h"
#include "ads/base_ads_manager.h"
#include "ads/native/native_ads_start.h"
#include "ads/native/oppo_native_ads_core.h"
#include "ads/threaded_callback.h"
#include "app/ads_setup.h"
#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/gpu_memory_manager.h"
#include "core/level_config_table.h"
#include "core/loader.h"
#include "core/services.h"
#include "core/unlock_prop_table.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/ui_look.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"
#include "features/daily_menu/daily_panel_scenes.h"
#include "features/daily_menu/menu_features.h"
#include "features/daily_task/daily_task_manager.h"
#include "features/events/event_features.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "garden/garden_art.h"
#include "garden/garden_menu_entry.h"
#include "garden/garden_scene.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "services/cloud_save_panel.h"
#include "services/menu_account.h"
#include "services/online_services.h"
#include "services/oppo_game_analytics_manager.h"
#include "shell/debug_panel.h"
#include "shell/level/level_services.h"
#include "shell/login/loading_progress.h"
#include "shell/screen_services.h"
#include "shell/shell.h"
#include "ui/reward_manager.h"
#include "ui/reward_services.h"
#include "ui/tip_manager.h"
#include "ui/util.h"

namespace app {

namespace {

// Adapters from the interfaces the lower layers declare to the services that fill them.
class TaskSink final : public Battle::ITaskSink {
public:
    void OnTriggerTask(const Manager::TaskEventArg& arg) override { Manager::DailyTaskManager::Instance().OnTriggerTask(arg); }
    // One report of popped or hit bubbles feeds two separate managers, the daily tasks and the
    // bubble collection. The other two notifications concern the daily tasks alone.
    void TriggerBubbles(std::span<const int> bubbleTypes) override {
        Manager::DailyTaskManager::Instance().TriggerBubbles(bubbleTypes);
        Manager::CollectBubbleTaskManager::Instance().TriggerBubbles(bubbleTypes);
    }
    void OnLevelVictory() override { Manager::DailyTaskManager::Instance().OnLevelVictory(); }
};

class DailyTaskCache final : public Common::IDailyTaskCache {
public:
    void Clear() override { Manager::DailyTaskManager::Instance().Clear(); }
};

class LevelTracking final : public Battle::ILevelTracking {
public:
    void TrackLevelStart(int id) override { OppoGameAnalyticsManager::Instance().TrackGameLevelStart(id); }
    void TrackLevelSuccess(int id) override { OppoGameAnalyticsManager::Instance().TrackGameLevelSuccessful(id); }
    void TrackLevelFailed(int id) override { OppoGameAnalyticsManager::Instance().TrackGameLevelFailed(id); }
};

// The reward icons are the UI layer's table; flowers are the garden's art.
class RewardArt final : public UI::IRewardArt {
public:
    // The current prefab map is asked first. With no current map, or when the map has an empty
    // name for this id, the garden's own lookup answers, so the function works outside a battle
    // too.
    std::string FlowerSprite(int id) override {
        Battle::PrefabMap* map = Battle::PrefabMap::Current();
        std::string sprite = map ? map->flowerSpriteMap.GetSpriteByIndex(id) : std::string();
        return sprite.empty() ? UI::NurturingSystem::FlowerSprite(id) : sprite;
    }
};

// A development start has no menu to return to: a level that cannot start ends the program.
class ExitOnStartFailure final : public Battle::IBattleStartFailure {
public:
    // Provided by SetUpGame only when the start scene is Battle. The reason goes to stderr because
    // the program is about to end and no screen will show it.
    void OnStartFailed(const std::string& why) override {
        std::fprintf(stderr, "bubble: %s\n", why.c_str());
        engine::Application::Quit();
    }
};

// Called after the configuration is loaded and before SetUpAds, which reads settings through
// BaseAdsManager::INSTANCE. Each Provide call names the interface first and the class that fills
// it second; users look the service up by the interface.
void InstallServices(const Options& options) {
    using Common::Services;
    platform::DesktopJavaOptions java;
    // An empty option leaves the region that DesktopJavaOptions starts with, so the default is
    // kept in one place. The value must be set before the classes are registered with it.
    if (!options.nativeRegion.empty()) java.region = options.nativeRegion;
    platform::RegisterDesktopJavaClasses(java);
    BaseAdsManager::INSTANCE.Get();
    ads::ProvideAdService();
    ThreadedCallbackManager::EnsureInstance();
    Manager::GuardBubblePlanetManager::InstallSaveHook();
    // The path was made absolute while the options were parsed, so it doesn't depend on the data
    // folder.
    if (!options.analyticsFile.empty()) platform::Analytics::SetFileOutput(true, options.analyticsFile);
    Common::TipManager::ProvideToasts();
    Shell::ProvideScreenServices();
    Services::Provide<Battle::ITaskSink, TaskSink>();
    Services::Provide<Common::IDailyTaskCache, DailyTaskCache>();
    Services::Provide<Battle::ILevelTracking, LevelTracking>();
    Services::Provide<UI::IRewardArt, RewardArt>();
#if BUBBLE_DEV
    Common::ProvideBattleCheats();
#endif
    ::Services::StartOnlineServices(options.cloudUrl);
    ::Services::ProvideMenuAccount();
    Shell::ProvideLevelServices();
    Daily::ProvideDailyFeatures();
    // The braces fill the switches by position: plant edition, its start date, guard planet
    // switch. All three have the same type, so a swapped order would still compile and give the
    // wrong event a value.
    Features::ApplyEventSwitches({options.plantConfig, options.plantDate, options.activity});
    Features::ProvideEventFeatures();
    UI::NurturingSystem::ProvideGardenMenuEntry();

    // Native ads: off unless an exchange is given; the start-up component decides by region.
    if (!options.nativeEndpoint.empty()) OppoAds::OppoNativeAdsCore::Instance().settings.UseExchange(options.nativeEndpoint);
    // These two calls run with or without an exchange address; the option above only changes the
    // settings they find.
    OppoAds::RegisterNativeAdsTemplates();
    OppoAds::EnsureNativeAdsStart();
}

// A development battle: the level must be in the info table and its file must load.
bool CheckDevelopmentLevel(int level, Common::GameMode mode, std::string& error) {
    // Building the table does the lookup for this level and mode, and its state then tells whether
    // the level can be played. Nothing global is touched, so a refusal has nothing to undo.
    Config::LevelConfigTable table(level, mode);
    if (!table.IsValid()) {
        // An empty table error stands for a level that is not listed. For level 9999 in mode 0 the
        // text would be "cannot start level 9999 in mode 0: not in the level tables"; otherwise
        // the table's own reason follows the colon.
        error = "cannot start level " + std::to_string(level) + " in mode " + std::to_string(static_cast<int>(mode)) + ": " +
                (table.Error().empty() ? std::string("not in the level tables") : table.Error());
        return false;
    }
    return true;
}

}  // namespace

void RegisterGameTemplates() {
    engine::ui::RegisterLooks();
    Battle::InstallLevelStartTips();
}

// Steps already done are not undone on a failure: the caller gets an empty name and is expected to
// stop, not to call again with other options.
std::string SetUpGame(const Options& options, std::string& error) {
    const std::filesystem::path store = std::filesystem::path(engine::Application::DataPath()) / "settings.json";
    // A store that cannot be opened is logged and the start goes on. It is opened ahead of
    // InstallServices because the event switches applied there are kept in the settings.
    if (!engine::KeyValueStore::Open(store)) engine::Log::Error("[App] cannot open the settings store " + store.string());
    Common::Loader::LoadConfig();
    InstallServices(options);
    // SetUpAds has already written the reason into error, so the empty name is enough here. The
    // return comes before any scene is registered.
    if (!SetUpAds(options, error)) return {};
    // A wheel spin cut off by a quit is paid now, once.
    UI::LuckyWheel::PayPendingSpin();

    // The registrations from here on must stay above the HasScene check, or a valid scene name
    // would be refused as unknown.
    Battle::RegisterBattleScene();
    Daily::RegisterDailyPanelScenes();
    Shell::InstallShell();
    UI::NurturingSystem::RegisterGardenScene();
    RegisterGameTemplates();
#if BUBBLE_DEV
    Common::CreateDebugPanel();
#endif
    Features::RegisterEventScenes();
    engine::SceneManager::AddSceneLoadedListener(
        [](const std::string& name) { engine::Log::Info("[Scene] " + name + " is active"); });
    // Releases painted artwork on low memory and scene changes, for the whole run.
    engine::GameObject& memory = engine::GameObject::Create("GPUMemoryManager");
    memory.AddComponent<Common::GPUMemoryManager>();
    // Without this the object would go away with the scene it was created in, and the memory
    // handling would stop at the first scene change.
    engine::DontDestroyOnLoad(memory);
    // The music and the sounds, for the whole run, whichever scene it starts in.
    Common::CreateAudioManager();

    // The game starts in the loading scene; --scene starts a development scene instead.
    std::string scene = options.scene.empty() ? "Login" : options.scene;
    if (!engine::SceneManager::HasScene(scene)) {
        error = "unknown scene " + scene;
        return {};
    }
    // The loading scene picks the language; a development start skips it.
    if (scene != "Login") Shell::ApplyLanguage();
    if (scene == "Battle") {
        // Zero stands for "no level given", which cannot clash with a real choice because parsing
        // accepts levels from 1. With --level 12 the battle uses 12; without it, the saved current
        // level is passed to LastShippedLevel and its answer is used.
        int level = options.level.value_or(0);
        if (level == 0) level = Config::LevelConfigTable::LastShippedLevel(Common::Global::Config::save.curLevelId);
        // A battle without --mode is played in mode 0.
        const Common::GameMode mode = Common::GameModeFromInt(options.mode.value_or(0));
        // The check runs before the globals below are written, so a refused level leaves the
        // battle data as it was.
        if (!CheckDevelopmentLevel(level, mode, error)) return {};
        // Only the scene name is returned, so the level and the mode reach the battle through
        // these globals and must be set before the scene loads.
        Common::Global::BattleData::levelId = level;
        Common::Global::BattleData::GameMode = mode;
        Common::Services::Provide<Battle::IBattleStartFailure, ExitOnStartFailure>();
    }
    return scene;
}

}  // namespace app
