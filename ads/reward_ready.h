#pragma once
// Keeps the button of its own object clickable only while a rewarded ad is ready: not
// clickable at first, then asked on every 91st frame.

#include "ads/base_ads_manager.h"
#include "engine/object/component.h"

class RewardReady final : public engine::Component {
public:
    BaseAdsManager::RewardType type = BaseAdsManager::RewardType::Null;  // set in the scene, unused
    int count = 0;

protected:
    void Start() override;
    void Update() override;
};
