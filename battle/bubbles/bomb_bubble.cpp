#include "battle/bubbles/bomb_bubble.h"

#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/launcher_services.h"
#include "battle/presentation/effect_pool.h"
#include "engine/tween/tween.h"

void BombBubble::OnMatched(Battle::Bubble::Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange()) return;
    // Taken as a list first: the pops change the grid's cells as they go.
    std::vector<Battle::Bubble::Bubble*> reach = Battle::BubbleMatrix::Instance().GetNeighboursInRadius(Info.mapPos, 2);
    std::vector<engine::Ref<Battle::Bubble::Bubble>> refs(reach.begin(), reach.end());
    for (auto& ref : refs) {
        if (Battle::Bubble::Bubble* b = ref.Get(); b && b != this) b->OnMatched(this);
    }
    ++Info.TriggerTimes;
}

engine::Task<> BombBubble::MatchedAnim() {
    if (Battle::EffectPool* pool = Battle::EffectPool::Instance()) pool->PlayFx(Battle::EffectType::Bomb, GetTransform().Position());
    Battle::launcher_detail::PlaySound(Common::MusicName::EnergyBallBlast);
    engine::TweenManager::Kill(GetGameObject());
    engine::Destroy(GetGameObject());
    co_return;
}

void BombBubble::SetSpriteOrder(int order, const std::string& layerName) {
    if (engine::SpriteRenderer* r = skeletonAnimation.Get()) {
        r->SetSortingOrder(order);
        return;
    }
    Bubble::SetSpriteOrder(order, layerName);
}
