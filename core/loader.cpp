/*
 * Reads the save, the configuration tables and the first-run keys. LoadConfig takes the save at
 * once but gathers the tables in locals and writes them to Global::Config only after all have
 * loaded, so a failure cannot leave new tables mixed with old ones. LoadDefaults and ApplyDefaults
 * split reading from publishing in the same way, which lets LoadDefaultConfiguration refresh just
 * their three tables. LoadPref uses the stored "init" key to tell the first start from later ones.
 */
#include "core/loader.h"

#include "core/daily_tables.h"
#include "core/global.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "platform/analytics.h"

namespace Common {

namespace {

struct DefaultTables {
    std::vector<Config::RewardData> dailyBonus;
    Config::LuckyWheelConfig luckyWheel;
    std::vector<Config::StageRewardData> stageRewards;
};

// Reads all three tables before testing them, so one failure does not keep the others from being
// tried. The Check calls run before either caller can publish the rows.
std::optional<DefaultTables> LoadDefaults() {
    auto dailyBonus = Config::LoadTableList<Config::RewardData>("Config/DefaultDailyBonus");
    auto luckyWheel = Config::LoadTableObject<Config::LuckyWheelConfig>("Config/DefaultLuckyWheel");
    auto stageRewards = Config::LoadTableList<Config::StageRewardData>("Config/DefaultStarBonus");
    if (!dailyBonus || !luckyWheel || !stageRewards) return std::nullopt;
    Config::CheckDailyBonus(*dailyBonus);
    Config::CheckLuckyWheel(*luckyWheel);
    Config::CheckStageRewards(*stageRewards);
    return DefaultTables{std::move(*dailyBonus), std::move(*luckyWheel), std::move(*stageRewards)};
}

void ApplyDefaults(DefaultTables tables) {
    Global::Config::dailyBonusConfigTable = std::move(tables.dailyBonus);
    Global::Config::luckyWheelConfig = std::move(tables.luckyWheel);
    Global::Config::stageRewardDataList = std::move(tables.stageRewards);
}

}  // namespace

bool Loader::LoadConfig() {
    // The player's data comes first and is always taken, so a broken table never leaves an
    // old or blank save in memory for the next write to store.
    Global::Config::save = Save::LoadSaveData();

    auto env = Config::LoadTableObject<Env>("Env");
    // A table held from an earlier call is reused and put back unchanged at the end; unlockOk
    // turns false only when a load was needed and failed.
    std::shared_ptr<Config::UnlockPropTable> unlockProps = Global::Config::unlockPropTable;
    bool unlockOk = true;
    if (!unlockProps) {
        auto table = Config::LoadTableObject<Config::UnlockPropTable>("Prop/unlockPropTable");
        if (table)
            unlockProps = std::make_shared<Config::UnlockPropTable>(std::move(*table));
        else
            unlockOk = false;
    }
    auto nurturing = Config::NurturingConfigTable::Load();
    auto dailyTasks = Config::LoadTableList<Config::DailyTaskData>("Config/DailyTasksConfig");
    auto defaults = LoadDefaults();
    auto plant = Config::LoadTableObject<Config::PlantConfig>("PlantConfig");
    auto collect = Config::LoadTableList<Config::CollectBubbleTaskData>("Config/CollectBubbleTaskConfig");

    if (!env || !unlockOk || !nurturing || !dailyTasks || !defaults || !plant || !collect) {
        engine::Log::Error("[Loader] the configuration tables did not load; keeping the tables held before");
        // The newly loaded save stays in place, and the loaded flag keeps the value it had.
        return false;
    }
    Global::Config::env = *env;
    Global::Config::unlockPropTable = std::move(unlockProps);
    Global::Config::nurturingConfigTable = std::move(*nurturing);
    Global::Config::dailyTaskDataList = std::move(*dailyTasks);
    ApplyDefaults(std::move(*defaults));
    Global::Config::plantConfig = std::move(*plant);
    Global::Config::collectBubbleTaskDataList = std::move(*collect);
    Global::Config::loaded = true;
    return true;
}

bool Loader::LoadDefaultConfiguration() {
    auto defaults = LoadDefaults();
    if (!defaults) return false;
    ApplyDefaults(std::move(*defaults));
    return true;
}

int Loader::LoadPref() {
    if (engine::KeyValueStore::GetInt("init", 0) != 0) return 1;
    // Sets "init" to 1, so a later call takes the return above and does not send the event again.
    InitPref();
    Global::BattleData::levelId = 1;
    platform::Analytics::LogEvent("First_open");
    return 2;
}

void Loader::InitPref() {
    engine::KeyValueStore::SetInt("init", 1);
    engine::KeyValueStore::SetInt("musicOn", 1);
    engine::KeyValueStore::SetInt("soundOn", 1);
    engine::KeyValueStore::SetString("challengeData", "2023/11/1");
    // A failed write is only logged: InitPref returns nothing, so LoadPref still gives 2.
    if (!engine::KeyValueStore::Save()) engine::Log::Error("[Loader] could not store the first-run keys");
}

}  // namespace Common
