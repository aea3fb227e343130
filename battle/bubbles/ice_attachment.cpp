/*
 * The ice breaks in three steps that share flags: the match query arms needTrigger, DoTrigger
 * marks the ice used and takes the bubble out of Matched, and TriggerAnim shows the break once.
 */
#include "battle/bubbles/ice_attachment.h"

#include "battle/bubbles/attachment_look.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/effect_pool.h"

namespace Battle::Bubble {

bool IceAttachmentBase::IsTriggerAttachment(AttachDetectType type) {
    Bubble* owner = bubble.Get();
    // Once DoTrigger has set isTrigger, the ice declines, so a second match is left to the bubble.
    if (type != AttachDetectType::Matched || isTrigger || !owner) return false;
    if (owner->GetState() != BubbleState::Matched) return false;
    needTrigger = true;
    return true;
}

void IceAttachmentBase::DoTrigger() {
    isTrigger = true;
    Bubble* owner = bubble.Get();
    if (owner && owner->Info.bubbleType != BubbleType::DoubleColor) {
        owner->ForceSetState(BubbleState::TriggerAttachemnt);
    }
}

void IceAttachmentBase::TriggerAnim() {
    // Ice that was never armed shows nothing, and a repeated call plays no second effect.
    if (!needTrigger || isTriggerAnim) return;
    isTriggerAnim = true;
    AttachmentLook::HidePicture(*this);
    BubbleAnim::PlaySound("IceClear");
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Ice, GetTransform().Position());
}

}  // namespace Battle::Bubble
