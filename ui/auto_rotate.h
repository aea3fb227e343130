/*
 * Starts a full-turn tween on the object's own transform at each enable and kills the tweens on
 * that transform at each disable, so re-enabling does not stack spins.
 */
#pragma once
// Spins its object endlessly around z while enabled.

#include "engine/object/component.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"

namespace Common {

class AutoRotate final : public engine::Component {
public:
    float duration = 2.f;
    engine::RotateMode rotateMode = engine::RotateMode::FastBeyond360;

protected:
    void OnEnable() override {
        // Linear ease keeps the speed even: from angle 0, 360 degrees in 2 s is 180 a second.
        engine::TweenRotate(GetTransform(), {0.f, 0.f, 360.f}, duration, rotateMode)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetLink(*this);
    }
    void OnDisable() override { engine::KillTweens(GetTransform()); }
};

}  // namespace Common
