/*
 * A hit, a match or a destroy each ends in AddShots, which raises the current shot counter by
 * addBallNum. No state is checked first, so a repeated call adds again.
 */
#include "battle/bubbles/add_ball_bubble.h"

#include "battle/board_turn_hooks.h"
#include "engine/base/log.h"

namespace Battle::Bubble {

void AddBallBubbleBase::AddShots() {
    ShotCounter* hand = ShotCounter::Current();
    if (!hand) {
        engine::Log::Warning("[AddBallBubble] no shot counter; " + std::to_string(addBallNum) + " shots not added");
        return;
    }
    hand->SetCurrentBubbles(hand->CurrentBubbles() + addBallNum);
}

void AddBallBubbleBase::OnMatched(Bubble* trigger) {
    Bubble::OnMatched(trigger);
    AddShots();
}

void AddBallBubbleBase::OnDestroyed(Bubble*) {
    AddShots();
    SetState(BubbleState::Destroy);
}

// The qualified call stays in this class even if a derived kind overrides OnMatched.
void AddBallBubbleBase::OnHit(Bubble* shot) {
    TriggerAttachments(AttachDetectType::Hit);
    AddBallBubbleBase::OnMatched(shot);
}

}  // namespace Battle::Bubble
