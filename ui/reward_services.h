#pragma once
// What the reward machinery and pop-up reach in the screens above the UI layer. Each screen
// provides its service while it lives; the defaults show no art and have no flight targets,
// so a claim still credits and closes.

#include <string>

#include "engine/object/game_object.h"
#include "engine/ui/text.h"

namespace UI {

// The icons of reward codes and flowers (the battle's prefab map).
class IRewardArt {
public:
    virtual ~IRewardArt() = default;
    virtual std::string RewardSprite(int code) { return {}; }
    virtual std::string FlowerSprite(int flowerId) { return {}; }
};

// Where a new pop-up goes: the current screen's object; null: the reward manager's own.
class IPopupHost {
public:
    virtual ~IPopupHost() = default;
    virtual engine::GameObject* PopupParent() { return nullptr; }
};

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
