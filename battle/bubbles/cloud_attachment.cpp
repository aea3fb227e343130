/*
 * Splits the clearing into a request, a rule step and a picture step, each recorded in a flag, so
 * that the cloud clears once.
 */
#include "battle/bubbles/cloud_attachment.h"

#include "battle/bubbles/attachment_look.h"
#include "battle/bubbles/effect_pool.h"

namespace Battle::Bubble {

bool CloudAttachmentBase::IsTriggerAttachment(AttachDetectType type) {
    if (isTrigger || type == AttachDetectType::Dropped) return false;
    needTrigger = true;
    return true;
}

void CloudAttachmentBase::DoTrigger() { isTrigger = true; }

void CloudAttachmentBase::TriggerAnim() {
    // Without an accepted request nothing shows, and a second call cannot replay the effect.
    if (!needTrigger || isTriggerAnim) return;
    isTriggerAnim = true;
    AttachmentLook::HidePicture(*this);
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Cloud, GetTransform().Position());
}

}  // namespace Battle::Bubble
