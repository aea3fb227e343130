/*
 * Pops the bubbles of the item's own colour in the rows it reaches, and ends the item's use when
 * it is destroyed.
 */
#include "battle/bubbles/universal_color_item_bubble.h"

#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/shooter.h"
#include "core/constant.h"

namespace Battle::Bubble {

void UniversalColorItemBubbleBase::OnMatched(Bubble* triggerBubble) {
    Bubble::OnMatched(triggerBubble);
    if (!IsStateChange()) return;
    const int fromRow = Info.mapPos.x - Common::Constant::ColorMatchRowNum;
    std::vector<Bubble*> found = BubbleMatrix::Instance().FindSameColorBubblesByRow(this, fromRow);
    // Popping one bubble can remove another in the list, so raw pointers are turned into Refs and
    // each is checked just before use.
    std::vector<engine::Ref<Bubble>> targets(found.begin(), found.end());
    for (auto& ref : targets) {
        if (Bubble* b = ref.Get(); b && b != this) b->OnColorMatched(this);
    }
    ++Info.TriggerTimes;
}

void UniversalColorItemBubbleBase::OnDestroy() {
    if (Shooter* s = Shooter::Current()) s->CancelUseItem(true);
    Bubble::OnDestroy();
}

}  // namespace Battle::Bubble
