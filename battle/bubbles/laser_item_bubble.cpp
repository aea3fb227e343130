/*
 * The ray's bubbles are destroyed when they are handed over, apart from the item's own match,
 * which adds only a sound. Destroying the item also cancels the shooter's item use.
 */
#include "battle/bubbles/laser_item_bubble.h"

#include "battle/battle_services.h"
#include "battle/shooter.h"

namespace Battle::Bubble {

void LaserItemBubbleBase::SetRayHitBubbles(const std::vector<Bubble*>& bubbles) {
    // Destroying one target may take others along, so the list is held as refs and each is checked
    // before use.
    std::vector<engine::Ref<Bubble>> targets(bubbles.begin(), bubbles.end());
    for (auto& ref : targets) {
        if (Bubble* b = ref.Get(); b && b != this) b->OnDestroyed(this);
    }
}

engine::Task<> LaserItemBubbleBase::MatchedAnim() {
    PlaySound(Common::MusicName::Laser);
    co_await Bubble::MatchedAnim();
}

void LaserItemBubbleBase::OnDestroy() {
    if (Shooter* s = Shooter::Current()) s->CancelUseItem(true);
    Bubble::OnDestroy();
}

}  // namespace Battle::Bubble
