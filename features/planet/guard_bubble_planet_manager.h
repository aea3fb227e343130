#pragma once
// The guard bubble planet rules: pure rules over the save's
// GuardBubblePlanetInfo. The panel that drives them comes later.
//
// PlayerInfo is bound by Init (the main menu calls it at every start) to the record inside
// Global::Config::save, and is null before. Save::AddAndSaveLevelData reaches AddStar through
// the save's addPlanetStars hook, which the manager installs in its creation step
// (InstallSaveHook does it explicitly at start-up). The other operations expect Init to have
// run; unbound, they read a blank record and log an error once, rather than crash.
//
// A persistent singleton component (GameMain::Singleton): Instance() finds or makes it.
// Main thread only.

#include <cstdint>

#include "core/save.h"
#include "core/singleton.h"
#include "features/planet/guard_bubble_planet_config.h"

namespace Manager {

class GuardBubblePlanetManager final : public GameMain::Singleton<GuardBubblePlanetManager> {
public:
    struct PropUnlock {
        bool isLock = false;
        int unlockLv = 0;
        int count = 0;
    };
    struct WrenchAndCoin {
        int wrench = 0;
        int coin = 0;
    };
    struct UfoHp {
        int currentHP = 0;
        int maxHP = 0;
        friend bool operator==(const UfoHp&, const UfoHp&) = default;
    };
    struct GenInfo {
        bool locked = false;
        int level = 0;
        int genlevel = 0;
        int unlockLevel = 0;
    };
    struct DropItem {
        int wrench = 0;
        ItemType itemType = ItemType::None;
        int coin = 0;
        bool isCrit = false;
    };

    // Points the save's addPlanetStars hook at the live manager (nothing while none lives).
    static void InstallSaveHook();

    // The record of the loaded save; null until Init.
    Common::GuardBubblePlanetInfo* PlayerInfo = nullptr;

    void Init();
    bool IsActivityOpen() const;
    // Ready time minus the local now, in ticks; zero or less is claimable. Types outside 1..4
    // count as ready time 0.
    int64_t GetRemainingTime(ItemType itemType) const;
    PropUnlock IsUnlockProp(ItemType itemType) const;
    void AddStar(int star);
    WrenchAndCoin GetWrenchAndCoin() const;
    UfoHp GetUfoHp() const;
    // Full hit points of the current UFO: 20000 + 5000 x alienLevel.
    int GetMaxHp() const;
    int GetAttack() const;
    void AlienLevelUp();
    UfoHp ChangeHp(int change);
    int GetStar() const;
    GenInfo GetGenInfoByItemType(ItemType itemType) const;
    int GetItemGenLevel(ItemType itemType) const;
    // Rolls one shot's drop; changes nothing. Random draws in order: wrench, kind, u, v.
    DropItem CalcDropItem() const;

    // The record's fields for a generator (null outside 1..4), for the panel.
    int* GeneratorLevel(ItemType itemType);
    int64_t* ReadyTime(ItemType itemType);

    // Unbinds (tests).
    void ResetForTests() { PlayerInfo = nullptr; }

protected:
    void Awake() override;

private:
    const Common::GuardBubblePlanetInfo& Info() const;
    Common::GuardBubblePlanetInfo& Info();
};

}  // namespace Manager
