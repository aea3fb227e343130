#pragma once
// The attachment kinds. Until their own rules arrive they never fire: a detection passes
// them by and the bubble behaves as if bare.

#include "battle/bubbles/base_attachment.h"

namespace Battle::Bubble {

// Shared by the kinds that still carry the neutral behaviour.
class InertAttachment : public BaseAttachment {
public:
    bool IsTriggerAttachment(AttachDetectType) override { return false; }
    void DoTrigger() override {}
    void TriggerAnim() override {}
};

class IceAttachment final : public InertAttachment {};
class CloudAttachment final : public InertAttachment {};
class NetAttachment final : public InertAttachment {};
class RandomAttachment final : public InertAttachment {};
// One class serves the open and the closed shell; `type` is the state it starts in.
class ShellAttachment final : public InertAttachment {};

}  // namespace Battle::Bubble
