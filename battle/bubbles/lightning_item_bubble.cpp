/*
 * The match runs the base handling first and then destroys the other bubbles of the item's row;
 * the sound waits for the match animation. Destroying the item cancels the shooter's item use.
 */
#include "battle/bubbles/lightning_item_bubble.h"

#include <vector>

#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "battle/shooter.h"

namespace Battle::Bubble {

void LightningItemBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange()) return;
    // The x of mapPos is the row index. Without such a row nothing is destroyed, but the trigger
    // is still counted.
    if (auto row = BubbleMatrix::Instance().GetBubblesByRow(Info.mapPos.x)) {
        // Copied first, because destroying bubbles may change the row or remove later targets
        // during the loop.
        std::vector<engine::Ref<Bubble>> targets(row->begin(), row->end());
        for (auto& ref : targets) {
            if (Bubble* b = ref.Get(); b && b != this) b->OnDestroyed(this);
        }
    }
    ++Info.TriggerTimes;
}

engine::Task<> LightningItemBubbleBase::MatchedAnim() {
    PlaySound(Common::MusicName::Lightning);
    co_await Bubble::MatchedAnim();
}

void LightningItemBubbleBase::OnDestroy() {
    if (Shooter* s = Shooter::Current()) s->CancelUseItem(true);
    Bubble::OnDestroy();
}

}  // namespace Battle::Bubble
