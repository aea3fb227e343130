#pragma once
// The component class of every bubble kind. Kinds whose own rules are not in yet carry
// the base behaviour; each gains its overrides here as its rules arrive.

#include "battle/bubbles/bubble.h"

namespace Battle::Bubble {

class NormalBubble final : public Bubble {};
class GemBubble final : public Bubble {};
class CoinBubble final : public Bubble {};
class GiantCoinPlaceholder final : public Bubble {};
class GiantCoinBubble final : public Bubble {};
class BoomBubble final : public Bubble {};
class RocketBubble final : public Bubble {};
class RoadBlockBubble final : public Bubble {};
class LightningBubble final : public Bubble {};
class StoneBubble final : public Bubble {};
class PaintballBubble final : public Bubble {};
class AirBubble final : public Bubble {};
class BrushBubble final : public Bubble {};
class SpikedBubble final : public Bubble {};
class DoubleColorBubble final : public Bubble {
public:
    // The half picture that shows the second colour.
    engine::Ref<engine::SpriteRenderer> anotherColor;
};
class ArrowBubble final : public Bubble {};
class WindmillBubble final : public Bubble {};
class SlatePlaceholder final : public Bubble {};
class SlateBubble final : public Bubble {};
class AddBallBubble final : public Bubble {
public:
    // Shots the bubble adds when popped.
    int addBallNum = 3;
};
class WaterDropBubble final : public Bubble {};
class BombBubble final : public Bubble {};
class RocketItemBubble final : public Bubble {};
class LightningItemBubble final : public Bubble {};
class LaserItemBubble final : public Bubble {};
class UniversalColorItemBubble final : public Bubble {};

}  // namespace Battle::Bubble
