#pragma once
// Fills a slider with the seconds since its first frame, for five seconds.

#include "engine/object/component.h"
#include "engine/ui/slider.h"

class ProgressBar final : public engine::Component {
public:
    static constexpr float kFillSeconds = 5.f;

    engine::Ref<engine::Slider> slider;
    float time = 0.f;

protected:
    void Update() override;
};
