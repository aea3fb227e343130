/*
 * Flips a shell between open and closed on each PlayEnd or ChargeEnergy event and absorbs pops
 * while it is closed. Closing stores the bubble's two colours and sets them to None, and opening
 * puts them back. The picture and the flip animation take turns on screen, and a delayed task
 * swaps the picture back in. For a pop, IsTriggerAttachment decides whether the shell steps in and
 * DoTrigger then changes the bubble's state.
 */
#include "battle/bubbles/shell_attachment.h"

#include "battle/bubbles/air_bubble.h"
#include "battle/bubbles/attachment_look.h"
#include "battle/bubbles/bubble.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

namespace {
constexpr int kSwapBackMs = 400;
}

void ShellAttachmentBase::Start() {
    using Common::EventCenter;
    using Common::EventType;
    curType = type;
    // These copies matter for a shell that starts closed: its first flip opens it and writes them
    // back to the bubble. Without them that flip would set both colours to None.
    if (Bubble* owner = bubble.Get()) {
        cacheColor = owner->Info.bubbleColor;
        cacheAnOtherColor = owner->Info.anotherColor;
    }
    playEndToken_ = EventCenter::AddEventListener(EventType::PlayEnd, *this, [this] { OnNewTurn(); });
    chargeToken_ = EventCenter::AddEventListener(EventType::ChargeEnergy, *this, [this] { OnNewTurn(); });
    SetAirBubble(!IsClosed());
}

void ShellAttachmentBase::OnDestroy() {
    using Common::EventCenter;
    using Common::EventType;
    EventCenter::RemoveListener(EventType::PlayEnd, playEndToken_);
    EventCenter::RemoveListener(EventType::ChargeEnergy, chargeToken_);
    playEndToken_ = chargeToken_ = 0;
}

void ShellAttachmentBase::SetAirBubble(bool value) {
    Bubble* owner = bubble.Get();
    if (!owner || owner->Info.bubbleType != BubbleType::Air) return;
    if (auto* air = dynamic_cast<AirBubbleBase*>(owner)) air->SetCanTrigger(value);
}

engine::SpriteRenderer* ShellAttachmentBase::Picture() {
    if (engine::SpriteRenderer* r = spriteRenderer.Get()) return r;
    return AttachmentLook::Picture(*this);
}

void ShellAttachmentBase::ShowPicture(bool shown) {
    engine::SpriteRenderer* picture = Picture();
    if (!picture) return;
    // Never switch off the shell's own object: it keeps listening while hidden.
    if (&picture->GetGameObject() == &GetGameObject()) picture->SetEnabled(shown);
    else picture->GetGameObject().SetActive(shown);
}

void ShellAttachmentBase::ShowAnimator(bool shown) {
    engine::Animator* anim = shellAnim.Get();
    if (!anim) return;
    // An animator on the shell's own object is only disabled as a component, because switching the
    // object off would take the shell with it.
    if (&anim->GetGameObject() == &GetGameObject()) anim->SetEnabled(shown);
    else anim->GetGameObject().SetActive(shown);
}

void ShellAttachmentBase::OnNewTurn() {
    Bubble* owner = bubble.Get();
    if (!Bubble::IsLive(owner)) return;
    engine::SpriteRenderer* picture = Picture();
    if (IsClosed()) {
        SetAirBubble(true);
        if (picture) picture->SetSprite(openSprite);
        curType = AttachmentType::ShellOpen;
        owner->Info.bubbleColor = cacheColor;
        owner->Info.anotherColor = cacheAnOtherColor;
        PlayFlip(true);
    } else {
        SetAirBubble(false);
        if (picture) picture->SetSprite(closeSprite);
        curType = AttachmentType::ShellClose;
        // The colours are read again at every closing, so a colour the bubble took on while open
        // is the one restored later.
        cacheColor = owner->Info.bubbleColor;
        cacheAnOtherColor = owner->Info.anotherColor;
        owner->Info.bubbleColor = BubbleColor::None;
        owner->Info.anotherColor = BubbleColor::None;
        PlayFlip(false);
    }
}

void ShellAttachmentBase::PlayFlip(bool opening) {
    engine::Animator* anim = shellAnim.Get();
    if (!anim) return;
    ShowAnimator(true);
    ShowPicture(false);
    anim->SetFloat("Ins", opening ? 1.f : -1.f);
    // A closing flip starts at the clip's end, since it runs backwards from there.
    anim->Play("SeaShell", 0, opening ? 0.f : 1.f);
    // A flip that comes before the last one has swapped back takes over its swap.
    engine::Spawn(*this, SwapBack(++flipSerial_));
}

engine::Task<> ShellAttachmentBase::SwapBack(uint32_t serial) {
    co_await engine::Delay(kSwapBackMs);
    // Only the newest flip swaps back. With flips at 0 ms and 300 ms, the first task wakes at 400
    // ms, finds serial 2 instead of its 1 and stops; the second swaps at 700 ms.
    if (serial != flipSerial_) co_return;
    ShowPicture(true);
    ShowAnimator(false);
}

bool ShellAttachmentBase::IsTriggerAttachment(AttachDetectType type) {
    Bubble* owner = bubble.Get();
    if (type != AttachDetectType::Matched || !IsClosed() || isTrigger || !owner) return false;
    // The bubble must already be in Matched: DoTrigger replaces that state, which is how the pop
    // is absorbed.
    if (owner->GetState() != BubbleState::Matched) return false;
    needTrigger = true;
    return true;
}

void ShellAttachmentBase::DoTrigger() {
    Bubble* owner = bubble.Get();
    if (!owner) return;
    // Returning early leaves the bubble's state as it is, so a rocket's own pop, a pop triggered
    // by a Bomb and a running destroy are not absorbed.
    if (owner->Info.bubbleType == BubbleType::Rocket || owner->GetState() == BubbleState::Destroy) return;
    const Bubble* trigger = owner->Info.TriggerBubble.Get();
    if (trigger && trigger->Info.bubbleType == BubbleType::Bomb) return;
    owner->ForceSetState(BubbleState::TriggerAttachemnt);
}

}  // namespace Battle::Bubble
