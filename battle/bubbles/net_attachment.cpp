/*
 * A hit or a match only arms the net's break animation and returns false, so the net does not
 * claim the trigger. For a drop it returns true while it has a bubble, clearing the drop flag
 * across the bubble's island. TriggerAnim acts only while the net is armed.
 */
#include "battle/bubbles/net_attachment.h"

#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/attachment_look.h"
#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

bool NetAttachmentBase::IsTriggerAttachment(AttachDetectType type) {
    Bubble* owner = bubble.Get();
    switch (type) {
        case AttachDetectType::Hit:
            isTriggerAnim = true;
            return false;
        case AttachDetectType::Matched:
            // A double-colour bubble that only lost one colour stays (IsDestroy false):
            // its net stays whole.
            if (!owner || owner->Info.bubbleType != BubbleType::DoubleColor || owner->IsDestroy()) {
                isTriggerAnim = true;
            }
            return false;
        case AttachDetectType::Around:
            return false;
        case AttachDetectType::Dropped:
            return HoldGroup();
    }
    return false;
}

bool NetAttachmentBase::HoldGroup() {
    Bubble* owner = bubble.Get();
    if (!owner) return false;
    BubbleMatrix& matrix = BubbleMatrix::Instance();
    bool alone = true;
    for (Bubble* n : matrix.FindNeighbours(owner->Info.mapPos)) {
        if (n != owner) alone = false;
    }
    // An idle bubble with no neighbours has no group to release, so this returns before any flag
    // is written.
    if (alone && owner->GetState() == BubbleState::Idle) return true;
    owner->Info.IsDroppedBubble = false;
    std::vector<Bubble*> processed;
    // The flag is cleared for the whole island, so bubbles connected to the netted one are held
    // with it.
    for (Bubble* member : matrix.FindIsland(owner, processed)) member->Info.IsDroppedBubble = false;
    // An earlier hit may have armed the break; a net that holds its group is disarmed and stays
    // visible.
    isTriggerAnim = false;
    return true;
}

// Leaves the net unmarked after a trigger, so having held once does not count it as used up.
void NetAttachmentBase::DoTrigger() { isTrigger = false; }

void NetAttachmentBase::TriggerAnim() {
    if (!isTriggerAnim) return;
    engine::SpriteRenderer* picture = icon.Get();
    // Without an assigned icon, the picture is looked up on the attachment itself.
    if (!picture) picture = AttachmentLook::Picture(*this);
    if (picture) picture->SetEnabled(false);
    if (engine::ParticleSystem* fx = netAnim.Get()) fx->Play();
}

}  // namespace Battle::Bubble
