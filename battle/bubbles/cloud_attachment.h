#pragma once
// The cloud: covers its bubble until the first hit, pop or neighbour change, then shows
// its clearing when the turn next plays the bubble's animations. It never protects the
// bubble; a clouded bubble still pops with its colour group.

#include "battle/bubbles/base_attachment.h"

namespace Battle::Bubble {

class CloudAttachmentBase : public BaseAttachment {
public:
    CloudAttachmentBase() = default;

    bool IsTriggerAttachment(AttachDetectType type) override;
    void DoTrigger() override;
    void TriggerAnim() override;
};

}  // namespace Battle::Bubble
