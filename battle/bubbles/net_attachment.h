#pragma once
// The net: holds up the floating group its bubble belongs to, for as long as the bubble
// lives, unless the bubble hangs alone and untouched. It never wears out; it shows its
// break when the bubble is hit or pops.

#include "battle/bubbles/base_attachment.h"
#include "engine/anim/particle_system.h"
#include "engine/base/object.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class NetAttachmentBase : public BaseAttachment {
public:
    NetAttachmentBase() = default;

    // Hit and Matched arm the break animation and report false; Dropped clears the drop
    // marks of the held group and reports true.
    bool IsTriggerAttachment(AttachDetectType type) override;
    void DoTrigger() override;
    void TriggerAnim() override;

    engine::Ref<engine::ParticleSystem> netAnim;
    // The net's picture; its own picture when not set.
    engine::Ref<engine::SpriteRenderer> icon;

private:
    bool HoldGroup();
};

}  // namespace Battle::Bubble
