#pragma once
// What the main menu reaches in the screens built beside it: the feature panels (daily
// features, events, garden, shop, play panel), their badges, and the player's account. Each
// screen provides its part at start-up. Without a provider a feature button tells the
// player the feature is not there yet, a level button starts that level's battle, and the
// account is a desktop one that starts signed out.

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

class IMenuFeatures {
public:
    virtual ~IMenuFeatures() = default;
    // Opens the feature's panel; false when this build has none yet.
    virtual bool Open(MenuFeature feature, int param = 0) { return false; }
    // The feature has something to claim (the button's badge).
    virtual bool BadgeDue(MenuFeature feature) { return false; }
    // A level button or the level label: opens the play panel of the level. The default
    // starts the level's battle at once.
    virtual void OpenLevel(int levelId);
    // A first-time guide: a pulsing finger on the feature's menu button (or, for the sign-in,
    // on its open panel) that follows the player's clicks into the panel. The guide lives
    // with the menu scene. False when this build has no guide for the feature.
    virtual bool Guide(MenuFeature feature, engine::Button* menuButton) { return false; }
};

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
    // Listeners of sign-in and sign-out; the token removes one.
    int AddListener(std::function<void(bool signedIn)> listener);
    void RemoveListener(int token);

protected:
    void Notify(bool signedIn);

private:
    bool signedIn_ = false;
    int nextToken_ = 1;
    std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
};

}  // namespace Shell
