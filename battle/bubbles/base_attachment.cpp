/*
 * Trigger asks IsTriggerAttachment first and runs DoTrigger only on a yes.
 */
#include "battle/bubbles/base_attachment.h"

namespace Battle::Bubble {

void BaseAttachment::Trigger(AttachDetectType type) {
    if (IsTriggerAttachment(type)) DoTrigger();
}

}  // namespace Battle::Bubble
