/*
 * Looks up an attachment's sprite renderer, inactive children included, and hides it by disabling
 * the renderer alone, so the object and its component stay active.
 */
#include "battle/bubbles/attachment_look.h"

#include "engine/object/game_object.h"

namespace Battle::Bubble::AttachmentLook {

engine::SpriteRenderer* Picture(engine::Component& attachment) {
    return attachment.GetGameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
}

void HidePicture(engine::Component& attachment) {
    if (engine::SpriteRenderer* picture = Picture(attachment)) picture->SetEnabled(false);
}

}  // namespace Battle::Bubble::AttachmentLook
