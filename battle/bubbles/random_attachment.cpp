/*
 * Recolours the owning bubble on two game events. Start subscribes OnNewTurn to both and keeps the
 * tokens, which OnDestroy needs to remove the same listeners.
 */
#include "battle/bubbles/random_attachment.h"

#include <vector>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/level_colors.h"
#include "engine/base/random.h"

namespace Battle::Bubble {

void RandomAttachmentBase::Start() {
    using Common::EventCenter;
    using Common::EventType;
    playEndToken_ = EventCenter::AddEventListener(EventType::PlayEnd, *this, [this] { OnNewTurn(); });
    chargeToken_ = EventCenter::AddEventListener(EventType::ChargeEnergy, *this, [this] { OnNewTurn(); });
}

void RandomAttachmentBase::OnDestroy() {
    using Common::EventCenter;
    using Common::EventType;
    EventCenter::RemoveListener(EventType::PlayEnd, playEndToken_);
    EventCenter::RemoveListener(EventType::ChargeEnergy, chargeToken_);
    playEndToken_ = chargeToken_ = 0;
}

void RandomAttachmentBase::OnNewTurn() {
    Bubble* owner = bubble.Get();
    if (!Bubble::IsLive(owner)) return;
    std::vector<BubbleType> colors = LevelColors(*owner);
    engine::Random::Shuffle(colors);
    // The front of the shuffled list is the draw. It must be a plain colour because the same value
    // is cast to BubbleColor below; otherwise the bubble stays as it was.
    if (colors.empty() || !IsPlainColor(static_cast<int>(colors.front()))) return;
    const BubbleType picked = colors.front();
    // Type, colour and picture change together so that they keep agreeing.
    owner->Info.bubbleType = picked;
    owner->Info.bubbleColor = static_cast<BubbleColor>(picked);
    owner->SetSprite(ColorSprite(owner->Info.bubbleColor));
}

}  // namespace Battle::Bubble
