#pragma once
// The shell, one class for both ShellOpen and ShellClose: it flips after every turn
// (PlayEnd) and energy charge (ChargeEnergy). While closed it absorbs every pop but a
// rocket's own and the power bomb's, and its bubble belongs to no colour group; an air
// bubble under it cannot pop by itself and stops the aim line.
//
// A shell that starts closed leaves the bubble its colours until it has opened and closed
// once, so the bubble still joins groups and the closed shell absorbs those pops.

#include <cstdint>
#include <string>

#include "battle/bubbles/base_attachment.h"
#include "core/event_center.h"
#include "engine/anim/animator.h"
#include "engine/base/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/task/task.h"

namespace Battle::Bubble {

class ShellAttachmentBase : public BaseAttachment {
public:
    ShellAttachmentBase() = default;

    bool IsTriggerAttachment(AttachDetectType type) override;
    void DoTrigger() override;
    void TriggerAnim() override {}

    // Flips the shell open or closed.
    void OnNewTurn();
    // Lets an air bubble under the shell pop by itself (open) or not (closed).
    void SetAirBubble(bool value);
    bool IsClosed() const { return curType == AttachmentType::ShellClose; }

    // The shell's picture; its own picture when not set.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::string closeSprite = "half_circle";
    std::string openSprite = "ring";
    // Plays "SeaShell" forwards (opening, "Ins" 1) or backwards (closing, "Ins" -1) over
    // the hidden picture for 0.4 s. Without one the picture just changes.
    engine::Ref<engine::Animator> shellAnim;
    AttachmentType curType = AttachmentType::ShellOpen;
    BubbleColor cacheColor = BubbleColor::None;
    BubbleColor cacheAnOtherColor = BubbleColor::None;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::SpriteRenderer* Picture();
    void ShowPicture(bool shown);
    void ShowAnimator(bool shown);
    void PlayFlip(bool opening);
    engine::Task<> SwapBack(uint32_t serial);

    engine::ListenerId playEndToken_ = engine::kNoListener;
    engine::ListenerId chargeToken_ = engine::kNoListener;
    uint32_t flipSerial_ = 0;
};

}  // namespace Battle::Bubble
