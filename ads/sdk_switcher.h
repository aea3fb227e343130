#pragma once
// Decides once per process start which ad provider runs, and adds it to its own object.
//
// When the build's A/B test id is set and equals GlobalProperties::targetId, the variant
// picks the provider: "1" the ad-bridge provider, "ctrl" the mediation provider, anything
// else none (BaseAdsManager::INSTANCE then stays the do-nothing provider). Without an A/B
// test id the mediation provider runs and `icon` is hidden. Comparisons are exact.
// The ids are set on the component before it wakes (the program takes the variant from
// its options); `Create` makes the persistent object with both set.

#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/task.h"

namespace engine {
class GameObject;
}

class SDKSwitcher final : public engine::Component {
public:
    engine::Ref<engine::GameObject> icon;
    std::string _abTestingId;
    std::string _abTestingVariantId;

    void CheckAdsManagerAndCleanAll();

    // A new object "SDKSwitcher" whose switch runs with these ids.
    static SDKSwitcher& Create(std::string abTestingId, std::string abTestingVariantId);

protected:
    void Awake() override;

private:
    engine::Task<> LogIdsLater();
};
