#pragma once
// The arrows (types 61 to 64): hit, popped or destroyed, an arrow fires a ray along its
// direction that pops every bubble on the line, itself included. After every turn and every
// charge of the energy bar it flips: right and left swap, up-left and up-right swap.
//
// Carries the rules; the ArrowBubble kind class takes it as its base.

#include "battle/bubbles/bubble.h"
#include "core/event_center.h"
#include "engine/base/math.h"

namespace Battle::Bubble {

class ArrowBubbleBase : public Bubble {
public:
    // Degrees about the screen's z axis; the arrow picture points left at 0.
    static constexpr float arrowLeftEularAngle = 0.f;
    static constexpr float arrowRightEularAngle = 180.f;
    static constexpr float arrowTopLeftEularAngle = -60.f;
    static constexpr float arrowTopRightEularAngle = 240.f;

    static float AngleOf(BubbleType type);
    // The screen's left turned by the angle: left, right, or 60 degrees up either way.
    static engine::Vec2 DirectionOf(BubbleType type);

    // Consumes the shot and fires, whatever the arrow's state.
    void OnHit(Bubble* triggerBubble) override;
    // Fires when its own state advances.
    void OnMatched(Bubble* triggerBubble) override;
    void OnDestroyed(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

    // The direction in force; the kind's own until the first flip.
    BubbleType CurrentType();
    float GetCurrentAngle() { return AngleOf(CurrentType()); }
    // The flip after a turn or a charge.
    void OnNewTurn();

    BubbleType currentType = BubbleType::None;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FireRay();

    engine::ListenerId playEndToken_ = engine::kNoListener;
    engine::ListenerId chargeToken_ = engine::kNoListener;
    bool firing_ = false;
};

}  // namespace Battle::Bubble
