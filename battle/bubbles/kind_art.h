#pragma once
// The painted pictures of the bubble kinds and attachments that are not plain coloured
// bubbles. Each reads at a glance and apart from the others and from the aim highlights
// (white and gold rings): air is a pale see-through bubble with small bubbles inside, a
// net is a dark cord mesh over its bubble, a windmill is a teal disc with orange blades,
// an arrow is a violet disc with a gold arrow (pointing left at rotation 0).

#include "engine/render/sprite_atlas.h"

namespace Battle::Bubble {

// Adds the kind pictures to the atlas (again is harmless: the same recipes replace).
void AddKindArt(engine::SpriteAtlas& atlas);

}  // namespace Battle::Bubble
