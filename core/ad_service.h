#pragma once
// The advertising service as the game's layers see it. The ad layer provides it at start-up;
// until then (and in tests that provide none) no ad is ever ready and nothing is shown.

#include <functional>

namespace Common {

// What a rewarded ad is watched for.
enum class AdRewardType : int {
    Null = 0,
    GetMoney = 1,
    DoubleReward = 2,
    DoubleMoney = 3,
    Upgrade = 4,
    GetSkin = 5,
    Revive = 6,
    SkinProgress = 7,
    Test = 8,
    GetItem = 9,
    GetPowerBubble = 10,
    WheelBonus = 11,
    DailyTask = 12,
    AddBubble = 13,
};

class IAdService {
public:
    virtual ~IAdService() = default;
    virtual bool RewardedAdsIsReady() { return false; }
    // Plays a rewarded ad; runs onPaid once, only when the ad pays.
    virtual void ShowRewardAds(AdRewardType type, std::function<void()> onPaid) {}
    // The player's new current level after a first win.
    virtual void SetCurrentLevel(int curLevelId) {}
    // The first level after which leaving a battle may show an interstitial; 0: no ads.
    virtual int AdStartLevel() { return 0; }
    virtual void ShowNormalInterstitial() {}
    // The A/B difficulty switch of the ad settings (0 at start).
    virtual int AbDifficulty() { return 0; }
};

}  // namespace Common
