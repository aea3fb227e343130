#pragma once
// What the main menu reaches in the screens built beside it: the feature panels (daily
// features, events, garden, shop, play panel), their badges, and the player's account. Each
// screen registers or provides its part at start-up. Without one a feature button tells the
// player the feature is not there yet, a level button starts that level's battle, and the
// account is a desktop one that starts signed out. They need nothing of the shell, so the
// features reach them from here.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/listeners.h"
#include "engine/base/math.h"

namespace engine {
class Button;
}

namespace Shell {

enum class MenuFeature {
    DailyBonus,
    LuckyWheel,
    StageRewards,
    DailyTask,
    Shop,
    DailyChallenge,
    Plant,
    WowChallenge,
    CollectBubbles,
    PenguinComeHome,
    PenguinComeHomeRacing,
    GuardBubblePlanet,
    Garden,
    Health,
    CloudSave,
};
const char* MenuFeatureName(MenuFeature feature);

inline constexpr int kMenuFeatureCount = static_cast<int>(MenuFeature::CloudSave) + 1;

// A feature's menu entry. A part left empty is not the feature's: the menu then answers with
// its default (the button says the feature is not there yet, no badge, no guide).
struct MenuEntry {
    // Opens the feature's panel; false when it could not open.
    std::function<bool(int param)> open;
    // The feature has something to claim (the button's badge).
    std::function<bool()> badge;
    // A first-time guide: a pulsing finger on the feature's menu button (or, for the sign-in,
    // on its open panel) that follows the player's clicks into the panel. The guide lives
    // with the menu scene. False when it could not start.
    std::function<bool(engine::Button* menuButton)> guide;
};

// The table of the menu's features: each feature registers its entry under its key at
// start-up, so what the menu gets does not depend on the order of set-up.
class IMenuFeatures {
public:
    virtual ~IMenuFeatures() = default;

    // Opens the feature's panel; false when this build has none yet.
    bool Open(MenuFeature feature, int param = 0);
    bool BadgeDue(MenuFeature feature);
    // A level button or the level label: opens the play panel of the level. Without a
    // registered opener the level's battle starts at once.
    void OpenLevel(int levelId);
    // False when this build has no guide for the feature.
    bool Guide(MenuFeature feature, engine::Button* menuButton);

    // Adds the given parts to the feature's entry; the parts left empty keep what another
    // feature registered (the garden guides the sign-in that the daily panels open).
    void Register(MenuFeature feature, MenuEntry entry);
    void RegisterLevelOpener(std::function<void(int levelId)> open);

private:
    const MenuEntry* Entry(MenuFeature feature) const;

    std::array<MenuEntry, kMenuFeatureCount> entries_;
    std::function<void(int)> openLevel_;
};

// The provided table, provided on first use so no entry lands in the registry's unprovided
// default, which outlives a reset.
IMenuFeatures& MenuTable();

// The features' own views on their menu buttons, and what a first win brings them. The
// defaults draw nothing and credit nothing.
class IMenuButtonViews {
public:
    virtual ~IMenuButtonViews() = default;
    // Draws the feature's view on its menu button; the menu calls it at each start for a
    // button it shows.
    virtual void DrawButton(MenuFeature feature, engine::Button& menuButton) {}
    // A level was passed for the first time: the features take what the battle counted for
    // them and fly it from the level's button (a world position) into their menu buttons.
    virtual void LevelPassed(engine::Vec3 from) {}
};

// The timed events' progress as the menu and the level panels step it: a race or wow level
// won or given up, and the race's payout at a menu start. The defaults keep the keys the
// events read; the events' own rules replace them once provided.
class IEventProgress {
public:
    virtual ~IEventProgress() = default;
    virtual void OnWowLevelWon();
    virtual void OnRaceLevelWon();
    virtual void OnWowGiveUp();
    virtual void OnRaceGiveUp();
    // At each menu start: pays a won race. True when a prize pop-up opened.
    virtual bool PayRaceAtMenuStart();
};

// The signed-in player, as the menu bars and the settings see it.
class IAccount {
public:
    virtual ~IAccount() = default;
    virtual bool AuthState() { return signedIn_; }
    virtual void GoogleLogin();
    virtual void Logout();
    // Listeners of sign-in and sign-out (the argument: signed in).
    engine::ListenerId AddListener(std::function<void(bool signedIn)> listener) {
        return listeners_.Add(std::move(listener));
    }
    engine::ListenerId AddListener(const engine::Object& owner, std::function<void(bool signedIn)> listener) {
        return listeners_.Add(owner, std::move(listener));
    }
    void RemoveListener(engine::ListenerId id) { listeners_.Remove(id); }

protected:
    void Notify(bool signedIn) { listeners_.Invoke(signedIn); }

private:
    bool signedIn_ = false;
    engine::Listeners<bool> listeners_;
};

}  // namespace Shell
