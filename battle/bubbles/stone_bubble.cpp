/*
 * Drops every match request whose trigger is missing or not Special, so the base class never sees
 * it.
 */
#include "battle/bubbles/stone_bubble.h"

#include "engine/object/game_object.h"
#include "engine/tween/tween.h"

namespace Battle::Bubble {

void StoneBubbleBase::OnMatched(Bubble* triggerBubble) {
    if (triggerBubble && triggerBubble->Info.skillType == SkillType::Special) Bubble::OnMatched(triggerBubble);
}

engine::Task<> StoneBubbleBase::MatchedAnim() {
    // Tweens are stopped first so none keeps driving an object that is going away.
    engine::TweenManager::Kill(GetGameObject());
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
