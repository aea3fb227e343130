/*
 * Ends a placeholder's fall in its first step, with no tween or wait.
 */
#include "battle/bubbles/slate_bubble.h"

#include "engine/object/game_object.h"

namespace Battle::Bubble {

engine::Task<> SlatePlaceholderBase::DropAnim() {
    engine::Destroy(GetGameObject());
    co_return;
}

}  // namespace Battle::Bubble
