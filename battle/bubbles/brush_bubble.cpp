/*
 * Recolours the bubbles around a popped brush to suit the player's next shot. A hit becomes a
 * match, and the later animation, matched or destroyed, runs Paint: it picks the colour, repaints
 * the cells in reach, plays the effect and removes the brush. Only the bubbles' data and sprites
 * change; their cells and states stay as they are.
 */
#include "battle/bubbles/brush_bubble.h"

#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/player_bubbles.h"
#include "battle/bubbles/effect_pool.h"
#include "engine/tween/tween.h"

namespace Battle::Bubble {

void BrushBubbleBase::OnHit(Bubble* shot) {
    TriggerAttachments(AttachDetectType::Hit);
    OnMatched(shot);
}

BubbleColor BrushBubbleBase::NextShotColor() {
    PlayerBubbles* launcher = PlayerBubbles::Current();
    if (!launcher || !PlayerBubbles::LoadedBubble(launcher->Place(1))) return BubbleColor::None;
    return launcher->GetCurBubbleColor();
}

// Returns 0 for None before any lookup, so a brush without a next colour leaves the board alone.
int BrushBubbleBase::Repaint(BubbleColor color) {
    if (color == BubbleColor::None) return 0;
    static const PrefabMap::BubbleColorSpriteMap sprites;
    const std::string& sprite = sprites.GetTextureByBubbleType(static_cast<int>(color));
    std::vector<Bubble*> area = BubbleMatrix::Instance().GetNeighboursInRadius(Info.mapPos, 2);
    std::vector<engine::Ref<Bubble>> refs(area.begin(), area.end());
    int painted = 0;
    for (auto& ref : refs) {
        Bubble* b = ref.Get();
        if (!b || b == this || b->Info.skillType != SkillType::Normal) continue;
        // Colourless kinds (coins, stones, windmills) keep their kind: a coin turned into
        // a colour would count as collected.
        if (b->Info.bubbleColor == BubbleColor::None && b->Info.anotherColor == BubbleColor::None) continue;
        // The colour's number serves as the bubble type too, and above as the key of the sprite.
        // Type, colour and picture must change together, or the bubble would match as one colour
        // and show another.
        b->Info.bubbleType = static_cast<BubbleType>(color);
        b->Info.bubbleColor = color;
        // Clearing the second colour leaves a two-coloured bubble with the painted one alone.
        b->Info.anotherColor = BubbleColor::None;
        b->SetSprite(sprite);
        ++painted;
    }
    return painted;
}

engine::Task<> BrushBubbleBase::Paint() {
    // Painting comes before the wait, so the new colours are in force while the effect still
    // plays.
    Repaint(NextShotColor());
    if (EffectPool* pool = EffectPool::Instance()) pool->PlayFx(EffectType::Brush, GetTransform().Position());
    co_await engine::Delay(400);
    engine::TweenManager::Kill(GetGameObject());
    engine::Destroy(GetGameObject());
}

engine::Task<> BrushBubbleBase::MatchedAnim() { return Paint(); }

engine::Task<> BrushBubbleBase::DestroyAnim() { return Paint(); }

}  // namespace Battle::Bubble
