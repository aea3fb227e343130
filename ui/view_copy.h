#pragma once
// A look-alike of a view and all its children (rects, images, texts), made under parent:
// a copy that can fly away while the view itself redraws. The copy takes no clicks.

#include "engine/object/game_object.h"

namespace UI {

engine::GameObject& CopyView(const engine::GameObject& view, engine::GameObject* parent);

}  // namespace UI
