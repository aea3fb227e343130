#pragma once
// Base of the attachments hung on a board bubble (cloud, ice, net, random colour, shell).
//
// An attachment is a component on a child object of its bubble. The bubble forwards each
// detection to it through Trigger and starts its animation from Bubble::PlayAnim. The
// board points `bubble` at the owner right after Bubble::AddAttachment.

#include "battle/bubbles/bubble_types.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace Battle::Bubble {

class Bubble;

class BaseAttachment : public engine::Component {
public:
    // Whether this detection fires the attachment. May change the bubble (the net clears
    // the drop flags of the group it holds). Called only through Trigger.
    virtual bool IsTriggerAttachment(AttachDetectType type) = 0;
    // Fires the attachment when IsTriggerAttachment says so.
    virtual void Trigger(AttachDetectType type);
    // The attachment's effect on its bubble; runs inside the turn, before any animation.
    virtual void DoTrigger() = 0;
    // The attachment's animation; started without waiting by Bubble::PlayAnim, may run on
    // over later frames and must cope with its bubble going meanwhile.
    virtual void TriggerAnim() = 0;

    // Carried from the template; nothing reads it.
    engine::Ref<engine::GameObject> attachItem;
    AttachmentType type = AttachmentType::Ice;
    bool isTrigger = false;
    bool isTriggerAnim = false;
    bool needTrigger = false;
    engine::Ref<Bubble> bubble;

protected:
    BaseAttachment() = default;
};

}  // namespace Battle::Bubble
