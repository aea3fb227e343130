/*
 * Holds the behaviour common to the board's bubbles: state, attachments, aim highlights and
 * animations. Events such as OnMatched raise the state through SetState, which also alerts the
 * neighbours, and then pass the detection to the attachments. PlayAnim later reads the state
 * reached and runs the matching animation, which by default destroys the object. OnDestroy finally
 * shows the score. Kinds override single steps and rely on the state only ever rising here.
 */
#include "battle/bubbles/bubble.h"

#include <algorithm>
#include <cmath>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/scores_text_sink.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"

namespace Battle::Bubble {

void Bubble::SetSprite(const std::string& sprite) {
    if (auto* r = bubbleSprite.Get()) r->SetSprite(sprite);
}

void Bubble::SetSpriteOrder(int order, const std::string& layerName) {
    auto* main = bubbleSprite.Get();
    if (!main) return;
    // The pictures drawn over the bubble (gem mark, second colour, attachments, aim
    // highlights) keep their place above it, so a bubble's own order never covers them.
    const int before = main->SortingOrder();
    // Each picture keeps its distance from the main one: with the main at 5 and a mark at 7, a new
    // order of 20 puts the mark at 22. A picture level with the main one moves one above it. The
    // old order has to be read before the main picture changes.
    for (engine::SpriteRenderer* r : GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        if (r == main) continue;
        int above = r->SortingOrder() - before;
        if (above == 0) above = 1;
        r->SetSortingLayerName(layerName);
        r->SetSortingOrder(order + above);
    }
    main->SetSortingLayerName(layerName);
    main->SetSortingOrder(order);
}

std::vector<Bubble*> Bubble::GetAllAimedBubbles(BubbleMatrix&) { return {}; }

// A Special shooter lights the dynamic highlight, and the static one as well on a directly aimed
// bubble; a Normal shooter lights the static one, and a Global shooter none.
void Bubble::AimedAnim(SkillType shooterSkillType, bool isDirectAnimed) {
    engine::GameObject* staticFx = selectedStaticFx.Get();
    engine::GameObject* dynamicFx = selectedDynamicFx.Get();
    if (!staticFx && !dynamicFx) return;
    switch (shooterSkillType) {
        case SkillType::Special:
            if (dynamicFx) dynamicFx->SetActive(true);
            if (isDirectAnimed && staticFx) staticFx->SetActive(true);
            break;
        case SkillType::Normal:
            if (staticFx) staticFx->SetActive(true);
            break;
        case SkillType::Global:
            break;
    }
}

void Bubble::CancelAimed() {
    if (auto* fx = selectedStaticFx.Get()) fx->SetActive(false);
    if (auto* fx = selectedDynamicFx.Get()) fx->SetActive(false);
}

void Bubble::HitAnim(engine::Vec3 forceDir, float intensity, int vibrato, float elasticity) {
    // A direction of almost no length becomes zero instead of being normalised, which would divide
    // by nearly nothing.
    engine::Vec3 dir = forceDir.Length() < 0.00001f ? engine::Vec3{} : forceDir.Normalized();
    const engine::Vec3 punch = dir * (intensity * 0.04f);
    // The rest position is taken only while no punch is running. Taken during one, it would store
    // a displaced position and the bubble would drift from its cell.
    if (!punching_) punchBase_ = GetTransform().LocalPosition();
    ++punchSerial_;
    BubbleAnim::Punch(*this, punchBase_, punch, 0.5f, vibrato, elasticity, punchSerial_, punchSerial_, punching_)
        .Forget();
}

void Bubble::PlayAnim() { PlayAnimRoutine().Forget(); }

engine::Task<> Bubble::PlayAnimRoutine() {
    // Goes by index and reads the size on each pass, so an attachment added during a call does not
    // invalidate the loop. The attachments' animations start first and are not waited for.
    for (size_t i = 0; i < attachmentDic.size(); ++i) {
        if (BaseAttachment* a = attachmentDic[i].second.Get()) a->TriggerAnim();
    }
    switch (state) {
        case BubbleState::Trigger: co_await TriggerAnim(); break;
        case BubbleState::Matched: co_await MatchedAnim(); break;
        case BubbleState::Destroy: co_await DestroyAnim(); break;
        case BubbleState::Idle:
        case BubbleState::TriggerAttachemnt: break;
    }
}

engine::Task<> Bubble::TriggerAnim() { co_return; }

engine::Task<> Bubble::MatchedAnim() {
    engine::Destroy(GetGameObject());
    co_return;
}

// Goes through the virtual MatchedAnim, so a kind that overrides only that one gets the same look
// when destroyed.
engine::Task<> Bubble::DestroyAnim() { co_await MatchedAnim(); }

engine::Task<> Bubble::DropAnim() {
    const engine::Vec3 start = GetTransform().Position();
    const float target = targetDropPos.y - engine::Random::Range(0.2f, 0.8f);
    const float sideways = engine::Random::Range(-0.75f, 0.75f);
    // Free fall time from h = g t² / 2: a drop of 4.9 units takes 1 second. The clamp to 0 keeps
    // the root valid when the target lies above the start.
    const float fall = std::sqrt(std::max(0.f, 2.f * (start.y - target) / 9.8f));
    co_await BubbleAnim::Drop(*this, start, target, sideways, fall);
    BubbleAnim::PlaySound("BubbleReBound");
    engine::Destroy(GetGameObject());
}

void Bubble::OnDestroy() {
    if (!Info.IsShowEffect) return;
    // A bubble that goes with its board or its scene shows nothing.
    for (engine::GameObject* p = GetGameObject().Parent(); p; p = p->Parent()) {
        if (p->IsMarkedForDestroy()) return;
    }
    if (ScoresTextSink* sink = ScoresTextSink::Current()) {
        sink->Play(std::to_string(Info.scores), GetTransform().Position());
    }
}

// Depends on the order of the enum: Matched and whatever stands above it count as destroyed.
bool Bubble::IsDestroy() const { return state >= BubbleState::Matched; }

bool Bubble::IsDrop() const { return true; }

void Bubble::TriggerAttachments(AttachDetectType type) {
    for (size_t i = 0; i < attachmentDic.size(); ++i) {
        if (BaseAttachment* a = attachmentDic[i].second.Get()) a->Trigger(type);
    }
}

void Bubble::TriggerAttachmentAnim() {
    for (size_t i = 0; i < attachmentDic.size(); ++i) {
        if (BaseAttachment* a = attachmentDic[i].second.Get()) a->TriggerAnim();
    }
}

void Bubble::OnHit(Bubble*) { TriggerAttachments(AttachDetectType::Hit); }

void Bubble::OnTriggered(Bubble*) { SetState(BubbleState::Trigger); }

// On a bubble already matched or further, SetState refuses; the first trigger bubble is kept and
// the attachments are not fired again.
void Bubble::OnMatched(Bubble* triggerBubble) {
    if (!SetState(BubbleState::Matched)) return;
    Info.TriggerBubble = triggerBubble;
    TriggerAttachments(AttachDetectType::Matched);
}

void Bubble::OnDestroyed(Bubble*) { SetState(BubbleState::Destroy); }

// Reacts only under a cloud. The result of SetState is ignored, so the attachments hear of the pop
// even when the state is already higher.
void Bubble::OnAroundDetected(Bubble*) {
    if (!HasAttachment(AttachmentType::Cloud)) return;
    SetState(BubbleState::TriggerAttachemnt);
    TriggerAttachments(AttachDetectType::Around);
}

// Moves the state upwards only; an equal or lower one returns false and has no effect. The
// neighbours are told before the new state is stored. TriggerAttachemnt itself tells no one, which
// is why the alert raised by OnAroundDetected stops after one step instead of running across the
// board.
bool Bubble::SetState(BubbleState curState) {
    if (state >= curState) return false;
    isStateChange = true;
    if (curState > BubbleState::TriggerAttachemnt) {
        for (Bubble* n : BubbleMatrix::Instance().FindNeighbours(Info.mapPos)) {
            if (n != this) n->OnAroundDetected(this);
        }
    }
    state = curState;
    return true;
}

void Bubble::OnAroundMatched(Bubble*) {}

void Bubble::OnColorMatched(Bubble*) {}

// Holds one attachment per type; a second one is logged and refused, and the caller learns of it
// from the false.
bool Bubble::AddAttachment(BaseAttachment& attachment) {
    if (HasAttachment(attachment.type)) {
        engine::Log::Error("[Bubble] " + GetGameObject().Name() + " already has the attachment " +
                           std::string(AttachmentTypeName(attachment.type)));
        return false;
    }
    attachmentDic.emplace_back(attachment.type, engine::Ref<BaseAttachment>(attachment));
    return true;
}

bool Bubble::HasAttachment(AttachmentType type) const { return GetAttachment(type) != nullptr; }

BaseAttachment* Bubble::GetAttachment(AttachmentType type) const {
    for (auto& [t, ref] : attachmentDic) {
        if (t == type) return ref.Get();
    }
    return nullptr;
}

}  // namespace Battle::Bubble
