#pragma once
// Ice: absorbs the first pop of its bubble, which then stays on the board in
// TriggerAttachemnt; the next pop takes the bubble. A double-colour bubble settles its
// pop by its own rule, so the ice only breaks on it.

#include "battle/bubbles/base_attachment.h"

namespace Battle::Bubble {

class IceAttachmentBase : public BaseAttachment {
public:
    IceAttachmentBase() = default;

    bool IsTriggerAttachment(AttachDetectType type) override;
    void DoTrigger() override;
    void TriggerAnim() override;
};

}  // namespace Battle::Bubble
