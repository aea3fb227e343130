#pragma once
// Base of every bubble on the board and every bubble the launcher fires.
//
// The turn never asks what kind a bubble is: it calls the hooks below and reads the
// resulting state (IsDestroy) before it plays the animations (PlayAnim, DropAnim). A kind
// overrides hooks and spreads its effect by calling the hooks of other bubbles, so effects
// chain within one turn; each fires once because the state only moves forward.
//
// Hooks, in the order kinds list them:
//   Awake (engine)        creation; nothing in the base (arrows turn themselves here)
//   SetSprite             new picture; colour kinds flash while changing
//   SetSpriteOrder        sorting layer and order of the picture
//   GetAllAimedBubbles    what an aim at this bubble would pop (none in the base)
//   AimedAnim/CancelAimed aim highlights
//   HitAnim               recoil when a shot lands nearby
//   PlayAnim              fire-and-forget: attachment animations, then the state's own
//   TriggerAnim, MatchedAnim, DestroyAnim, DropAnim   awaitable; the last three end by
//                         destroying the bubble's object
//   OnDestroy (engine)    the floating score text
//   IsDestroy, IsDrop     whether the turn removes the bubble from the grid
//   TriggerAttachments, TriggerAttachmentAnim
//   OnHit, OnTriggered, OnMatched, OnDestroyed, OnAroundDetected, SetState,
//   OnAroundMatched, OnColorMatched   the turn's questions, see each
//
// A hook's bubble arguments are valid for the call only; keep an engine::Ref to hold one.
// Bubbles are made from their kind's template (bubble_templates.h) and live until one of
// their animations destroys the object.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "battle/bubbles/bubble_info.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/task/task.h"

namespace Battle {
class BubbleMatrix;
}

namespace Battle::Bubble {

class BaseAttachment;

class Bubble : public engine::Component {
public:
    // The picture. Kinds with two pictures (double colour) override it.
    virtual void SetSprite(const std::string& sprite);
    // The board uses layer "Bubble" with order row + 1, and 10000 for the landing shot.
    virtual void SetSpriteOrder(int order, const std::string& layerName);
    // The bubbles an aim at this one would pop; empty in the base. The turn never asks.
    virtual std::vector<Bubble*> GetAllAimedBubbles(BubbleMatrix& matrix);
    // Aim highlight: the static one for a Normal shot, the dynamic one for a Special shot
    // (with the static one too when isDirectAnimed), none for Global.
    virtual void AimedAnim(SkillType shooterSkillType, bool isDirectAnimed);
    virtual void CancelAimed();
    // Punches the position by forceDir * intensity * 0.04 over 0.5 s.
    virtual void HitAnim(engine::Vec3 forceDir, float intensity, int vibrato, float elasticity);
    // Starts the attachments' animations and the one for the current state; returns at once.
    virtual void PlayAnim();
    // Played for a bubble left in Trigger; the base completes at once.
    virtual engine::Task<> TriggerAnim();
    // Played for a popped bubble; the base destroys the object at once.
    virtual engine::Task<> MatchedAnim();
    // Played for a destroyed bubble; the base plays MatchedAnim.
    virtual engine::Task<> DestroyAnim();
    // The fall of a floating bubble, ending with its object destroyed. A wait on it ends
    // (cancelled) when the bubble goes first.
    virtual engine::Task<> DropAnim();
    // True from Matched on: only then does the turn take the bubble off the grid.
    virtual bool IsDestroy() const;
    // True for every kind; nothing asks.
    virtual bool IsDrop() const;
    // Passes the detection to every attachment in the order they were added.
    virtual void TriggerAttachments(AttachDetectType type);
    virtual void TriggerAttachmentAnim();
    // A shot landed next to this bubble (or into an air bubble's cell).
    virtual void OnHit(Bubble* triggerBubble);
    virtual void OnTriggered(Bubble* triggerBubble);
    // Popped by triggerBubble. Records the trigger and tells the attachments only when the
    // state advanced.
    virtual void OnMatched(Bubble* triggerBubble);
    // Destroyed by an item or a destroying blast.
    virtual void OnDestroyed(Bubble* triggerBubble);
    // A neighbour moved above TriggerAttachemnt. Only a clouded bubble reacts.
    virtual void OnAroundDetected(Bubble* triggerBubble);
    // Moves the state forward; false (and nothing changes) when it is already at or past
    // curState. A move above TriggerAttachemnt first tells every occupied neighbour through
    // OnAroundDetected, while this bubble still shows its old state.
    virtual bool SetState(BubbleState curState);
    // A neighbour of another colour popped in a colour group.
    virtual void OnAroundMatched(Bubble* bubble);
    // This bubble belongs to a same-colour group of three or more that `bubble` formed.
    virtual void OnColorMatched(Bubble* bubble);

    // Registers an attachment under its own type; a second one of a type is refused (logged).
    bool AddAttachment(BaseAttachment& attachment);
    bool HasAttachment(AttachmentType type) const;
    BaseAttachment* GetAttachment(AttachmentType type) const;
    // The attachments in the order they were added.
    const std::vector<std::pair<AttachmentType, engine::Ref<BaseAttachment>>>& Attachments() const {
        return attachmentDic;
    }

    BubbleState GetState() const { return state; }
    // Writes the state without tests or notices.
    void ForceSetState(BubbleState curState) { state = curState; }
    // Whether the state advanced since the last call; reading clears it.
    bool IsStateChange() {
        bool changed = isStateChange;
        isStateChange = false;
        return changed;
    }

    // The grid holds live bubbles only: present and not being destroyed.
    static bool IsLive(const Bubble* bubble) {
        return bubble != nullptr && !bubble->IsMarkedForDestroy();
    }

    engine::Ref<engine::SpriteRenderer> bubbleSprite;
    // The body the aim rays hit, on the layer "Bubble".
    engine::Ref<engine::Collider2D> bubbleCollider;
    // The cell box of the kind (width, height): the blue bubble's sets the board's pitch.
    engine::Vec2 colliderSize{0.58f, 0.5f};
    engine::Ref<engine::GameObject> selectedMask;
    engine::Ref<engine::GameObject> selectedStaticFx;
    engine::Ref<engine::GameObject> selectedDynamicFx;
    // Only the height is read: a dropped bubble falls below it.
    engine::Vec3 targetDropPos{0.f, -1.06f, 0.f};
    BubbleInfo Info;

protected:
    Bubble() = default;
    void OnDestroy() override;

    std::vector<std::pair<AttachmentType, engine::Ref<BaseAttachment>>> attachmentDic;
    BubbleState state = BubbleState::Idle;
    bool isStateChange = false;

private:
    engine::Task<> PlayAnimRoutine();

    // A recoil that starts while one runs punches from the same resting place.
    engine::Vec3 punchBase_{};
    uint32_t punchSerial_ = 0;
    bool punching_ = false;
};

}  // namespace Battle::Bubble
