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
