#pragma once
// What the battle's HUD and panels reach outside the battle: the advertising service, the
// prop-unlock table, the level-start tip panels and the shell's level panels. Those layers
// register here at start-up; an empty hook is skipped (or, for the panels, falls back to
// the battle's own plain outcome panel). Tests replace the hooks and reset them after.

#include <functional>
#include <utility>

namespace Battle {

class IPropInfo;

struct BattleServices {
    // The advertising service: is a rewarded ad ready; play one of a BaseAdsManager
    // reward type and run onPaid once it pays.
    std::function<bool()> rewardedAdsIsReady;
    std::function<void(int rewardType, std::function<void()> onPaid)> showRewardAds;
    // (locked, unlock level) of an item type at a level.
    std::function<std::pair<bool, int>(int levelId, int itemType)> itemLock;
    // The level-start tip panel of a level.
    std::function<void(int levelId)> showNewbiePanel;
    // The shell's battle panels. Empty: the plain outcome panel stands in for the ends.
    std::function<void()> showContinuePanel;
    std::function<void()> showRetryPanel;
    std::function<void()> showPausePanel;
    std::function<void(IPropInfo&)> showShoppingPanel;
    std::function<void()> showPenguinRaceFailed;
};

BattleServices& GetBattleServices();
void ResetBattleServices();

}  // namespace Battle
