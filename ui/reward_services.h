#pragma once
// What the reward machinery and pop-up reach in the screens above the UI layer. Each screen
// provides its service while it lives; the defaults have no flight targets, so a claim still
// credits and closes.

#include <string>

#include "engine/object/game_object.h"
#include "engine/ui/text.h"
#include "ui/reward_art.h"

namespace UI {

// The icons of reward codes (the one table of every screen) and of flowers (the garden's art;
// none by default).
class IRewardArt {
public:
    virtual ~IRewardArt() = default;
    virtual std::string RewardSprite(int code) { return code > 0 ? RewardSprites().GetSpriteByIndex(code) : std::string(); }
    virtual std::string FlowerSprite(int flowerId) { return {}; }
};

// The current screen the game knows of (the battle's UI, the main menu); null: none.
class IPopupHost {
public:
    virtual ~IPopupHost() = default;
    virtual engine::GameObject* PopupParent() { return nullptr; }
};

// Where toasts and pop-ups show: the root canvas of the host's current screen, else the first
// drawn root canvas of the scene (a development start that shows one panel); null when the
// scene has none.
engine::GameObject* CurrentScreenCanvas();

// The main menu: its feature-button badges and its coin bar, which a coin reward lifts over
// the pop-up while the coins fly into it.
class IMainMenuTargets {
public:
    virtual ~IMainMenuTargets() = default;
    virtual void UpdateMainBtn() {}
    virtual engine::Text* MainCoinText() { return nullptr; }
    virtual void HighlightCoinObj(engine::GameObject& newParent) {}
    virtual void RestoreHighlightCoinObj() {}
    // Restarts the race button's countdown from the stored end time (a race just began).
    virtual void InitPenguinComeHomeBtn() {}
    // Redraws the free-coins button from the stored cooldown (a free-coins view was taken).
    virtual void InitDailyCoinsBtn() {}
};

// The seven-day sign-in panel's coin label and bag.
class IDailyBonusTargets {
public:
    virtual ~IDailyBonusTargets() = default;
    virtual engine::Text* CoinText() { return nullptr; }
    virtual engine::GameObject* Bag() { return nullptr; }
};

// The garden screen: its collection button (seeds) or bag button, and the guide to a newly
// harvested flower in its collection.
class IGardenTargets {
public:
    virtual ~IGardenTargets() = default;
    virtual engine::GameObject* GardenTarget(bool isSeeds) { return nullptr; }
    virtual void ShowGardenGuide(int flowerId) {}
};

}  // namespace UI
