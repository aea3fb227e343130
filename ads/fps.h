#pragma once
// A frame-rate label: "FPS:" and the mean of the per-frame rates over the last second of
// real time, with two decimals. Survives scene loads.

#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {
class Text;
}

class FPS final : public engine::Component {
public:
    engine::Ref<engine::Text> fpsText;
    float updateInterval = 1.f;
    float accumulated = 0.f;
    float frames = 0.f;
    float timeRemaining = 0.f;
    float fps = 15.f;
    double lastSample = 0.0;

protected:
    void Start() override;
    void Update() override;
};
