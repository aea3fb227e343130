/*
 * Spreads a match from the bomb's cell to the bubbles within two steps, then shows the blast and
 * destroys the bomb. The spread runs inside OnMatched and depends on Info.mapPos being set
 * beforehand; the animation only handles looks and removal.
 */
#include "battle/bubbles/bomb_bubble.h"

#include <vector>

#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/effect_pool.h"
#include "engine/tween/tween.h"

namespace Battle::Bubble {

void BombBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    // A second match does not advance the state, so the blast spreads once.
    if (!IsStateChange()) return;
    // Taken as a list first: the pops change the grid's cells as they go.
    std::vector<Bubble*> reach = BubbleMatrix::Instance().GetNeighboursInRadius(Info.mapPos, 2);
    // A pop in the loop may destroy a later bubble of the list; its reference then reads as null
    // and is skipped.
    std::vector<engine::Ref<Bubble>> refs(reach.begin(), reach.end());
    for (auto& ref : refs) {
        if (Bubble* b = ref.Get(); b && b != this) b->OnMatched(this);
    }
    ++Info.TriggerTimes;
}

engine::Task<> BombBubbleBase::MatchedAnim() {
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Bomb, GetTransform().Position());
    PlaySound(Common::MusicName::EnergyBallBlast);
    engine::TweenManager::Kill(GetGameObject());
    engine::Destroy(GetGameObject());
    co_return;
}

// Without the animated picture the base ordering applies, layer name included.
void BombBubbleBase::SetSpriteOrder(int order, const std::string& layerName) {
    if (engine::SpriteRenderer* r = skeletonAnimation.Get()) {
        r->SetSortingOrder(order);
        return;
    }
    Bubble::SetSpriteOrder(order, layerName);
}

}  // namespace Battle::Bubble
