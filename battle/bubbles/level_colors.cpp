/*
 * Both lookups try the nearest source first and then a fallback, so callers get a usable value,
 * possibly an empty list, and never need to handle a missing board or table.
 */
#include "battle/bubbles/level_colors.h"

#include "battle/board.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/prefab_map.h"
#include "engine/object/game_object.h"

namespace Battle::Bubble {

std::vector<BubbleType> LevelColors(const Bubble& bubble) {
    const Board* board = bubble.GetComponentInParent<Board>();
    // A parent board already marked for destruction is passed over, and the scene is searched
    // instead.
    if (!board || board->IsMarkedForDestroy()) board = engine::FindObjectOfType<Board>();
    return board ? board->CurLevelBubbleTypes() : std::vector<BubbleType>{};
}

std::string ColorSprite(BubbleColor color) {
    if (const PrefabMap* map = PrefabMap::Current()) {
        return map->bubbleColorSpriteMap.GetTextureByBubbleType(static_cast<int>(color));
    }
    // Built on the first call that finds no table, then reused.
    static const PrefabMap::BubbleColorSpriteMap fallback;
    return fallback.GetTextureByBubbleType(static_cast<int>(color));
}

}  // namespace Battle::Bubble
