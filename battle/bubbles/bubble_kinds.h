/*
 * Gives each bubble kind a concrete component type, which the template builder picks by BubbleType
 * and adds to the bubble's object. The classes are empty and final: a hook called through Bubble
 * lands in the rules of the base class, or in Bubble where that base leaves the hook alone. A new
 * kind needs a class here, a case in AddKindComponent and a row in the template table; without the
 * case it would be built as a NormalBubble.
 */
#pragma once
// The component class of every bubble kind, the one its template carries; each takes the
// class that holds its rules as its base.

#include "battle/bubbles/add_ball_bubble.h"
#include "battle/bubbles/air_bubble.h"
#include "battle/bubbles/arrow_bubble.h"
#include "battle/bubbles/bomb_bubble.h"
#include "battle/bubbles/boom_bubble.h"
#include "battle/bubbles/brush_bubble.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/coin_bubble.h"
#include "battle/bubbles/color_bubble.h"
#include "battle/bubbles/double_color_bubble.h"
#include "battle/bubbles/giant_coin_bubble.h"
#include "battle/bubbles/laser_item_bubble.h"
#include "battle/bubbles/lightning_bubble.h"
#include "battle/bubbles/lightning_item_bubble.h"
#include "battle/bubbles/paintball_bubble.h"
#include "battle/bubbles/road_block_bubble.h"
#include "battle/bubbles/rocket_bubble.h"
#include "battle/bubbles/rocket_item_bubble.h"
#include "battle/bubbles/slate_bubble.h"
#include "battle/bubbles/spiked_bubble.h"
#include "battle/bubbles/stone_bubble.h"
#include "battle/bubbles/universal_color_item_bubble.h"
#include "battle/bubbles/water_drop_bubble.h"
#include "battle/bubbles/windmill_bubble.h"

namespace Battle::Bubble {

// Serves all seven plain colours; Info.bubbleType and Info.bubbleColor tell them apart.
class NormalBubble final : public NormalBubbleBase {};
class GemBubble final : public GemBubbleBase {};
class CoinBubble final : public CoinBubbleBase {};
class GiantCoinPlaceholder final : public GiantCoinPlaceholderBase {};
class GiantCoinBubble final : public GiantCoinBubbleBase {};
class BoomBubble final : public BoomBubbleBase {};
class RocketBubble final : public RocketBubbleBase {};
class RoadBlockBubble final : public RoadBlockBubbleBase {};
class LightningBubble final : public LightningBubbleBase {};
class StoneBubble final : public StoneBubbleBase {};
class PaintballBubble final : public PaintballBubbleBase {};
class AirBubble final : public AirBubbleBase {};
class BrushBubble final : public BrushBubbleBase {};
class SpikedBubble final : public SpikedBubbleBase {};
// The builder casts to this type to hand over the second picture, so the DoubleColor case must
// keep creating it.
class DoubleColorBubble final : public DoubleColorBubbleBase {};
// One class for four directions, told apart by Info.bubbleType.
class ArrowBubble final : public ArrowBubbleBase {};
class WindmillBubble final : public WindmillBubbleBase {};
class SlatePlaceholder final : public SlatePlaceholderBase {};
// Likewise shared by the three slate directions, while the placeholder has a class of its own.
class SlateBubble final : public SlateBubbleBase {};
class AddBallBubble final : public AddBallBubbleBase {};
class WaterDropBubble final : public WaterDropBubbleBase {};
class BombBubble final : public BombBubbleBase {};
class RocketItemBubble final : public RocketItemBubbleBase {};
class LightningItemBubble final : public LightningItemBubbleBase {};
class LaserItemBubble final : public LaserItemBubbleBase {};
class UniversalColorItemBubble final : public UniversalColorItemBubbleBase {};

}  // namespace Battle::Bubble
