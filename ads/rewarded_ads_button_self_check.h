#pragma once
// Keeps a rewarded-ad button clickable only while a rewarded ad is ready: checked before
// the first frame, then every 2 seconds of scaled game time (so not while a full-screen ad
// holds the time scale at 0). The button is held by a checked handle.

#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {
class Button;
}

class RewardedAdsButtonSelfCheck final : public engine::Component {
public:
    static constexpr float _adButtonInteractCheckTimeThreshold = 2.f;
    float _adButtonInteractCheckTime = 0.f;
    engine::Ref<engine::Button> _adButton;

    void CheckRewardedAds();

protected:
    void Start() override;
    void Update() override;
};
