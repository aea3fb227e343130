#pragma once
// The air bubble (type 57): a flying shot pops it by passing through it and flies on; a
// shot landing in its cell or next to it (a hit) pops it too. While it can pop by itself it sits on the "Ignore Raycast" layer,
// so the aim line passes through it; a closed shell over it turns both off. Blasts pop it
// the ordinary way.
//
// Its trigger area is a child "TriggerArea", smaller than the cell, so that a bubble
// resting in a neighbouring cell never touches it.

#include "battle/bubbles/bubble.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/physics/collider_2d.h"

namespace Battle::Bubble {

class AirBubbleBase : public Bubble {
public:
    // With a resting shot's radius (0.29) it stays clear of the diagonal neighbour (0.578 away).
    static constexpr float kTriggerRadius = 0.24f;

    AirBubbleBase() = default;

    void OnHit(Bubble* triggerBubble) override;
    engine::Task<> MatchedAnim() override;

    // Pops the bubble by itself: off the grid and gone, with its score and task step.
    // Nothing while it cannot trigger or once it has popped.
    void WhenHit();
    void SetCanTrigger(bool value);
    bool CanTrigger() const { return canTrigger; }
    bool IsTriggered() const { return isTrigger; }

    // Carried from the template; nothing reads them.
    unsigned bubbleLayerMask = 0;
    unsigned airLayerMask = 0;

protected:
    void Awake() override;

    bool isTrigger = false;
    bool canTrigger = true;
};

// The air bubble's trigger area: any body that enters it pops the bubble.
class AirTriggerArea final : public engine::Component, public engine::TriggerReceiver2D {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    engine::Ref<AirBubbleBase> air;
};

}  // namespace Battle::Bubble
