/*
 * Gives the menu its default behaviour: a table of feature callbacks, event progress kept in the
 * key-value store, and a local sign-in flag. Features fill the table through Register, and Open,
 * BadgeDue and Guide look the entry up at call time, so a part nobody registered yields false. The
 * race methods share their keys: OnRaceLevelWon counts up to 7, and PayRaceAtMenuStart pays at
 * exactly 7 and resets the keys from the reward panel's callback.
 */
#include "ui/menu_services.h"

#include <algorithm>

#include "core/global.h"
#include "core/services.h"
#include "core/reward_types.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/random.h"
#include "engine/render/localization.h"
#include "ui/reward_panel.h"
#include "engine/base/log.h"
#include "ui/util.h"

namespace Shell {

// The switch has no default, so compilers that check enum switches can point out a new feature
// without a name.
const char* MenuFeatureName(MenuFeature feature) {
    switch (feature) {
        case MenuFeature::DailyBonus: return "DailyBonus";
        case MenuFeature::LuckyWheel: return "LuckyWheel";
        case MenuFeature::StageRewards: return "StageRewards";
        case MenuFeature::DailyTask: return "DailyTask";
        case MenuFeature::Shop: return "Shop";
        case MenuFeature::DailyChallenge: return "DailyChallenge";
        case MenuFeature::Plant: return "Plant";
        case MenuFeature::WowChallenge: return "WowChallenge";
        case MenuFeature::CollectBubbles: return "CollectBubbles";
        case MenuFeature::PenguinComeHome: return "PenguinComeHome";
        case MenuFeature::PenguinComeHomeRacing: return "PenguinComeHomeRacing";
        case MenuFeature::GuardBubblePlanet: return "GuardBubblePlanet";
        case MenuFeature::Garden: return "Garden";
        case MenuFeature::Health: return "Health";
        case MenuFeature::CloudSave: return "CloudSave";
    }
    return "Unknown";
}

// The enum value is the array index, so a feature added after CloudSave gets null here until
// kMenuFeatureCount covers it.
const MenuEntry* IMenuFeatures::Entry(MenuFeature feature) const {
    const int index = static_cast<int>(feature);
    if (index < 0 || index >= kMenuFeatureCount) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

// False covers an unregistered opener as well as one that ran and failed; the caller cannot tell
// them apart.
bool IMenuFeatures::Open(MenuFeature feature, int param) {
    const MenuEntry* entry = Entry(feature);
    return entry && entry->open && entry->open(param);
}

bool IMenuFeatures::BadgeDue(MenuFeature feature) {
    const MenuEntry* entry = Entry(feature);
    return entry && entry->badge && entry->badge();
}

bool IMenuFeatures::Guide(MenuFeature feature, engine::Button* menuButton) {
    const MenuEntry* entry = Entry(feature);
    return entry && entry->guide && entry->guide(menuButton);
}

void IMenuFeatures::OpenLevel(int levelId) {
    if (openLevel_) {
        openLevel_(levelId);
        return;
    }
    // The level and mode are set before LoadBattle so that they are in place when loading begins.
    Common::Global::BattleData::levelId = levelId;
    Common::Global::BattleData::GameMode = Common::GameMode::Normal;
    Common::Util::LoadBattle(false);
}

// A part registered later overwrites an earlier one of the same kind, and a feature outside the
// table is dropped without a log.
void IMenuFeatures::Register(MenuFeature feature, MenuEntry entry) {
    const int index = static_cast<int>(feature);
    if (index < 0 || index >= kMenuFeatureCount) return;
    MenuEntry& slot = entries_[static_cast<size_t>(index)];
    if (entry.open) slot.open = std::move(entry.open);
    if (entry.badge) slot.badge = std::move(entry.badge);
    if (entry.guide) slot.guide = std::move(entry.guide);
}

void IMenuFeatures::RegisterLevelOpener(std::function<void(int)> open) { openLevel_ = std::move(open); }

IMenuFeatures& MenuTable() {
    if (!Common::Services::IsProvided<IMenuFeatures>()) Common::Services::Provide<IMenuFeatures, IMenuFeatures>();
    return Common::Services::Get<IMenuFeatures>();
}

// Unlike the race counter below, this one has no upper limit here.
void IEventProgress::OnWowLevelWon() {
    engine::KeyValueStore::SetInt("WowChallengProcess", engine::KeyValueStore::GetInt("WowChallengProcess", 0) + 1);
}

// Further wins leave the counter at 7, since min(7, 8) is 7, so the exact test in
// PayRaceAtMenuStart still holds.
void IEventProgress::OnRaceLevelWon() {
    engine::KeyValueStore::SetInt("PenguinComeHomeProcess",
                                  std::min(7, engine::KeyValueStore::GetInt("PenguinComeHomeProcess", 0) + 1));
    // A missing key counts as 50 penguins. Each win takes a random number away but leaves at least
    // 1: 50 less 6 is 44, while 3 less 6 becomes 1.
    const int penguins = engine::KeyValueStore::GetInt("PenguinComeHomePenguins", 50);
    engine::KeyValueStore::SetInt("PenguinComeHomePenguins", std::max(1, penguins - engine::Random::Range(5, 8)));
}

void IEventProgress::OnWowGiveUp() {
    // The stored end time is one hour, 3600 seconds, ahead of the wall clock.
    Common::SettingsStoreManager::SetDate("WowChallengeFailEndTime", engine::WallClock::Now().AddSeconds(3600));
}

// Same hour as for the wow event; the race payout deletes this key.
void IEventProgress::OnRaceGiveUp() {
    Common::SettingsStoreManager::SetDate("PenguinComeHomeFailEndTime", engine::WallClock::Now().AddSeconds(3600));
}

bool IEventProgress::PayRaceAtMenuStart() {
    if (engine::KeyValueStore::GetInt("PenguinComeHomeProcess", 0) != 7) return false;
    const int penguins = engine::KeyValueStore::GetInt("PenguinComeHomePenguins", 50);
    // Integer division shares out 1000 coins: 44 penguins give 22, a single one gives 1000. The
    // test keeps a stored 0 from dividing by zero.
    const int coins = penguins > 0 ? 1000 / penguins : 0;
    Config::RewardData data;
    data.reward1 = static_cast<int>(Common::RewardsPropType::Coin);
    data.number1 = coins;
    const std::string tip = engine::Localization::Get("Share rewards with {0} other players", {std::to_string(penguins)});
    UI::Panel::RewardPanel* panel = UI::Panel::RewardPanel::LoadPanel();
    // Progress stays at 7 here, so the next menu start tries again.
    if (!panel) return false;
    // The keys go with the claim, so a prize is never lost to a pop-up that did not open.
    panel->Show(Config::RewardParam(Common::RewardType::PenguinRace, data, false, tip, false, true, [] {
        // The end date is overwritten with the minimum date, while the other keys are deleted, so
        // progress reads as 0 and the penguins as 50 again.
        Common::SettingsStoreManager::SetDate("PenguinComeHomeEndTime", engine::DateTime::MinValue());
        for (const char* key : {"PenguinComeHomeProcess", "PenguinComeHomePenguins", "PenguinComeHomeFailEndTime"})
            engine::KeyValueStore::DeleteKey(key);
    }));
    return true;
}

// Signs in locally by setting a flag. A repeated call returns early, so listeners hear about a
// change once.
void IAccount::GoogleLogin() {
    if (signedIn_) return;
    signedIn_ = true;
    engine::Log::Info("[Account] signed in as the local player");
    Notify(true);
}

void IAccount::Logout() {
    if (!signedIn_) return;
    // Cleared before Notify, so a listener that asks AuthState already gets the new state.
    signedIn_ = false;
    Notify(false);
}

}  // namespace Shell
