/*
 * Keeps a bubble of two colours on the board through its first match and pops it on the match of
 * the last one. OnColorMatched settles the colours at once and leaves isChangeColor as a note for
 * later: IsDestroy reads it to keep the bubble, and MatchedAnim reads it to choose between peel
 * and pop. The peel then clears the note and returns the state to Idle, which opens the bubble to
 * another match.
 */
#include "battle/bubbles/double_color_bubble.h"

#include <vector>

#include "battle/battle_animation.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/bubbles/effect_pool.h"
#include "core/env.h"

namespace Battle::Bubble {

namespace {

// Does nothing without a pool or a template, so a missing effect never holds up the peel or the
// pop.
void PlayTinted(engine::Vec3 pos, BubbleColor color) {
    EffectPool* pool = EffectPool::Instance();
    engine::GameObject* go = pool ? pool->Get(EffectType::Normal) : nullptr;
    if (!go) return;
    go->GetTransform().SetPosition(pos);
    go->SetActive(true);
    if (auto* data = go->GetComponent<EffectData>()) {
        static const Common::BubbleColorMap colors = Common::BubbleColorMap::Default();
        data->startColor = colors.GetBubbleColor(static_cast<int>(color));
        data->sortingOrder = pool->curSortingOrder++;
        data->Play();
    }
}

}  // namespace

void DoubleColorBubbleBase::SetSprite(const std::string& sprite) {
    Bubble::SetSprite(sprite);
    if (Info.anotherColor == BubbleColor::None) {
        if (auto* half = anotherColor.Get()) half->SetEnabled(false);
    }
}

// Changes both pictures but does not enable a half renderer that was switched off.
void DoubleColorBubbleBase::SetSprite(const std::string& sprite, const std::string& other) {
    Bubble::SetSprite(sprite);
    if (auto* half = anotherColor.Get()) half->SetSprite(other);
}

bool DoubleColorBubbleBase::SetState(BubbleState curState) {
    if (!Bubble::SetState(curState)) return false;
    if (curState == BubbleState::Trigger) state = BubbleState::Matched;
    return true;
}

void DoubleColorBubbleBase::OnColorMatched(Bubble* triggerBubble) {
    if (!SetState(BubbleState::Trigger)) return;
    if (Info.anotherColor != BubbleColor::None) {
        isChangeColor = true;
        BubbleColor matched = BubbleColor::None;
        auto* twin = dynamic_cast<DoubleColorBubbleBase*>(triggerBubble);
        // A twin that has already peeled no longer carries the matched colour in its Info. If a
        // Blue and Red twin lost Blue, its bubbleColor is now Red, and reading that would peel the
        // wrong colour here; its MatchedColor still says Blue.
        if (twin && twin->MatchedColor != BubbleColor::None) {
            matched = twin->MatchedColor;
        } else if (triggerBubble) {
            matched = triggerBubble->Info.bubbleColor;
        }
        MatchedColor = matched;
        // The remaining colour always moves into bubbleColor. Blue with Red matched by Blue
        // becomes Red with None; matched by Red it stays Blue with None.
        if (matched == Info.bubbleColor) {
            Info.bubbleColor = Info.anotherColor;
            Info.anotherColor = BubbleColor::None;
        } else if (matched == Info.anotherColor) {
            Info.anotherColor = BubbleColor::None;
        }
    } else {
        // Its last colour: it pops; MatchedColor keeps the colour of the last peel.
        isChangeColor = false;
    }
    TriggerAttachments(AttachDetectType::Matched);
    ++Info.TriggerTimes;
    for (Bubble* n : BubbleMatrix::Instance().FindNeighbours(Info.mapPos)) {
        if (n != this && !BubbleMatrix::IsSameColor(this, n)) n->OnAroundMatched(this);
    }
}

// The state is already Matched while a peel waits for its animation, so the state alone would
// report the bubble as gone.
bool DoubleColorBubbleBase::IsDestroy() const { return !isChangeColor && state >= BubbleState::Matched; }

engine::Task<> DoubleColorBubbleBase::Swell() {
    BubbleAnim::PlaySound("BubbleBlast");
    engine::Transform* t = &GetTransform();
    const engine::Vec3 from = t->LocalScale();
    co_await TurnMotion::Run(GetGameObject(), 0.15f, TurnMotion::Curve::OutQuad, [t, from](float k) {
        const float s = 1.f + 0.4f * k;
        t->SetLocalScale(engine::Vec3{from.x * s, from.y * s, from.z * s});
    });
}

// Sets the state field directly because SetState only moves forward and would not go from Matched
// back to Idle.
engine::Task<> DoubleColorBubbleBase::Peel() {
    isChangeColor = false;
    // Back on the grid with one colour: it can be matched again in a later pass.
    state = BubbleState::Idle;
    co_await Swell();
    if (auto* half = anotherColor.Get()) half->SetEnabled(false);
    static const PrefabMap::BubbleColorSpriteMap sprites;
    Bubble::SetSprite(sprites.GetTextureByBubbleType(static_cast<int>(Info.bubbleColor)));
    // Tinted with the colour taken off; Info.bubbleColor already holds the one that stays.
    PlayTinted(GetTransform().Position(), MatchedColor);
    // Undoes the swell. Otherwise the next one would start from 1.4 and reach 1.96.
    GetTransform().SetLocalScale(engine::Vec3{1.f, 1.f, 1.f});
}

engine::Task<> DoubleColorBubbleBase::Pop() {
    co_await Swell();
    PlayTinted(GetTransform().Position(), Info.bubbleColor);
    engine::Destroy(GetGameObject());
}

// Must be asked before Peel clears the flag; either task is handed to the caller to await.
engine::Task<> DoubleColorBubbleBase::MatchedAnim() { return isChangeColor ? Peel() : Pop(); }

engine::Task<> DoubleColorBubbleBase::DestroyAnim() { return Pop(); }

}  // namespace Battle::Bubble
