#pragma once
// What the attachments share for their looks: finding and hiding their own picture.

#include "engine/object/component.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble::AttachmentLook {

// The attachment's own picture: on its object or the first child that has one.
engine::SpriteRenderer* Picture(engine::Component& attachment);
// Hides that picture; nothing when the attachment has none.
void HidePicture(engine::Component& attachment);

}  // namespace Battle::Bubble::AttachmentLook
