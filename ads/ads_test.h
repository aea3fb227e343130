#pragma once
// Test buttons that drive the ad-bridge provider and open the bridge's own debug screen.
// Development builds only.

#if BUBBLE_DEV

#include <string>

#include "engine/object/component.h"
#include "platform/java_bridge.h"

class AdsTest final : public engine::Component {
public:
    std::string playerClass = std::string(platform::JavaBridge::kPlayerClass);

    void ShoMediation();
    void ShowInterstitial();
    void ShowBanner();
    void ShowOpenApp();
};

#endif
