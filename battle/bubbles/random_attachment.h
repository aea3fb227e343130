#pragma once
// The random-colour mark: after every turn (PlayEnd) and energy charge (ChargeEnergy) its
// bubble takes a colour drawn from the level's colours, possibly the one it had. It never
// reacts to detections.

#include "battle/bubbles/base_attachment.h"
#include "core/event_center.h"

namespace Battle::Bubble {

class RandomAttachmentBase : public BaseAttachment {
public:
    RandomAttachmentBase() = default;

    bool IsTriggerAttachment(AttachDetectType) override { return false; }
    void DoTrigger() override {}
    void TriggerAnim() override {}

    // Recolours the bubble; nothing when the level has no colours or the bubble is gone.
    void OnNewTurn();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::ListenerId playEndToken_ = engine::kNoListener;
    engine::ListenerId chargeToken_ = engine::kNoListener;
};

}  // namespace Battle::Bubble
