/*
 * Keeps the planet's rules over one record in the save, reached through PlayerInfo. Init binds
 * that record and seeds it once; after that, queries go through Info(), which falls back to a
 * blank record while nothing is bound. Ready times, levels and hit points are read afresh on each
 * call, so there is no cache to keep in step. The star service forwards earned stars to the live
 * manager, and CalcDropItem only computes a result that its caller must apply.
 */
#include "features/planet/guard_bubble_planet_manager.h"

#include <algorithm>
#include <numeric>

#include "core/counters.h"
#include "core/global.h"
#include "core/services.h"
#include "core/unlock_prop_table.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/base/random.h"

namespace Manager {

namespace {

using Config = GuardBubblePlanetConfig;

Common::Save& TheSave() { return Common::Global::Config::save; }

// Stands in for an unbound record so that a missing Init never crashes.
Common::GuardBubblePlanetInfo& Blank() {
    static Common::GuardBubblePlanetInfo blank;
    // Cleared on every call, so a write made while unbound does not survive to the next access.
    blank = Common::GuardBubblePlanetInfo{};
    static bool logged = false;
    if (!logged) {
        logged = true;
        engine::Log::Error("[GuardBubblePlanet] used before Init; a blank record answers");
    }
    return blank;
}

// A template so that one switch serves both const and mutable records. The null is cast because
// all returns of a deduced type must agree. None and Bomb have no generator and give null.
template <class Info>
auto* LevelField(Info& info, ItemType type) {
    switch (type) {
        case ItemType::Rocket: return &info.rocketGeneratorLevel;
        case ItemType::Lightning: return &info.lightningGeneratorLevel;
        case ItemType::Laser: return &info.laserGeneratorLevel;
        case ItemType::UniversalColor: return &info.colorBallGeneratorLevel;
        default: return static_cast<decltype(&info.rocketGeneratorLevel)>(nullptr);
    }
}

template <class Info>
auto* ReadyField(Info& info, ItemType type) {
    switch (type) {
        case ItemType::Rocket: return &info.rocketReadyTime;
        case ItemType::Lightning: return &info.lightningReadyTime;
        case ItemType::Laser: return &info.laserReadyTime;
        case ItemType::UniversalColor: return &info.colorBallReadyTime;
        default: return static_cast<decltype(&info.rocketReadyTime)>(nullptr);
    }
}

int ItemCount(const Common::Save& save, ItemType type) {
    switch (type) {
        case ItemType::Rocket: return save.rocketItemCount;
        case ItemType::Lightning: return save.lightningCount;
        case ItemType::Laser: return save.laserCount;
        case ItemType::UniversalColor: return save.universalColorCount;
        default: return 0;
    }
}

}  // namespace

void GuardBubblePlanetManager::Awake() {
    GameMain::Singleton<GuardBubblePlanetManager>::Awake();
    // A duplicate component stops here and installs nothing.
    if (!IsInstance()) return;
    InstallSaveHook();
}

namespace {
class PlanetStars final : public Common::IPlanetStars {
public:
    void AddStars(int stars) override {
        // Checking HasInstance first keeps a star award from creating a manager; with none alive
        // the stars are dropped.
        if (GuardBubblePlanetManager::HasInstance()) GuardBubblePlanetManager::Instance().AddStar(stars);
    }
};
}  // namespace

void GuardBubblePlanetManager::InstallSaveHook() {
    // The check makes repeated calls harmless, as both start-up and Awake may get here.
    if (!Common::Services::IsProvided<Common::IPlanetStars>())
        Common::Services::Provide<Common::IPlanetStars, PlanetStars>();
}

const Common::GuardBubblePlanetInfo& GuardBubblePlanetManager::Info() const {
    return PlayerInfo ? *PlayerInfo : Blank();
}

Common::GuardBubblePlanetInfo& GuardBubblePlanetManager::Info() { return PlayerInfo ? *PlayerInfo : Blank(); }

void GuardBubblePlanetManager::Init() {
    PlayerInfo = &TheSave().guardBubblePlanetInfo;
    // The flag limits seeding to the first run for a save; a second pass would overwrite the star
    // total and the UFO's current hit points.
    if (PlayerInfo->isInitStarNum) return;
    int stars = 0;
    for (const Common::LevelData& level : TheSave().levelData) stars = engine::SaturatingAdd(stars, level.starCount);
    PlayerInfo->star = stars;
    PlayerInfo->isInitStarNum = true;
    // Needs PlayerInfo bound already, because GetMaxHp reads alienLevel through it. At alienLevel
    // 0 this gives 20000.
    PlayerInfo->alienCurrentHP = GetMaxHp();
}

bool GuardBubblePlanetManager::IsActivityOpen() const {
    return Common::Global::abSwitches.abActivity != 0 && TheSave().curLevelId >= Config::OpenLevel;
}

int64_t GuardBubblePlanetManager::GetRemainingTime(ItemType itemType) const {
    const int64_t* ready = ReadyField(Info(), itemType);
    // A ready time of 0, stored or for a type without a generator, gives a negative result and so
    // counts as claimable.
    return (ready ? *ready : 0) - engine::WallClock::Now().Ticks();
}

GuardBubblePlanetManager::PropUnlock GuardBubblePlanetManager::IsUnlockProp(ItemType itemType) const {
    Shell::ItemLock lock = Shell::UnlockPropTable::Current().SelectItemLockByLevelId(TheSave().curLevelId, itemType);
    return {lock.isLocked, lock.unlockLevel, ItemCount(TheSave(), itemType)};
}

void GuardBubblePlanetManager::AddStar(int star) {
    // Skips Info() on purpose of the null check: before Init the stars are ignored and no error is
    // logged.
    if (PlayerInfo) PlayerInfo->star = engine::SaturatingAdd(PlayerInfo->star, star);
}

GuardBubblePlanetManager::WrenchAndCoin GuardBubblePlanetManager::GetWrenchAndCoin() const {
    return {Info().wrench, TheSave().coin};
}

int GuardBubblePlanetManager::GetMaxHp() const {
    // Saturating steps keep a huge alienLevel from overflowing. Level 3 gives 20000 + 3 x 5000 =
    // 35000.
    return Common::SaturatingAdd(Config::InitialHPOfTheFirstUFO, Common::SaturatingMul(Info().alienLevel, Config::UFOAddExtraHP));
}

GuardBubblePlanetManager::UfoHp GuardBubblePlanetManager::GetUfoHp() const { return {Info().alienCurrentHP, GetMaxHp()}; }

int GuardBubblePlanetManager::GetAttack() const {
    const auto& info = Info();
    // Levels count whether or not the item is locked. Levels 1, 2, 0 and 1 sum to 4, so the attack
    // is 500 + 4 x 400 = 2100.
    int levels = info.rocketGeneratorLevel + info.lightningGeneratorLevel + info.laserGeneratorLevel +
                 info.colorBallGeneratorLevel;
    return Config::BaseAttackDamage + Config::GeneratorAttackAdd * levels;
}

void GuardBubblePlanetManager::AlienLevelUp() {
    auto& info = Info();
    // The level must rise before the refill, since GetMaxHp depends on it: going from 0 to 1
    // refills to 25000.
    Common::AddTo(info.alienLevel, 1);
    info.alienCurrentHP = GetMaxHp();
}

GuardBubblePlanetManager::UfoHp GuardBubblePlanetManager::ChangeHp(int change) {
    auto& info = Info();
    // Damage is a negative change and stops at 0: 1500 with -2100 leaves 0.
    info.alienCurrentHP = std::max(0, Common::SaturatingAdd(info.alienCurrentHP, change));
    return GetUfoHp();
}

int GuardBubblePlanetManager::GetStar() const { return Info().star; }

// In the result, level is the player's current level and genlevel the generator's own. A type
// without a generator comes back unlocked with both at 0.
GuardBubblePlanetManager::GenInfo GuardBubblePlanetManager::GetGenInfoByItemType(ItemType itemType) const {
    PropUnlock unlock = IsUnlockProp(itemType);
    if (const int* level = LevelField(Info(), itemType))
        return {unlock.isLock, TheSave().curLevelId, *level, unlock.unlockLv};
    return {false, 0, 0, unlock.unlockLv};
}

int GuardBubblePlanetManager::GetItemGenLevel(ItemType itemType) const {
    const int* level = LevelField(Info(), itemType);
    return level ? *level : 0;
}

// Returns null when unbound instead of using the blank record, so callers must check before
// writing.
int* GuardBubblePlanetManager::GeneratorLevel(ItemType itemType) { return PlayerInfo ? LevelField(*PlayerInfo, itemType) : nullptr; }

int64_t* GuardBubblePlanetManager::ReadyTime(ItemType itemType) { return PlayerInfo ? ReadyField(*PlayerInfo, itemType) : nullptr; }

GuardBubblePlanetManager::DropItem GuardBubblePlanetManager::CalcDropItem() const {
    DropItem drop;
    drop.wrench = engine::Random::Range(5, 12);

    const auto& weights = Config::DropItemWeight;
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    const int r = engine::Random::Range(0, total);
    int kind = static_cast<int>(weights.size()) - 1;
    for (int i = 0, sum = 0; i < static_cast<int>(weights.size()); ++i) {
        sum += weights[static_cast<size_t>(i)];
        // The first running sum above r wins. With r = 45 the sums 20 and 40 fail and 60 passes,
        // giving kind 2; r = 20 already belongs to kind 1.
        if (sum > r) {
            kind = i;
            break;
        }
    }
    if (kind == 4) {
        drop.itemType = ItemType::None;
        drop.coin = 50;
    } else {
        // Relies on the weights following the order of ItemType values 1 to 4, so kind 2 becomes
        // Laser. A locked item pays the 50 coins instead.
        ItemType item = static_cast<ItemType>(kind + 1);
        if (IsUnlockProp(item).isLock) {
            drop.itemType = ItemType::None;
            drop.coin = 50;
        } else {
            drop.itemType = item;
            drop.coin = 0;
        }
    }

    const UfoHp hp = GetUfoHp();
    const int attack = GetAttack();
    const float u = engine::Random::Range(0.f, 0.01f);
    const float maxHp = static_cast<float>(hp.maxHP);
    // The critical chance grows with attack and with lost health, capped at one half. Attack 2100
    // against 17500 of 35000 gives 0.009 + 0.15, plus u. The casts matter, as integer division
    // would turn the health ratio into 0.
    const float p = std::min(0.5f, u + static_cast<float>(attack) * 0.15f / maxHp +
                                       (1.f - static_cast<float>(hp.currentHP) / maxHp) * 0.3f);
    const float v = engine::Random::Range(0.f, 1.f);
    drop.isCrit = p > v;
    return drop;
}

}  // namespace Manager
