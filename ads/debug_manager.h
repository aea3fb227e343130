#pragma once
// The ad debug panel of development builds: the time since the last interstitial and the
// last banner show, the forced-interstitial countdown, the configured cooldowns and the
// active provider, with buttons to play a test rewarded ad, start the forced interstitial
// and show or hide the frame-rate label; its panel also carries the ad-bridge test buttons
// (AdsTest). The provider row names the provider by its object: "Topon" or "MAX".
//
// One per process (a second copy destroys its own object); it survives scene loads. The
// mediation provider sends it its notices when one exists. Built only with BUBBLE_DEV.

#if BUBBLE_DEV

#include <climits>
#include <deque>
#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/task.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class DebugManager final : public engine::Component {
public:
    static DebugManager* Instance() { return instance.Get(); }

    engine::Ref<engine::GameObject> debugPanel, fps, button;
    int afkCd = 0, forceCd = 0, interCd = 0;
    engine::Ref<engine::Text> afkTimeText, forceTimeText, interTimeText, bannerTimeText, bannerHistText, afkCdText,
        forceCdText, interCdText, AdsProvider, reward;
    float interTime = 0.f, afkTime = 0.f, bannertime = 0.f, forceTime = 0.f;
    std::deque<float> timeQueue;
    bool trigger = false;

    void setInterTime();
    void SetBannerTime();
    void UpdateForceTimeInterval(float time);
    void UpdateAFKTimeInterval(float timeafk);
    void ResetForceTime();
    void UpdateTimeInfo();
    void ADProvider();
    void UpdateBannerTime();
    void OnClickDebugPanel();
    void OnClickFps();
    void ShowReward();
    void Test();
    void AddGold() {}
    void SkipLevel() {}

    // One decimal, as the panel's labels show numbers.
    static std::string F1(float value);
    static void ShowTenths(const engine::Ref<engine::Text>& text, float value, long long& shown);

    // Builds the panel with its opening button on a canvas of its own (a program without a
    // scene that places one); returns the live panel.
    static DebugManager& Create();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Task<> FadeRewardLabel();
    // The tenths the two ticking labels show.
    long long shownInterTenths_ = LLONG_MIN;
    long long shownBannerTenths_ = LLONG_MIN;
    static inline engine::Ref<DebugManager> instance;
};

#endif
