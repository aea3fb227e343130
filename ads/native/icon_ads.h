#pragma once
// The icon ad of the battle screen and its timed coin reward.
//
// IconAds lives on a persistent object (it hears every scene load) and shows the icon
// only in the "Battle" scene. Loads run only while a battle is on and their waits count
// battle time only: the first 5 s into the first battle, a new ad 60 s after each one,
// and after a failure again with a doubling pause (3 s, 6 s, ... at most 60 s); the
// failure is reported when its pause ends. A tap loads the next ad at once, beside a load
// already under way. The picture is fitted into the icon's box as measured at start, so
// ads of other shapes never shrink it. Impression trackers fire once per ad, when the icon
// is actually on screen; clicks open the ad's address through the URL opener and fire the
// click trackers.
//
// IconController fills a bar over 100 s of game time; once full, the next tap on the ad
// also opens the reward panel, whose claim pays 50, 100, ... up to 300 coins.

#include <string>

#include "ads/native/oppo_native_ads_core.h"
#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace OppoAds {

class IconController final : public engine::Component {
public:
    static constexpr float TimerDuration = 100.f;
    static constexpr int BasicMoney = 50;
    static constexpr int MaxMoneyPer = 300;

    engine::Ref<engine::ui::Image> showImage;
    engine::Ref<engine::GameObject> counter;
    engine::Ref<engine::Button> fakeCloseButton;
    engine::Ref<engine::ui::Image> cashGetTimerDisplay;  // a filled bar, 0..1
    engine::Ref<engine::GameObject> awardPanelGObj;
    bool canReceiveAward = false;

    void OpenRewardPanel();
    int CurrentShouldReceiveMoney() const;
    void ResetTimer();
    void UpdateTimerDisplay();
    void TimerComplete();
    void ContinueActiveTimer() { canTimer_ = true; }
    void StopAndRefreshTimer();
    // The claim button's handler.
    void Claim();
    float CurrentTimer() const { return currentTimer_; }
    int ReceivedCount() const { return currentReceiveIndex_; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> chanceValue_;
    engine::Ref<engine::Text> rewardNum_;
    float currentTimer_ = 0.f;
    bool canTimer_ = true;
    int currentReceiveIndex_ = 0;
    bool bound_ = false;
};

class IconAds final : public engine::Component {
public:
    static constexpr int kFirstLoadMs = 5000;
    static constexpr int kRefreshMs = 60000;
    static constexpr int kRetryMs = 3000;
    static constexpr int kMaxRetryMs = 60000;
    static constexpr std::string_view kBattleScene = "Battle";

    struct ButtonCooldown {
        float cooldownDuration = 1.f;
        double until = -1.0;
        bool IsCoolingDown() const;
        void StartCooldown();
    };

    engine::Ref<engine::GameObject> pedestal;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Button> adsButton;
    engine::Ref<engine::Button> fakeCloseButton;
    engine::Ref<IconController> iconController;

    engine::Task<> LoadInterActAds(bool isShowDifferent);
    // Sets the next load durationMs of game time from now (it runs once a battle is on).
    void WaitForSecondsToShowOppoAds(int durationMs, bool isShowDifferent);
    void OnAdsLoaded(const std::string& title, SpritePtr image, const std::string& url, JsonNodePtr adm);
    void OnSceneChanged(const std::string& scene);
    void OnClick();

    // The pause after the given number of failures in a row.
    static int RetryDelayMs(int failures);
    int Failures() const { return failures_; }
    bool IsLoaded() const { return isLoaded_; }
    const std::string& TargetUrl() const { return targetUrl_; }
    engine::Vec2 Box() const { return box_; }
    bool IsShown() const;

protected:
    void Start() override;
    void Update() override;

private:
    static bool InBattle();
    void Show();
    void Hide();

    engine::Task<> Cycle();

    // Game time spent in battles, and the point of it at which the next load runs
    // (infinite while a load runs).
    double battleClock_ = 0.0;
    double deadline_ = 0.0;
    bool nextShowDifferent_ = false;
    int waitedMs_ = 0;             // the length of the pending wait
    bool failurePending_ = false;  // a failed load to report when its pause ends
    int loading_ = 0;              // loads under way
    ButtonCooldown cooldown_;
    engine::Vec2 box_{};
    std::string targetUrl_;
    JsonNodePtr adm_;
    bool isLoaded_ = false;
    bool impressionFired_ = true;
    int failures_ = 0;
};

// Builds the icon ad from its look "UI/IconAds" on a persistent object (once per process;
// again after that object is gone). Null when the look cannot be read.
IconAds* EnsureIconAds();

}  // namespace OppoAds
