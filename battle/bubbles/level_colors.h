#pragma once
// What the attachments need of the board their bubble sits on.

#include <string>
#include <vector>

#include "battle/bubbles/bubble_types.h"

namespace Battle::Bubble {

class Bubble;

// The plain colours of the level the bubble belongs to: those of the board it hangs
// under, else of the scene's board; none without a board.
std::vector<BubbleType> LevelColors(const Bubble& bubble);
// The whole picture of a colour from the scene's colour table (the default one without).
std::string ColorSprite(BubbleColor color);

}  // namespace Battle::Bubble
